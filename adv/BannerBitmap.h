// The drawn banner of a picture banner: its size in the list banner row and
// the picture laid on the banner's background.
#pragma once

#include <windows.h>

#include <cstdint>

// The list row banner for an orientation: as wide as the screen is in that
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
