// The main page's menu commands and the seam that shows its popup menu.
// The commands themselves are members of CMainPage (ui/MainPageCommands.cpp).
#pragma once

#include <windows.h>

#include <cstdint>

// Menu commands of the command bar's menu button.
constexpr int32_t IDM_UPDATE_ALL = 100;
constexpr int32_t IDM_SETTINGS = 101;
constexpr int32_t IDM_HELP = 102;
constexpr int32_t IDM_ABOUT = 103;
constexpr int32_t IDM_EXIT = 104;
constexpr int32_t IDM_CLEAR_LIST = 105;  // archive section only
constexpr int32_t IDM_CLEAR_ALL = 106;   // archive section only
// A child's command that closes the program.
constexpr int32_t IDM_CLOSE = 1229;

// Shows the popup menu at (x, y) for the owner and answers the chosen
// command, 0 when it was dismissed: TrackPopupMenuEx unless replaced, so
// that tests can read the items and choose.
using PopupMenuFunction = int32_t (*)(HMENU menu, UINT flags, int32_t x, int32_t y, HWND owner);
// Installs the function (TrackPopupMenuEx when null) and returns the one it replaces.
PopupMenuFunction SetPopupMenuFunction(PopupMenuFunction function);
