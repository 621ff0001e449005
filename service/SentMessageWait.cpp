#include "service/SentMessageWait.h"

void WaitHandlingSentMessages(HANDLE handle) {
    for (;;) {
        const DWORD waited = MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_SENDMESSAGE, 0);
        if (waited == WAIT_OBJECT_0 + 1) {
            // Peeking delivers the sent messages.
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        if (waited != WAIT_OBJECT_0) WaitForSingleObject(handle, INFINITE);
        return;
    }
}
