/*
 * Sizes the list banner row and composes a picture banner's bitmap over a background colour. The
 * painter feeds both the current screen's sides, orientation and dpis.
 */
#include "ui/banners/BannerBitmap.h"

#include "core/BannerRecords.h"
#include "core/ScreenState.h"
#include "platform/coredll/coredll.h"
#include "ui/MemoryDC.h"
#include "ui/ScreenMetrics.h"

#include <algorithm>

namespace {

const int32_t kListBannerDesignHeight = 60;

}  // namespace

SIZE ListBannerSize(bool portrait, bool currentPortrait, int32_t screenWidth, int32_t screenHeight, int32_t dpiX,
                    int32_t dpiY) {
    // For the current orientation the row's height runs along the screen's vertical axis; for the
    // other orientation it runs along the horizontal axis. At dpi 144, 60 design pixels become 90.
    const int32_t dpi = portrait == currentPortrait ? dpiY : dpiX;
    SIZE size;
    size.cx = portrait ? std::min(screenWidth, screenHeight) : std::max(screenWidth, screenHeight);
    size.cy = MulDivRound(kListBannerDesignHeight, dpi, 96);
    return size;
}

HBITMAP ComposeBannerBitmap(HBITMAP picture, int32_t width, int32_t height, COLORREF background) {
    BITMAP info = {};
    if (picture == nullptr || GetObjectW(picture, sizeof(info), &info) == 0) return nullptr;
    if (width == 0) width = info.bmWidth;
    if (height == 0) height = info.bmHeight;
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) return nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    if (bitmap != nullptr) {
        CMemoryDC canvas(screen, bitmap);
        FillSolid(canvas.dc, RECT{0, 0, width, height}, background);
        // Example: a 100 by 40 picture in a 480 by 120 row is drawn at (190, 40). A picture larger
        // in either direction is stretched over the whole bitmap, and its proportions are not
        // kept.
        if (info.bmWidth <= width && info.bmHeight <= height) {
            TransparentImage(canvas.dc, (width - info.bmWidth) / 2, (height - info.bmHeight) / 2, info.bmWidth,
                             info.bmHeight, picture, 0, 0, info.bmWidth, info.bmHeight, kTransparentKey);
        } else {
            TransparentImage(canvas.dc, 0, 0, width, height, picture, 0, 0, info.bmWidth, info.bmHeight,
                             kTransparentKey);
        }
    }
    ReleaseDC(nullptr, screen);
    return bitmap;
}

HBITMAP CScreenBannerPainter::DrawPictureBanner(HBITMAP picture, int32_t place, int32_t portrait,
                                                COLORREF background) {
    SIZE size = {0, 0};
    // Other places keep 0 by 0, so the bitmap takes the picture's own size.
    if (place == SchemeInList) {
        size = ListBannerSize(portrait != 0, IsPortrait(), GetSystemMetrics(SM_CXSCREEN),
                              GetSystemMetrics(SM_CYSCREEN), ScreenDpiX(), ScreenDpiY());
    }
    return ComposeBannerBitmap(picture, size.cx, size.cy, background);
}
