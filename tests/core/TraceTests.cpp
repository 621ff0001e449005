#include "core/Trace.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

#ifndef DBG_PRINTEXCEPTION_WIDE_C
#define DBG_PRINTEXCEPTION_WIDE_C 0x4001000A
#endif

std::wstring g_debugOutput;

// Debug output reaches a debugger as an exception; catching it here keeps
// the last text written.
LONG CALLBACK CatchDebugOutput(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (record->ExceptionCode == DBG_PRINTEXCEPTION_WIDE_C && record->NumberParameters >= 2) {
        g_debugOutput = reinterpret_cast<const wchar_t*>(record->ExceptionInformation[1]);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2) {
        const std::string text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
        g_debugOutput.assign(text.begin(), text.end());
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

class TraceTest : public testing::Test {
protected:
    void SetUp() override {
        g_debugOutput.clear();
        handler_ = AddVectoredExceptionHandler(1, CatchDebugOutput);
    }
    void TearDown() override { RemoveVectoredExceptionHandler(handler_); }
    void* handler_ = nullptr;
};

TEST_F(TraceTest, FormatsWideTextsAndNumbers) {
    Trace(L"[IMG]AddImage CRC:%x %s\r", 0xBEEFu, L"http://example.org/a.jpg");
    EXPECT_EQ(g_debugOutput, L"[IMG]AddImage CRC:beef http://example.org/a.jpg\r");
}

TEST_F(TraceTest, LongTextsAreWrittenWhole) {
    const std::wstring path(5000, L'p');
    Trace(L"[GetSingleFileProc] req: %s res:%d\r", path.c_str(), 1);
    EXPECT_EQ(g_debugOutput, L"[GetSingleFileProc] req: " + path + L" res:1\r");
}

}  // namespace
