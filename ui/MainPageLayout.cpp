/*
 * Answers the main page's bar heights: fixed pixel pairs picked by the high-resolution option on
 * every call, and a progress line of two pixels at 96 dpi, scaled.
 */
#include "ui/MainPageLayout.h"

#include "core/Options.h"
#include "ui/ScreenMetrics.h"

namespace {

bool HighResolution() {
    return GetOptions().highResolution.load() != 0;
}

}  // namespace

int32_t TopBarHeight() {
    return HighResolution() ? 69 : 25;
}

int32_t BottomBarHeight() {
    return HighResolution() ? 50 : 25;
}

int32_t NavBarHeight() {
    return HighResolution() ? 43 : 24;
}

// At 192 dpi: 2 * 192 / 96 gives 4 pixels.
int32_t ProgressLineHeight() {
    return MulDivRound(2, ScreenDpiY(), 96);
}
