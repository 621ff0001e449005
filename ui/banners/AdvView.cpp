/*
 * Renders a banner's HTML with the windowless kit in host_ and keeps the result as the view's
 * bitmap, noting whether the view owns it. LayOut loads and measures the fragment, RenderHtml
 * draws that layout into a DIB section and passes it to Hold, and HitTestLink searches the kit's
 * last loaded layout. SlideStep sets visibleHeight_, which is the only part of the bitmap OnPaint
 * draws.
 */
#include "ui/banners/AdvView.h"

#include "adv/AdvMgr.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/PictureLoading.h"
#include "core/TextUtils.h"
#include "ui/MemoryDC.h"
#include "ui/banners/BannerBitmap.h"
#include "ui/banners/BannerScreen.h"

namespace {

// A link is looked for on the element under a tap and this many of its
// ancestors.
const int kLinkAncestors = 5;

}  // namespace

CAdvView::CAdvView() = default;

CAdvView::~CAdvView() {
    DeleteBitmap();
}

// The old bitmap is deleted only when it is owned and differs from the new one, so holding the
// same rendered bitmap again keeps it alive. If GetObjectW fails, the size and the window stay as
// they were. Nothing paints until SlideStep raises the visible height.
void CAdvView::Hold(HBITMAP bitmap, bool owned) {
    if (ownsBitmap_ && bitmap_ != nullptr && bitmap_ != bitmap) DeleteObject(bitmap_);
    bitmap_ = bitmap;
    ownsBitmap_ = owned && bitmap != nullptr;
    if (bitmap != nullptr) {
        BITMAP info{};
        if (GetObjectW(bitmap, sizeof(info), &info) == sizeof(info)) {
            width = info.bmWidth;
            height = info.bmHeight;
            SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        }
    }
    visibleHeight_ = 0;
}

void CAdvView::SetBitmap(HBITMAP bitmap) {
    Hold(bitmap, false);
}

void CAdvView::DeleteBitmap() {
    if (ownsBitmap_ && bitmap_ != nullptr) DeleteObject(bitmap_);
    bitmap_ = nullptr;
    ownsBitmap_ = false;
}

// ownsBitmap_ is already false here. The invalidation makes the next paint find no bitmap and draw
// nothing.
void CAdvView::DropLentBitmap() {
    if (ownsBitmap_ || bitmap_ == nullptr) return;
    bitmap_ = nullptr;
    Invalidate(hwnd);
}

HBITMAP CAdvView::CopyBitmap() const {
    BITMAP info{};
    if (bitmap_ == nullptr || GetObjectW(bitmap_, sizeof(info), &info) != sizeof(info)) return nullptr;
    void* bits = nullptr;
    const HBITMAP copy = CreateTopDownDib(info.bmWidth, info.bmHeight, &bits, 24);
    if (copy == nullptr) return nullptr;
    const HDC screen = GetDC(nullptr);
    {
        CMemoryDC from(screen, bitmap_);
        CMemoryDC to(screen, copy);
        BitBlt(to.dc, 0, 0, info.bmWidth, info.bmHeight, from.dc, 0, 0, SRCCOPY);
    }
    ReleaseDC(nullptr, screen);
    return copy;
}

// Measured twice: first in the row's box, to read the content's full extent from the root's scroll
// info, then at that extent, so the layout matches the bitmap RenderHtml makes. On a 480 by 800
// screen at vertical dpi 192, the portrait box is 480 by 120.
SIZE CAdvView::LayOut(const std::wstring& fragment, int32_t portrait) {
    // First laid out in a banner row's box: the orientation's side of the
    // screen by 60 design pixels.
    CBannerScreen& screen = BannerScreen();
    const SIZE box = ListBannerSize(portrait != 0, screen.IsPortrait(), screen.Width(), screen.Height(),
                                    screen.Dpi().X(), screen.Dpi().Y());

    // Plain code page 1251: the kit reads HTML, and the in-house apostrophe
    // escape would show as text and break url('...').
    const std::string bytes =
        WideToBytes(L"<html><body style=\"margin: 0px; overflow:hidden;\">" + fragment + L"</body></html>", 1251);
    SIZE content{0, 0};
    if (HTMLiteLoadHtmlFromMemory(host_.instance, L"", reinterpret_cast<const uint8_t*>(bytes.data()),
                                  static_cast<uint32_t>(bytes.size())) != 0) {
        // A nonzero answer from the kit is a failed load, and the result is 0 by 0.
        return content;
    }
    HTMLiteMeasure(host_.instance, box.cx, box.cy);
    POINT position{};
    RECT view{};
    HELEMENT root = nullptr;
    if (HTMLiteGetRootElement(host_.instance, &root) != 0) root = nullptr;
    HTMLayoutGetScrollInfo(root, &position, &view, &content);
    HTMLiteMeasure(host_.instance, content.cx, content.cy);
    return content;
}

int32_t CAdvView::RenderHtml(const std::wstring& fragment, int32_t portrait) {
    const SIZE content = LayOut(fragment, portrait);
    if (content.cx <= 0 || content.cy <= 0) return 0;

    const HDC screenDc = GetDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = content.cx;
    info.bmiHeader.biHeight = content.cy;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screenDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) HTMLiteRenderOnBitmap(host_.instance, bitmap, 0, 0, content.cx, content.cy);
    if (screenDc != nullptr) ReleaseDC(nullptr, screenDc);
    // On failure the bitmap held before stays; on success the view owns the new one.
    if (bitmap == nullptr) return 0;
    Hold(bitmap, true);
    return 1;
}

// Example: client bottom 320, step 2 and bar 25 give a limit of 293. Going up from top 293 with a
// 60-high bitmap moves the top to 291 with the bottom pinned at 293, so 2 rows show. Each call
// adds 2 more until top 233 shows all 60, and the next call returns 0. Going down lowers the top
// by 2 with the bottom pinned, until the top passes the limit.
int32_t CAdvView::SlideStep(int32_t up) {
    if (slidingOff_ != 0 || hwnd == nullptr) return 0;
    const int32_t step = BannerScreen().Dpi().PxY(2);
    const int32_t bar = GetOptions().highResolution.load() != 0 ? 50 : 25;
    RECT client{};
    GetClientRect(parent, &client);
    const int32_t limit = client.bottom - step - bar;
    RECT window{};
    GetWindowRect(hwnd, &window);
    POINT topLeft = {window.left, window.top};
    ScreenToClient(parent, &topLeft);
    const int32_t top = topLeft.y;
    const int32_t fullBottom = top + height;
    int32_t newTop = 0;
    int32_t newBottom = 0;
    if (up != 0) {
        if (fullBottom - step < limit) return 0;
        newTop = top - step;
        newBottom = limit;
    } else {
        newTop = top + step;
        if (newTop > limit) return 0;
        newBottom = fullBottom >= limit ? limit : newTop + height;
    }
    SetWindowPos(hwnd, HWND_TOP, topLeft.x, newTop, window.right - window.left, newBottom - newTop,
                 SWP_NOACTIVATE);
    visibleHeight_ = newBottom - newTop;
    return 1;
}

int32_t CAdvView::HitTestLink(int32_t x, int32_t y, std::wstring& link) {
    link.clear();
    HELEMENT element = nullptr;
    if (HTMLiteFindElement(host_.instance, x, y, &element) != 0) return 0;
    // The element itself first, whatever its text: a link's picture has
    // none, and a link's own text is the element under the point.
    for (int ancestor = 0; element != nullptr; ++ancestor) {
        const wchar_t* href = nullptr;
        if (HTMLayoutGetAttributeByName(element, "href", &href) == 0 && href != nullptr) {
            link = href;
            return 1;
        }
        if (ancestor == kLinkAncestors) return 0;
        HELEMENT parentElement = nullptr;
        if (HTMLayoutGetParentElement(element, &parentElement) != 0) return 0;
        element = parentElement;
    }
    return 0;
}

LRESULT CAdvView::OnPaint(HDC dc, PAINTSTRUCT*) {
    // Without a bitmap, or while the view is hidden, nothing is drawn; 1 is returned either way.
    if (bitmap_ == nullptr || IsVisible() == 0) return 1;
    CMemoryDC memory(dc, bitmap_);
    BitBlt(dc, 0, 0, width, visibleHeight_, memory.dc, 0, 0, SRCCOPY);
    return 1;
}

LRESULT CAdvView::OnLButtonUp(int32_t x, int32_t y) {
    // The parent hears of the activity before the manager gets the click.
    SendMessageW(parent, WM_USER_ACTIVITY, 0, 0);
    GetAdvMgr()->OnBannerClick(shownPage_ ? shownPage_() : 0, 2, x, y);
    return 1;
}
