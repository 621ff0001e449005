/*
 * Collects the process's debug-output text into one mutex-guarded list through a vectored
 * exception handler that is installed while a TraceCapture lives. The handler copies the text
 * carried by a debug-print exception into the list and resumes execution. Lines, Last, Contains
 * and Clear then read or reset that list under the same lock.
 */
#include "TraceCapture.h"

#include <windows.h>

#include <mutex>

namespace {

#ifndef DBG_PRINTEXCEPTION_WIDE_C
// Defined here only when the platform headers do not already provide the wide debug-print code.
#define DBG_PRINTEXCEPTION_WIDE_C 0x4001000A
#endif

// One list shared by every TraceCapture and the handler; each access takes this lock because
// output can come from any thread.
std::mutex g_linesLock;
std::vector<std::wstring> g_lines;

// Debug output reaches a debugger as an exception; catching it here keeps
// the text written.
LONG CALLBACK CatchDebugOutput(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    // ExceptionInformation[1] holds the text pointer. Wide text is stored as is; narrow text below
    // is widened byte by byte with no code-page conversion.
    if (record->ExceptionCode == DBG_PRINTEXCEPTION_WIDE_C && record->NumberParameters >= 2) {
        std::lock_guard<std::mutex> hold(g_linesLock);
        g_lines.push_back(reinterpret_cast<const wchar_t*>(record->ExceptionInformation[1]));
        // Continuing execution marks the exception handled so it is not passed further.
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2) {
        const std::string text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
        std::lock_guard<std::mutex> hold(g_linesLock);
        g_lines.push_back(std::wstring(text.begin(), text.end()));
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    // Any other exception goes on to the next handler.
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

TraceCapture::TraceCapture() {
    // The list is shared across captures, so it is emptied first to start each capture clean.
    Clear();
    // A first argument of 1 puts the handler at the front of the chain; the returned handle is
    // what the destructor removes.
    handler_ = AddVectoredExceptionHandler(1, CatchDebugOutput);
}

TraceCapture::~TraceCapture() { RemoveVectoredExceptionHandler(handler_); }

std::vector<std::wstring> TraceCapture::Lines() const {
    std::lock_guard<std::mutex> hold(g_linesLock);
    return g_lines;
}

std::wstring TraceCapture::Last() const {
    std::lock_guard<std::mutex> hold(g_linesLock);
    return g_lines.empty() ? std::wstring() : g_lines.back();
}

bool TraceCapture::Contains(const std::wstring& part) const {
    std::lock_guard<std::mutex> hold(g_linesLock);
    for (const std::wstring& line : g_lines) {
        if (line.find(part) != std::wstring::npos) return true;
    }
    return false;
}

void TraceCapture::Clear() {
    std::lock_guard<std::mutex> hold(g_linesLock);
    g_lines.clear();
}
