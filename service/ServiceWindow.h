// The window that the service client reports to: the main window, which
// repaints its progress line when a request ends, owns the client's message
// boxes, and hands the workers' messages to the active view. The application object sets it once the window exists and
// clears it before the window goes; until then nothing is posted and boxes
// have no owner.
#pragma once

#include <windows.h>

// Posted (wParam 0, lParam 0) at the end of every GET that got a connection.
constexpr UINT WM_REQUEST_DONE = WM_USER + 83;
// Posted to the main window: wParam 0 hide (lParam nonzero: at once), 1 show,
// lock input and move to lParam per cent, 2 show without locking.
constexpr UINT WM_SET_PROGRESS = WM_USER + 84;
// Sent by the update-all pass: (0, 0) locks the main page's input, (1, 1)
// unlocks it.
constexpr UINT WM_LOCK_INPUT = WM_USER + 85;
// Sent by the image thread to the window that asked for a picture: wParam
// the picture key, lParam the bitmap (0 for a one-shot request that failed).
// A receiver that keeps the bitmap answers nonzero and owns it from then on;
// an answer of 0 makes the image thread delete it.
constexpr UINT WM_IMAGE_READY = WM_USER + 87;

// Posted by a list worker when its data are stored: wParam section << 16 |
// level (DataReadyParam), lParam the list or document id.
constexpr UINT WM_DATA_READY = WM_USER + 100;
// Sent by the update-all pass to the update indicator: (1, text) shows the
// text, (0, 0) hides the indicator.
constexpr UINT WM_UPDATE_STATUS = WM_USER + 103;
// Sent by the update-all pass at its end: wParam 1 when everything was
// fetched, else 0.
constexpr UINT WM_UPDATE_ALL_DONE = WM_USER + 104;

void SetRequestNotifyWindow(HWND window);
HWND RequestNotifyWindow();

// Posts WM_REQUEST_DONE to the window, when one is set.
void PostRequestDone();
