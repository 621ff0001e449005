#include "ui/ViewerPictures.h"

#include "core/Options.h"
#include "platform/htmlview/htmlview.h"
#include "ui/BitmapCache.h"
#include "ui/MemoryDC.h"

namespace {

constexpr int32_t kPlaceholderBitmap = 99;

SIZE BitmapPixels(HBITMAP bitmap) {
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

}  // namespace

HBITMAP MakePicturePlaceholder() {
    return MakePictureOnWhite(kPlaceholderBitmap);
}

HBITMAP MakePictureOnWhite(int32_t bitmapId) {
    HBITMAP source = GetBitmapCache().GetBitmap(bitmapId, 1);
    if (source == nullptr) return nullptr;
    const SIZE size = BitmapPixels(source);
    HDC screen = GetDC(nullptr);
    HBITMAP placeholder = CreateCompatibleBitmap(screen, size.cx, size.cy);
    if (placeholder != nullptr) {
        CMemoryDC target(screen, placeholder);
        FillSolid(target.dc, RECT{0, 0, size.cx, size.cy}, RGB(255, 255, 255));
        DrawTransparent(target.dc, 0, 0, source, kTransparentKey);
    }
    ReleaseDC(nullptr, screen);
    return placeholder;
}

HBITMAP CopyScreenBitmap(HBITMAP source) {
    if (source == nullptr) return nullptr;
    const SIZE size = BitmapPixels(source);
    HDC screen = GetDC(nullptr);
    HBITMAP copy = CreateCompatibleBitmap(screen, size.cx, size.cy);
    if (copy != nullptr) {
        CMemoryDC from(screen, source);
        CMemoryDC to(screen, copy);
        BitBlt(to.dc, 0, 0, size.cx, size.cy, from.dc, 0, 0, SRCCOPY);
    }
    ReleaseDC(nullptr, screen);
    return copy;
}

void SetViewerImage(HWND viewer, uint32_t cookie, HBITMAP bitmap, bool own, bool designScaled) {
    SIZE size = BitmapPixels(bitmap);
    if (designScaled && GetOptions().highResolution.load() != 0) {
        size.cx /= 2;
        size.cy /= 2;
    }
    HtmlViewImage record{cookie, size.cy, size.cx, bitmap, own ? 1 : 0};
    SendMessageW(viewer, DTM_SETIMAGE, 0, reinterpret_cast<LPARAM>(&record));
}
