// The main page's set-up of its two bars: fonts and colours by screen
// resolution, the section tabs and the action pictures. Shared with the bars'
// tests, which draw them as the program does.
#pragma once

#include "ui/TabBar.h"
#include "ui/ToolBarControl.h"

#include <windows.h>

#include <cstdint>

// Creates the top bar with the five section tabs and its background strip
// (kept by the bitmap cache); the caller sizes it and calls Layout.
void SetUpTabBar(CTabBar& bar, HWND parent, int32_t id, bool highResolution);

// Creates the bottom bar with its fonts, colours and both action picture sets.
void SetUpCommandBar(CToolBarControl& bar, HWND parent, int32_t id, bool highResolution);
