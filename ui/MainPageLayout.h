// The main page's bar heights. The tab bar, the command bar and the content
// pages' navigation bars have raw pixel heights chosen by the
// high-resolution flag (they are drawn for those two screens only); the
// progress line scales with the screen.
#pragma once

#include <cstdint>

int32_t TopBarHeight();     // 69 or 25
int32_t BottomBarHeight();  // 50 or 25
int32_t NavBarHeight();     // 43 or 24
// (2 * LOGPIXELSY + 48) / 96.
int32_t ProgressLineHeight();
