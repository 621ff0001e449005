// The program runs once: a second start brings the running program's window
// forward, or waits a while for the named mutex of an instance that is still
// starting or ending.
#pragma once

#include <windows.h>

extern const wchar_t kInstanceMutexName[];  // "QuillmarchAppIsRunning"

// When a main window of the program exists: brings it forward and returns true.
bool BringRunningInstanceForward();

// Creates the mutex, owned, up to `tries` times, waiting `waitMs` after each
// failed try (the last one included). A try fails when the mutex already
// exists or when no handle comes back. The held mutex, or null after the
// last failed try.
HANDLE ClaimSingleInstance(int tries, DWORD waitMs);
