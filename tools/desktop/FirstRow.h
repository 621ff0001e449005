// How long a program takes from its process start to its first list row on
// the screen, seen from outside in the same Wine desktop: the child window
// with the id 1001 of its top-level window (the news list of Norvale's main
// window) counts as drawn once nothing lies over it and it shows a row:
// more than two colours and hardly any of the black that the main page
// paints behind a list not yet drawn. An empty list is plain white.
#pragma once

#include <windows.h>

#include <cstdint>

// The list window of the process's first visible top-level window (message
// boxes aside), null while there is none.
HWND ListWindowOf(DWORD processId);

// True when the window shows on the screen and its pixels there hold a row.
bool ShowsListRow(HWND list);

// Polls every few milliseconds until the process shows a list row; the
// milliseconds since start (the caller's tick count just before it started
// the process), or -1 when the process ended or the time-out passed first.
int64_t WaitForFirstRow(HANDLE process, DWORD processId, ULONGLONG start, DWORD timeoutMs);
