/*
 * Wraps a memory device context around either a new bitmap that it owns or a caller's bitmap that
 * it only borrows. It selects the bitmap in and keeps the one it displaced, so Release can put
 * that back before deleting the context. The drawing helpers build the borrowing form as a local
 * source for TransparentBlt, so the picture is selected out again when they return.
 */
#include "ui/MemoryDC.h"

CMemoryDC::CMemoryDC(HDC target, int32_t width, int32_t height)
    : width(width), height(height), ownBitmap_(true) {
    dc = CreateCompatibleDC(target);
    bitmap = CreateCompatibleBitmap(target, width, height);
    if (dc != nullptr && bitmap != nullptr) {
        previousBitmap_ = static_cast<HBITMAP>(SelectObject(dc, bitmap));
    }
}

CMemoryDC::CMemoryDC(HDC target, HBITMAP bitmap) : bitmap(bitmap) {
    dc = CreateCompatibleDC(target);
    BITMAP info{};
    // If the bitmap cannot be read, width and height stay 0 and the helpers below draw nothing.
    if (bitmap != nullptr && GetObjectW(bitmap, sizeof(info), &info) != 0) {
        width = info.bmWidth;
        height = info.bmHeight;
    }
    if (dc != nullptr && bitmap != nullptr) {
        previousBitmap_ = static_cast<HBITMAP>(SelectObject(dc, bitmap));
    }
}

CMemoryDC::~CMemoryDC() {
    CMemoryDC::Release();
}

void CMemoryDC::Release() {
    if (dc != nullptr) {
        if (previousBitmap_ != nullptr) SelectObject(dc, previousBitmap_);
        DeleteDC(dc);
        dc = nullptr;
    }
    if (ownBitmap_ && bitmap != nullptr) DeleteObject(bitmap);
    bitmap = nullptr;
    previousBitmap_ = nullptr;
    ownBitmap_ = false;
}

void DrawTransparent(HDC target, int32_t x, int32_t y, HBITMAP bitmap, COLORREF key) {
    if (bitmap == nullptr) return;
    CMemoryDC source(target, bitmap);
    if (source.dc == nullptr || source.width <= 0 || source.height <= 0) return;
    TransparentBlt(target, x, y, source.width, source.height, source.dc, 0, 0, source.width,
                   source.height, key);
}

HBITMAP CopyBitmap(HBITMAP source) {
    if (source == nullptr) return nullptr;
    return static_cast<HBITMAP>(CopyImage(source, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void DrawPictureHalf(HDC target, HBITMAP picture, int32_t half, int32_t x, int32_t centreY) {
    if (picture == nullptr) return;
    CMemoryDC source(target, picture);
    // A width of 1 would give a zero half. With width 41 the half is 20, half 1 starts at column
    // 20 and the last column is never drawn; a 30-pixel-high picture at centreY 20 is drawn from y
    // 5.
    if (source.dc == nullptr || source.width <= 1 || source.height <= 0) return;
    const int32_t halfWidth = source.width / 2;
    TransparentBlt(target, x, centreY - source.height / 2, halfWidth, source.height, source.dc, half * halfWidth, 0,
                   halfWidth, source.height, kTransparentKey);
}

int32_t PictureHalfWidth(HBITMAP picture) {
    if (picture == nullptr) return 0;
    BITMAP info{};
    GetObjectW(picture, sizeof(info), &info);
    return info.bmWidth / 2;
}
