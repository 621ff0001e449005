// Every test of the screens starts on a clean thread, as a program does:
// - a test whose main window goes with its fixture (or whose loop never
//   ran) leaves the window's WM_QUIT in the thread's queue; the next test's
//   box or message loop would take it and end at once, before it has seen
//   anything;
// - the search options are built once per process (BuildSearchItems): left
//   by an earlier test's load or panel, they would keep the next load from
//   building and saving its own;
// - the program and documents folders are the process's own: a test that
//   pointed them at a scratch folder of its own, gone with it, would send
//   the next test's files nowhere;
// - no list has come or failed to come: what an earlier test's lists did
//   would decide whether the next test's are asked.
#include "core/Globals.h"
#include "core/Options.h"
#include "service/ListArrivals.h"

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

namespace {

class CleanStart : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        g_SearchItems.clear();
        ForgetListArrivals();
        if (!started_) {
            // Before the first test: the folders as the process set them.
            programFolder_ = GetOptions().ProgramFolder();
            documentsFolder_ = GetOptions().DocumentsFolder();
            started_ = true;
        }
        GetOptions().SetProgramFolder(programFolder_);
        GetOptions().SetDocumentsFolder(documentsFolder_);
    }

    bool started_ = false;
    std::wstring programFolder_;
    std::wstring documentsFolder_;
};

const bool g_CleanStartListening = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new CleanStart);
    return true;
}();

}  // namespace
