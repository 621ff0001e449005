// The window that the service client reports to: the main window, which
// repaints its progress line when a request ends, owns the client's message
// boxes, and hands the workers' messages to the active view (the messages are in
// core/Messages.h). The application object sets it once the window exists and
// clears it before the window goes; until then nothing is posted and boxes
// have no owner.
#pragma once

#include "core/Messages.h"

#include <windows.h>

void SetRequestNotifyWindow(HWND window);
HWND RequestNotifyWindow();

// Posts WM_REQUEST_DONE to the window, when one is set.
void PostRequestDone();
// Posts WM_SERVICE_BACK to the window, when one is set.
void PostServiceBack();
