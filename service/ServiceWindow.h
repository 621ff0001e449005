// The window that the service client reports to: the main window, which
// repaints its progress line when a request ends and owns the client's
// message boxes. The application object sets it once the window exists and
// clears it before the window goes; until then nothing is posted and boxes
// have no owner.
#pragma once

#include <windows.h>

// Posted (wParam 0, lParam 0) at the end of every GET that got a connection.
constexpr UINT WM_REQUEST_DONE = WM_USER + 83;
// Posted to the main window: wParam 0 hide (lParam nonzero: at once), 1 show,
// lock input and move to lParam per cent, 2 show without locking.
constexpr UINT WM_SET_PROGRESS = WM_USER + 84;
// Sent by the image thread to the window that asked for a picture: wParam
// the picture key, lParam the bitmap (0 for a one-shot request that failed).
// A receiver that keeps the bitmap answers nonzero and owns it from then on;
// an answer of 0 makes the image thread delete it.
constexpr UINT WM_IMAGE_READY = WM_USER + 87;

void SetRequestNotifyWindow(HWND window);
HWND RequestNotifyWindow();

// Posts WM_REQUEST_DONE to the window, when one is set.
void PostRequestDone();
