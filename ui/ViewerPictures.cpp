/*
 * Builds the bitmaps that the viewer receives and hands them over with DTM_SETIMAGE.
 * NewScreenBitmap makes each new bitmap as a 32-bit top-down DIB and lets a callback draw into it
 * through a memory DC. MakePictureOnWhite and CopyScreenBitmap use it for keyed pictures and for
 * plain copies. SetViewerImage converts the bitmap's pixel size into the viewer's units before
 * sending the record.
 */
#include "ui/ViewerPictures.h"

#include "core/Options.h"
#include "core/PictureLoading.h"
#include "platform/htmlview/htmlview.h"
#include "ui/BitmapCache.h"
#include "ui/MemoryDC.h"
#include "ui/ScopedGdiObject.h"
#include "ui/ScreenMetrics.h"

#include <string>

namespace {

constexpr int32_t kPlaceholderBitmap = 99;

SIZE BitmapPixels(HBITMAP bitmap) {
    BITMAP info{};
    // If GetObjectW fails, info stays zeroed and the size is 0 by 0.
    GetObjectW(bitmap, sizeof(info), &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

// A new 32-bit bitmap of the size, drawn by draw(its DC, size); null when
// none could be made. A section, not a screen-compatible bitmap: the viewer
// draws a picture as often as it stands on the screen, and a section is
// drawn from without asking the display each time.
template <typename Draw>
HBITMAP NewScreenBitmap(const SIZE& size, Draw draw) {
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP made = CreateTopDownDib(size.cx, size.cy, &bits, 32);
    if (made != nullptr) {
        // The memory DC is a scoped object, so it lets go of the bitmap before the screen DC is
        // released and the bitmap is returned.
        CMemoryDC target(screen, made);
        draw(target.dc, size);
    }
    ReleaseDC(nullptr, screen);
    return made;
}

}  // namespace

HBITMAP MakePicturePlaceholder() {
    return MakePictureOnWhite(kPlaceholderBitmap);
}

HBITMAP MakePictureOnWhite(int32_t bitmapId) {
    // The cached source is only read here. The caller owns only the new bitmap.
    HBITMAP source = GetBitmapCache().GetBitmap(bitmapId, 1);
    if (source == nullptr) return nullptr;
    return NewScreenBitmap(BitmapPixels(source), [source](HDC target, const SIZE& size) {
        // Filling white first means every pixel that DrawTransparent skips for the key colour ends
        // up white.
        FillSolid(target, RECT{0, 0, size.cx, size.cy}, RGB(255, 255, 255));
        DrawTransparent(target, 0, 0, source, kTransparentKey);
    });
}

HBITMAP CopyScreenBitmap(HBITMAP source) {
    if (source == nullptr) return nullptr;
    return NewScreenBitmap(BitmapPixels(source), [source](HDC target, const SIZE& size) {
        // The source needs a memory DC of its own to copy from, made on a second screen DC. The
        // inner scope closes it before that DC is released.
        HDC screen = GetDC(nullptr);
        {
            CMemoryDC from(screen, source);
            BitBlt(target, 0, 0, size.cx, size.cy, from.dc, 0, 0, SRCCOPY);
        }
        ReleaseDC(nullptr, screen);
    });
}

void DrawPictureNumber(HBITMAP bitmap, int32_t number) {
    HDC screen = GetDC(nullptr);
    {
        CMemoryDC target(screen, bitmap);
        SetBkColor(target.dc, RGB(200, 200, 255));
        // The negative height is a character height of 6 pt scaled from 96 dpi. For example, -12
        // at 192 dpi.
        CScopedFont font(target.dc, L"Tahoma", -MulDivRound(6, ScreenDpiY(), 96), FONT_CLEARTYPE | FONT_BOLD);
        // The spaces pad the number on both sides, so the background colour reaches past its
        // digits.
        const std::wstring text = L" " + std::to_wstring(number) + L" ";
        RECT box{0, 0, target.width, target.height};
        DrawTextW(target.dc, text.c_str(), -1, &box, 0);
    }
    ReleaseDC(nullptr, screen);
}

void SetViewerImage(HWND viewer, uint32_t cookie, HBITMAP bitmap, bool own, bool designScaled) {
    SIZE size = BitmapPixels(bitmap);
    if (designScaled && GetOptions().highResolution.load() != 0) {
        // For example, a 200 by 100 bitmap goes to the viewer as 100 by 50.
        size.cx /= 2;
        size.cy /= 2;
    }
    HtmlViewImage record{cookie, size.cy, size.cx, bitmap, own ? 1 : 0};
    // SendMessageW waits for the viewer, so the record on the stack lives for the whole call.
    SendMessageW(viewer, DTM_SETIMAGE, 0, reinterpret_cast<LPARAM>(&record));
}
