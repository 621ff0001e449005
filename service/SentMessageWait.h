// Waiting on the UI thread for a background thread that may itself be
// waiting in SendMessage for a window of the UI thread.
#pragma once

#include <windows.h>

// Waits until the handle is signalled, meanwhile handling the messages that
// other threads send to this thread's windows (posted messages stay queued),
// so that neither side waits for the other for ever.
void WaitHandlingSentMessages(HANDLE handle);
// The same for at most timeoutMs; true when the handle was signalled.
bool WaitHandlingSentMessages(HANDLE handle, DWORD timeoutMs);
