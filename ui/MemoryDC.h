// A memory device context for flicker-free drawing, and the copy of a
// bitmap with a transparent colour. The context is released (its bitmap
// selected out) at the end of the drawing step, so a bitmap is never left
// selected where the next transparent copy needs it as its source.
#pragma once

#include "ui/ScopedGdiObject.h"

#include <windows.h>

#include <cstdint>

// The key colour of every picture with transparent parts.
constexpr COLORREF kTransparentKey = RGB(255, 0, 255);

class CMemoryDC : public CScopedGdiObject {
public:
    // A context compatible with the target on a new bitmap of that size,
    // deleted with the context.
    CMemoryDC(HDC target, int32_t width, int32_t height);
    // A context on the caller's bitmap, which stays the caller's; width and
    // height are the bitmap's.
    CMemoryDC(HDC target, HBITMAP bitmap);
    ~CMemoryDC() override;

    // Selects the previous bitmap back, deletes the context and an own
    // bitmap; a second call does nothing.
    void Release() override;

    // Read directly by the owner.
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    int32_t width = 0;
    int32_t height = 0;

private:
    HBITMAP previousBitmap_ = nullptr;
    bool ownBitmap_ = false;
};

// Copies the whole bitmap to (x, y) of the target, leaving out the pixels of
// the key colour. Nothing is drawn without a bitmap.
void DrawTransparent(HDC target, int32_t x, int32_t y, HBITMAP bitmap, COLORREF key);

// A copy of the bitmap that the caller owns; 0 without a bitmap.
HBITMAP CopyBitmap(HBITMAP source);

// Fills the rectangle with the colour (no pen, no brush left selected).
void FillSolid(HDC dc, const RECT& rect, COLORREF colour);

// One of the two states of a two-state picture (left half off, right half
// on), drawn without the key colour at x, centred vertically on centreY.
void DrawPictureHalf(HDC target, HBITMAP picture, int32_t half, int32_t x, int32_t centreY);
// Half the picture's width; 0 without a picture.
int32_t PictureHalfWidth(HBITMAP picture);
