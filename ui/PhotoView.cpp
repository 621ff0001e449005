/*
 * The view shows a gallery photo centred on black, with an optional caption and description.
 * Everything is painted into an off-screen canvas and then copied to the window in one step.
 * Pictures arrive by WM_IMAGE_READY and are taken only for awaitedKey. SetBitmap records whether a
 * missing picture failed while offline, and StateTextKey turns the failure flags into the text
 * shown instead of a picture. Key-ups and horizontal swipes post WM_NAVIGATE actions to the
 * parent, while a tap or Enter toggles the caption.
 */
#include "ui/PhotoView.h"

#include "core/Messages.h"
#include "core/StringTable.h"
#include "service/HttpClient.h"
#include "ui/ControlDpi.h"
#include "ui/MemoryDC.h"
#include "ui/ScopedGdiObject.h"

#include <cstdlib>

namespace {

const COLORREF kBlack = 0x000000;
const COLORREF kWhite = 0xFFFFFF;
const BYTE kHalfTransparent = 0x7F;
const int32_t kCaptionInset = 4;

// Converts design pixels at 96 dpi to the views' vertical dpi; at 192 dpi, 6 becomes 12.
int32_t PxY(int32_t n) { return MulDivRound(n, ViewsDpiY(), 96); }

// The views' Tahoma of the design size.
class ViewFont : public CScopedFont {
public:
    ViewFont(HDC dc, int32_t size) : CScopedFont(dc, L"Tahoma", -PxY(size), 0) {}
};

void DrawTextIn(HDC dc, const std::wstring& text, RECT rect, UINT format) {
    DrawTextW(dc, text.c_str(), int(text.size()), &rect, format);
}

// The height of the text as one line in the context's font.
int32_t LineHeight(HDC dc, const std::wstring& text) {
    // DT_CALCRECT only measures. With an empty rectangle and DT_SINGLELINE, bottom becomes the
    // line's height and nothing is drawn.
    RECT box{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), int(text.size()), &box, DT_CALCRECT | DT_SINGLELINE);
    return box.bottom - box.top;
}

}  // namespace

CPhotoView::~CPhotoView() {
    if (picture_ != nullptr) DeleteObject(picture_);
}

void CPhotoView::SetBitmap(HBITMAP bitmap) {
    // Passing the current picture again keeps it instead of deleting the bitmap that is about to
    // be stored.
    if (picture_ != nullptr && picture_ != bitmap) DeleteObject(picture_);
    failed_ = bitmap == nullptr;
    // Only a failure while offline is the connection's fault.
    failedOffline_ = failed_ && !ConnectionHeard();
    picture_ = bitmap;
}

void CPhotoView::Clear() {
    if (picture_ != nullptr) DeleteObject(picture_);
    picture_ = nullptr;
    failed_ = false;
    failedOffline_ = false;
    notSaved = false;
    caption.clear();
    description.clear();
    Invalidate(hwnd);
}

void CPhotoView::MeasureDescription(int32_t& outWidth, int32_t& outHeight) const {
    outWidth = width;
    outHeight = height;
    if (description.empty()) return;
    // The screen's context is used to measure the text in the description's font.
    HDC screen = GetDC(nullptr);
    // Without a screen context, the full height is reported.
    if (screen == nullptr) return;
    {
        ViewFont font(screen, 9);
        // The inner block ends the font's scope before the context is released.
        outHeight = height - LineHeight(screen, description);
    }
    ReleaseDC(nullptr, screen);
}

LRESULT CPhotoView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_IMAGE_READY) {
        *result = OnImageReady(wParam, reinterpret_cast<HBITMAP>(lParam));
        return 1;
    }
    if (message == WM_KEYUP) return OnKeyUp(wParam) ? 1 : 0;
    return 0;
}

LRESULT CPhotoView::OnImageReady(WPARAM key, HBITMAP bitmap) {
    // Hide the progress line: the picture has come or failed.
    SendMessageW(parent, WM_SET_PROGRESS, 0, 0);
    LRESULT kept = 0;
    // Only the awaited key's picture is taken. A late picture for an earlier photo is not stored,
    // and the wait goes on.
    if (uint32_t(key) == awaitedKey) {
        SetBitmap(bitmap);
        awaitedKey = 0;
        kept = 1;
    }
    // The view repaints even when the picture was not kept.
    InvalidateRect(hwnd, nullptr, FALSE);
    return kept;
}

bool CPhotoView::OnKeyUp(WPARAM key) {
    int32_t action = -1;
    switch (key) {
        case '2': action = NAV_ADD_TO_ARCHIVE; break;
        case VK_LEFT: action = NAV_PREV; break;
        case VK_RIGHT: action = NAV_NEXT; break;
        case VK_BACK: action = NAV_BACK; break;
        case VK_RETURN:
            // Passed on: the main page also sees the Enter.
            ToggleCaptions();
            return false;
        default: return false;
    }
    // The action travels in lParam; wParam is 0.
    PostMessageW(parent, WM_NAVIGATE, 0, action);
    return true;
}

void CPhotoView::ToggleCaptions() {
    captionsHidden_ = !captionsHidden_;
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT CPhotoView::OnLButtonDown(int32_t x, int32_t y) {
    downX_ = x;
    downY_ = y;
    return 0;
}

LRESULT CPhotoView::OnLButtonUp(int32_t x, int32_t y) {
    // A swipe is a movement more horizontal than vertical and longer than 20 design pixels. At 96
    // dpi, down at x 100 and up at x 40 with dy 5 gives dx 60 > 20; since x < downX, the result is
    // NAV_NEXT.
    const int32_t dx = std::abs(downX_ - x);
    const int32_t dy = std::abs(downY_ - y);
    // Both limits scale with LOGPIXELSX.
    const int32_t limit = ViewsDpi().PxX(20);
    if (dy < dx && dx > limit) {
        PostMessageW(parent, WM_NAVIGATE, 0, x > downX_ ? NAV_PREV : NAV_NEXT);
    } else if (dy >= dx && dy < limit) {
        ToggleCaptions();
    }
    return 0;
}

LRESULT CPhotoView::OnPaint(HDC dc, PAINTSTRUCT* paint) {
    // Drawing into memory and copying once, with the background erase suppressed, keeps the window
    // from flickering.
    CMemoryDC canvas(dc, width, height);
    // If the canvas could not be made, nothing is drawn.
    if (canvas.dc == nullptr) return 0;
    FillSolid(canvas.dc, RECT{0, 0, width, height}, kBlack);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, kWhite);
    if (photoIndex == -1) {
        // No photo to show: in the reader's language, a gallery that could
        // not come says why.
        PaintStateText(canvas.dc);
    } else {
        PaintPictureOrState(canvas.dc);
        if (!captionsHidden_ && !caption.empty()) PaintCaption(canvas.dc);
        // The description is drawn even while a tap has hidden the captions.
        if (!description.empty()) PaintDescription(canvas.dc);
    }
    BitBlt(dc, 0, 0, width, height, canvas.dc, 0, 0, SRCCOPY);
    return 0;
}

void CPhotoView::PaintPictureOrState(HDC dc) const {
    if (picture_ != nullptr) {
        CMemoryDC source(dc, picture_);
        if (source.dc == nullptr) return;
        // The picture is centred by halving the spare space. A picture larger than the view gets
        // negative offsets and is cropped on all sides: a 400-wide picture in a 320-wide view
        // lands at x = -40.
        BitBlt(dc, (width - source.width) / 2, (height - source.height) / 2, source.width, source.height,
               source.dc, 0, 0, SRCCOPY);
        return;
    }
    PaintStateText(dc);
}

const wchar_t* CPhotoView::StateTextKey() const {
    // Online, a gallery without photos has none, and a photo that failed
    // has no picture on the server.
    return !failed_         ? L"loading"
           : notSaved       ? (photoIndex == -1 ? L"gallery_not_saved" : L"photo_not_saved")
           : failedOffline_ ? L"noinet"
           : photoIndex == -1 ? L"nophotos"
                              : L"noimage";
}

void CPhotoView::PaintStateText(HDC dc) const {
    ViewFont font(dc, 12);
    // The text starts at mid-height and wraps within the full width.
    DrawTextIn(dc, GetStringTable().GetString(StateTextKey()), RECT{0, height / 2, width, height}, DT_CENTER | DT_WORDBREAK);
}

void CPhotoView::PaintCaption(HDC dc) const {
    ViewFont font(dc, 11);
    // The text stands clear of the screen's edges, in the middle of its band.
    const int32_t inset = ViewsDpi().PxX(kCaptionInset);
    // Measuring keeps the inset width and sets bottom to the height of the wrapped text.
    RECT measured{inset, 0, width - inset, 0};
    DrawTextW(dc, caption.c_str(), int(caption.size()), &measured, DT_CALCRECT | DT_WORDBREAK);
    // The band is the text height plus 6 design pixels, leaving 3 above the text and 3 below.
    const int32_t band = measured.bottom + PxY(6);
    {
        // A black bitmap blended at half constant alpha darkens the photo under the band rather
        // than covering it.
        CMemoryDC shade(dc, width, band);
        if (shade.dc != nullptr) {
            FillSolid(shade.dc, RECT{0, 0, width, band}, kBlack);
            const BLENDFUNCTION half{AC_SRC_OVER, 0, kHalfTransparent, 0};
            AlphaBlend(dc, 0, 0, width, band, shade.dc, 0, 0, width, band, half);
        }
    }
    DrawTextIn(dc, caption, RECT{inset, PxY(3), width - inset, band}, DT_WORDBREAK);
}

void CPhotoView::PaintDescription(HDC dc) const {
    ViewFont font(dc, 9);
    // The band is one line high in the size 9 font, the same amount MeasureDescription subtracts,
    // so the photo can be fitted above it.
    const int32_t band = LineHeight(dc, description);
    const RECT rect{0, height - band, width, height};
    // Unlike the caption band, this band is opaque black.
    FillSolid(dc, rect, kBlack);
    DrawTextIn(dc, description, rect, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
}
