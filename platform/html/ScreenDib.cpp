/*
 * Makes the 32-bit DIB section that painting draws into; the negative height puts the first row at
 * the top, as screen coordinates run.
 */
#include "platform/html/ScreenDib.h"

namespace html {

HBITMAP CreateScreenDib(HDC dc, int width, int height) {
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    return CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
}

}  // namespace html
