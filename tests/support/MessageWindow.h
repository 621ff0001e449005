// A message-only window for the tests that need a window to post or send to
// (a notify window, a main window that records what reaches it).
#pragma once

#include <windows.h>

// A window of the class under HWND_MESSAGE, made on this thread; with a
// procedure, the class is registered first (one registered earlier stays).
// The caller destroys it.
HWND CreateMessageWindow(const wchar_t* className = L"STATIC", WNDPROC procedure = nullptr);
