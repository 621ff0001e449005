#include "CrashExit.h"

#include <windows.h>

namespace {

LONG WINAPI EndWithTheExceptionCode(EXCEPTION_POINTERS* exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void EndProcessOnCrash() {
    // The filter that runs before the debugger is asked for; the error mode
    // that would keep the debugger away is not heeded by Wine.
    SetUnhandledExceptionFilter(&EndWithTheExceptionCode);
}
