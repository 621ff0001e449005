// The 32-bit drawing surface of the layout engine's painting.
#pragma once

#include <windows.h>

namespace html {

// A top-down 32-bit DIB section of the size (nullptr when it cannot be
// made): what is drawn into it comes out the same whatever the screen's
// format is.
HBITMAP CreateScreenDib(HDC dc, int width, int height);

}  // namespace html
