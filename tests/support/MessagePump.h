// Handling this thread's messages while a test waits for what it needs: the
// test names the event (a list filled, a box shown, a worker's answer
// handled), never a moment of quiet, so that it holds on a busy machine.
#pragma once

#include <windows.h>

#include <functional>

// Dispatches every message waiting for this thread.
void PumpMessages();

// Handles this thread's messages until done() answers true, then once more
// what is waiting (what was posted just before the end); false when done()
// did not answer true within the time.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs);
