/*
 * Runs this thread's message loop without blocking, either once or repeatedly until a condition
 * holds or a time-out passes.
 */
#include "MessagePump.h"

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() >= end) return false;
        PumpMessages();
        // Waking on new input or after 20 ms means done() is checked again at least that often,
        // even with no messages.
        MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    PumpMessages();
    return true;
}
