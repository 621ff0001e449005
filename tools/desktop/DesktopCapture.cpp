#include "tools/desktop/DesktopCapture.h"

TestPixels CaptureDesktop() {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    TestPixels pixels = SolidPixels(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0);
    void* bits = nullptr;
    HBITMAP bitmap = CreateTopDownDib(width, height, &bits);
    if (bitmap == nullptr) return pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* source = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < pixels.bgra.size(); i += 4) {
        pixels.bgra[i] = source[i];
        pixels.bgra[i + 1] = source[i + 1];
        pixels.bgra[i + 2] = source[i + 2];
        pixels.bgra[i + 3] = 0xFF;
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    return pixels;
}
