// The drawn banner of a picture banner: its size in the list banner row and
// the picture laid on the banner's background, and the painter that draws
// them for the advertising manager.
#pragma once

#include "adv/BannerPainter.h"

#include <windows.h>

#include <cstdint>

// A banner row for an orientation (the list banner row, and the box the
// banner view first lays a banner out in): as wide as the screen is in that
// orientation (the shorter side for portrait, the longer for landscape) and
// 60 design pixels high at the vertical dpi when that orientation is the
// current one, else at the horizontal dpi.
SIZE ListBannerSize(bool portrait, bool currentPortrait, int32_t screenWidth, int32_t screenHeight, int32_t dpiX,
                    int32_t dpiY);

// A screen-compatible bitmap of width x height (0 takes the picture's
// side) filled with the background, with the picture drawn on it without its
// key colour: centred when it fits both ways, else stretched over all of
// it. The caller owns the result; the picture stays the caller's.
HBITMAP ComposeBannerBitmap(HBITMAP picture, int32_t width, int32_t height, COLORREF background);

// Draws picture banners for the screen as it is now: the list banner row's
// size from the screen's sides, its orientation and its dpis.
class CScreenBannerPainter : public IBannerPainter {
public:
    HBITMAP DrawPictureBanner(HBITMAP picture, int32_t place, int32_t portrait, COLORREF background) override;
};
