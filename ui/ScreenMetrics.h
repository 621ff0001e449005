// Scaling of 96-dpi design sizes to the screen.
#pragma once

#include <atomic>
#include <cstdint>

// a * b / c rounded half away from zero, in integer arithmetic.
int32_t MulDivRound(int32_t a, int32_t b, int32_t c);

// GetDeviceCaps of the screen; -1 when no device context can be had.
int32_t ScreenDeviceCaps(int index);

// LOGPIXELSY, read once per process.
int32_t ScreenDpiY();

// LOGPIXELSX, read once per process.
int32_t ScreenDpiX();

// A drawing module's screen dpi: LOGPIXELSX and LOGPIXELSY read on first use
// (96 when no device context can be had) and kept for the run; tests lay a
// module out for other screens with Set.
class CDpiCache {
public:
    int32_t X() { return Cached(x_, true); }
    int32_t Y() { return Cached(y_, false); }
    // 0, 0 makes the next use read the screen again.
    void Set(int32_t dpiX, int32_t dpiY) {
        x_.store(dpiX);
        y_.store(dpiY);
    }
    // A 96-dpi design width or height: (n * dpi + 48) / 96.
    int32_t PxX(int32_t n) { return MulDivRound(n, X(), 96); }
    int32_t PxY(int32_t n) { return MulDivRound(n, Y(), 96); }

private:
    static int32_t Cached(std::atomic<int32_t>& cache, bool horizontal);
    std::atomic<int32_t> x_{0};
    std::atomic<int32_t> y_{0};
};
