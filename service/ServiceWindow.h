// The window that the service client reports to: the main window, which
// repaints its progress line when a request ends and owns the client's
// message boxes. The application object sets it once the window exists and
// clears it before the window goes; until then nothing is posted and boxes
// have no owner.
#pragma once

#include <windows.h>

// Posted (wParam 0, lParam 0) at the end of every GET that got a connection.
constexpr UINT WM_REQUEST_DONE = WM_USER + 83;

void SetRequestNotifyWindow(HWND window);
HWND RequestNotifyWindow();

// Posts WM_REQUEST_DONE to the window, when one is set.
void PostRequestDone();
