// What the banner controls read of the screen and the clock: the screen's
// size, its two logical dpis (read once) and the tick count. Tests play
// other screens and clocks by setting them.
#pragma once

#include "ui/ScreenMetrics.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>

class CBannerScreen {
public:
    // SM_CXSCREEN and SM_CYSCREEN unless set.
    int32_t Width() const;
    int32_t Height() const;
    bool IsPortrait() const { return Width() < Height(); }
    CDpiCache& Dpi() { return dpi_; }
    uint32_t Ticks() const;

    // 0, 0: the real screen again.
    void SetSize(int32_t width, int32_t height);
    // None: GetTickCount again. Set on the UI thread, which reads it.
    void SetTicks(std::function<uint32_t()> ticks);

private:
    std::atomic<int32_t> width_{0};
    std::atomic<int32_t> height_{0};
    CDpiCache dpi_;
    std::function<uint32_t()> ticks_;
};

// The one the banner view and the full-screen banner use.
CBannerScreen& BannerScreen();
