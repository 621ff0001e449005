// The program's only top-level window: it holds the views, goes full screen,
// hears the connection manager and hands the messages it knows to the
// active view (the routing table is in MainWindow.cpp).
#pragma once

#include <windows.h>

extern const wchar_t kMainWindowClass[];  // "QuillmarchMainWnd"

// The menu's exit command, also sent by nobody else; closes the program.
constexpr WPARAM IDM_SOFTKEY_OK = 40000;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
