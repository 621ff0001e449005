// LOCAL STAND-IN until ui/Messages.h lands with the drawing helpers: the
// few program messages that the main window routes by name. Replace every
// include of this file by "ui/Messages.h" and delete it.
#pragma once

#include "service/ServiceWindow.h"

constexpr UINT WM_SEARCH_DONE = WM_USER + 80;
constexpr UINT WM_BANNERS_RELOAD = WM_USER + 90;
constexpr UINT WM_DELETE_ITEM = WM_USER + 102;
constexpr UINT WM_RESTORE_FOCUS = WM_USER + 108;
constexpr UINT WM_COMMAND_BAR = WM_USER + 200;
