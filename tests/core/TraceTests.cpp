/*
 * Checks that Trace formats printf-style wide text and numbers, reading the written text back
 * through the TraceCapture each fixture holds.
 */
#include "core/Trace.h"

#include "TraceCapture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class TraceTest : public testing::Test {
protected:
    TraceCapture capture;
};

TEST_F(TraceTest, FormatsWideTextsAndNumbers) {
    // %x must print lower-case hex and %s must take a wide string.
    Trace(L"[IMG]AddImage CRC:%x %s\r", 0xBEEFu, L"http://example.org/a.jpg");
    EXPECT_EQ(capture.Last(), L"[IMG]AddImage CRC:beef http://example.org/a.jpg\r");
}

// A 5000-character argument checks that long output is not cut short.
TEST_F(TraceTest, LongTextsAreWrittenWhole) {
    const std::wstring path(5000, L'p');
    Trace(L"[GetSingleFileProc] req: %s res:%d\r", path.c_str(), 1);
    EXPECT_EQ(capture.Last(), L"[GetSingleFileProc] req: " + path + L" res:1\r");
}

}  // namespace
