// A 32-bit memory bitmap that a test paints a document into and reads back
// pixel by pixel.
#pragma once

#include <windows.h>

#include <cstdint>

struct Screen {
    HDC dc;
    HBITMAP bitmap;
    uint32_t* bits = nullptr;
    int width, height;
    Screen(int w, int h) : width(w), height(h) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        SelectObject(dc, bitmap);
    }
    ~Screen() {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    uint32_t At(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
};
