/*
 * Reads the screen's device capabilities, keeps dpi values and scales sizes by them with rounded
 * integer division.
 */
#include "ui/ScreenMetrics.h"

#include <windows.h>

#include <cstdlib>

int32_t MulDivRound(int32_t a, int32_t b, int32_t c) {
    // 64-bit intermediate: the product of a screen size and a dpi value must
    // not wrap.
    const int64_t magnitude = (std::llabs(static_cast<int64_t>(a)) * b + (c >> 1)) / c;
    return static_cast<int32_t>(a < 0 ? -magnitude : magnitude);
}

int32_t ScreenDeviceCaps(int index) {
    HDC dc = GetDC(nullptr);
    if (dc == nullptr) return -1;
    const int32_t value = GetDeviceCaps(dc, index);
    ReleaseDC(nullptr, dc);
    return value;
}

int32_t ScreenDpiY() {
    static const int32_t dpi = ScreenDeviceCaps(LOGPIXELSY);
    return dpi;
}

int32_t ScreenDpiX() {
    static const int32_t dpi = ScreenDeviceCaps(LOGPIXELSX);
    return dpi;
}

int32_t CDpiCache::Cached(std::atomic<int32_t>& cache, bool horizontal) {
    int32_t dpi = cache.load();
    if (dpi == 0) {
        dpi = ScreenDeviceCaps(horizontal ? LOGPIXELSX : LOGPIXELSY);
        // A failed or zero read falls back to 96, so PxX(n) and PxY(n) then return n unchanged.
        if (dpi <= 0) dpi = 96;
        cache.store(dpi);
    }
    return dpi;
}
