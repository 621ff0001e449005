// Every test of the screens starts on a clean thread. A test whose main
// window goes with its fixture (or whose loop never ran) leaves the window's
// WM_QUIT in the thread's queue; the next test's box or message loop would
// take it and end at once, before it has seen anything.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

class CleanStart : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
};

const bool g_CleanStartListening = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new CleanStart);
    return true;
}();

}  // namespace
