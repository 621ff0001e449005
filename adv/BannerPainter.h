// How the advertising side has a picture banner drawn for a place of the
// screens. The shell implements it (ui/banners/BannerBitmap) and hands it to
// the manager (CAdvMgr::SetBannerPainter), so that the manager makes a
// banner's bitmaps without knowing the screen's sizes or its drawing code.
#pragma once

#include <windows.h>

#include <cstdint>

class IBannerPainter {
public:
    virtual ~IBannerPainter() = default;

    // The drawn banner of an orientation (portrait 1 or 0) for a place: the
    // picture laid on the background at the list banner row's size for the
    // list row (place 1), at the picture's own size elsewhere. A new bitmap
    // that the caller owns, or none; the picture stays the caller's.
    virtual HBITMAP DrawPictureBanner(HBITMAP picture, int32_t place, int32_t portrait, COLORREF background) = 0;
};
