/*
 * Both waits share one loop: it wakes for sent messages, delivers them by peeking and then waits
 * again for the time that is left.
 */
#include "service/SentMessageWait.h"

void WaitHandlingSentMessages(HANDLE handle) {
    WaitHandlingSentMessages(handle, INFINITE);
}

bool WaitHandlingSentMessages(HANDLE handle, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        DWORD left = INFINITE;
        if (timeoutMs != INFINITE) {
            const ULONGLONG now = GetTickCount64();
            // The remaining time is worked out again on each pass, so handling messages does not
            // stretch the time-out. A pass after the deadline waits 0.
            left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        }
        const DWORD waited = MsgWaitForMultipleObjectsEx(1, &handle, left, QS_SENDMESSAGE, 0);
        if (waited == WAIT_OBJECT_0 + 1) {
            // Peeking delivers the sent messages.
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        if (waited == WAIT_OBJECT_0) return true;
        if (waited == WAIT_TIMEOUT) return false;
        // Any other result falls back to a plain wait for the time that is left, without handling
        // messages.
        return WaitForSingleObject(handle, left) == WAIT_OBJECT_0;
    }
}
