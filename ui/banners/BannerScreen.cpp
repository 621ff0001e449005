/*
 * Reads the stored screen size and clock, and falls back to the system's while they are unset.
 */
#include "ui/banners/BannerScreen.h"

#include <utility>

int32_t CBannerScreen::Width() const {
    const int32_t width = width_.load();
    // Zero or a negative value falls back to the system, so SetSize(0, 0) restores the real
    // screen.
    return width > 0 ? width : GetSystemMetrics(SM_CXSCREEN);
}

int32_t CBannerScreen::Height() const {
    const int32_t height = height_.load();
    return height > 0 ? height : GetSystemMetrics(SM_CYSCREEN);
}

uint32_t CBannerScreen::Ticks() const {
    return ticks_ ? ticks_() : GetTickCount();
}

void CBannerScreen::SetSize(int32_t width, int32_t height) {
    width_.store(width);
    height_.store(height);
}

void CBannerScreen::SetTicks(std::function<uint32_t()> ticks) {
    ticks_ = std::move(ticks);
}

CBannerScreen& BannerScreen() {
    static CBannerScreen screen;
    return screen;
}
