/*
 * Copies screen pixels into a TestPixels through a top-down GDI DIB section, which is selected
 * into a memory DC, filled by BitBlt from the screen DC and read once GdiFlush returns.
 */
#include "tools/desktop/DesktopCapture.h"

TestPixels CaptureDesktop() {
    return CaptureScreen(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

TestPixels CaptureScreen(const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    TestPixels pixels = SolidPixels(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0);
    void* bits = nullptr;
    HBITMAP bitmap = CreateTopDownDib(width, height, &bits);
    // Without a DIB the result stays all zeros at the area's size.
    if (bitmap == nullptr) return pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    // Makes sure the BitBlt has reached the bits before they are read.
    GdiFlush();
    const auto* source = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < pixels.bgra.size(); i += 4) {
        pixels.bgra[i] = source[i];
        pixels.bgra[i + 1] = source[i + 1];
        pixels.bgra[i + 2] = source[i + 2];
        // Alpha is set opaque rather than taken from the screen copy.
        pixels.bgra[i + 3] = 0xFF;
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    return pixels;
}
