/*
 * A windowed HTML viewer: source text gathered from DTM_ messages is loaded into a document at end
 * of source, laid out for the client width and zoom, and painted through an off-screen bitmap with
 * vertical scrolling. Pictures are asked of the parent by WM_NOTIFY, each with its own cookie, and
 * DTM_SETIMAGE answers them. An answer marks a layout due instead of doing one, so answers that
 * arrive together share a single layout. A notification can re-enter the control with a new
 * document or destroy it, so the shared alive_ flag and firstCookie_ are checked after each send.
 */
#include "platform/htmlview/HtmlViewControl.h"

#include "platform/html/ScreenDib.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

// alive_ is shared so that a copy held across a notification still tells, after the control is
// gone, that it was destroyed.
HtmlViewControl::HtmlViewControl(HWND frame, int dpi)
    : frame_(frame), dpi_(dpi > 0 ? dpi : 96), alive_(std::make_shared<bool>(true)) {}

HtmlViewControl::~HtmlViewControl() {
    *alive_ = false;
    ReleasePictures();
}

// A client rect always starts at 0, so its right edge is the width.
int HtmlViewControl::ClientWidth() const {
    RECT client = {};
    GetClientRect(display_, &client);
    return client.right;
}

int HtmlViewControl::ClientHeight() const {
    RECT client = {};
    GetClientRect(display_, &client);
    return client.bottom;
}

void HtmlViewControl::ReleasePictures() {
    for (auto& slot : pictures_) {
        // Only bitmaps marked own are deleted; the rest stay the parent's.
        if (slot.own && slot.bitmap) DeleteObject(slot.bitmap);
    }
    // Cookies run on from the released document's, so that answers to its
    // requests (and a request loop still going) are told from the next's.
    firstCookie_ += static_cast<uint32_t>(pictures_.size());
    pictures_.clear();
}

LRESULT HtmlViewControl::OnViewerMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case DTM_CLEAR:
            Clear();
            return 0;
        case DTM_ADDTEXTW:
            if (lParam) {
                // The document reads no further than this: a longer page is
                // cut, and the rest is never kept.
                const size_t room = html::kKeptSourceCharacters - std::min(source_.size(), html::kKeptSourceCharacters);
                const wchar_t* text = reinterpret_cast<const wchar_t*>(lParam);
                // wcsnlen stops at the text's zero or at the room left, so once the limit is
                // reached nothing more is appended.
                source_.append(text, wcsnlen(text, room));
            }
            return 0;
        case DTM_ENDOFSOURCE:
            EndOfSource();
            return 0;
        case DTM_LAYOUTHEIGHT:
            LayoutIfDue();
            // A layout still due from picture answers is done first, so the height reported is
            // current.
            return document_.Height();
        case DTM_ZOOMLEVEL:
            // A negative zoom counts as 0; the new layout may make other @media rules hold and so
            // name more pictures.
            zoom_ = static_cast<int>(lParam) < 0 ? 0 : static_cast<int>(lParam);
            if (!document_.Empty()) {
                Relayout();
                AskNewPictures();
            }
            return 0;
        case DTM_SETIMAGE:
            return SetImage(reinterpret_cast<const HtmlViewImage*>(lParam));
        default:
            return 0;
    }
}

void HtmlViewControl::Clear() {
    ReleasePictures();
    source_.clear();
    // An empty document is loaded so the control always has one to lay out and paint.
    document_.Load(std::wstring(), dpi_);
    scroll_ = 0;
    Relayout();
    InvalidateRect(display_, nullptr, FALSE);
}

void HtmlViewControl::EndOfSource() {
    ReleasePictures();
    std::wstring source;
    // The swap empties source_ for the next page without copying the text.
    source.swap(source_);
    document_.Load(source, dpi_);
    scroll_ = 0;
    // Laid out before the pictures are listed: the view decides which
    // @media rules name pictures.
    Relayout();
    // False means the control was destroyed or given another document during a request, so nothing
    // more is touched.
    if (!AskNewPictures()) return;
    InvalidateRect(display_, nullptr, FALSE);
}

bool HtmlViewControl::AskNewPictures() {
    const size_t asked = pictures_.size();
    // True also means nothing new: the control is still there to use.
    if (document_.Pictures().size() <= asked) return true;
    // Picture i has cookie firstCookie_ + i.
    pictures_.resize(document_.Pictures().size());
    std::shared_ptr<bool> alive = alive_;
    const uint32_t first = firstCookie_;
    // The sources are copied, because a notification may replace the document and its picture
    // list.
    std::vector<std::wstring> sources;
    for (size_t i = asked; i < document_.Pictures().size(); ++i) sources.push_back(document_.Pictures()[i].source);
    for (size_t i = 0; i < sources.size(); ++i) {
        // With firstCookie_ 13 and two pictures asked before, the first new one gets cookie 15.
        Notify(NM_INLINE_IMAGE, sources[i], first + static_cast<uint32_t>(asked + i));
        if (!*alive) return false;
        // A request answered with a new document or a clear: the rest are
        // stale.
        if (firstCookie_ != first) return false;
    }
    // Answers given inside the notifications only marked a layout due; one layout here covers them
    // all.
    LayoutIfDue();
    return true;
}

LRESULT HtmlViewControl::SetImage(const HtmlViewImage* image) {
    if (!image) return 0;
    // Cookie 12 against firstCookie_ 13 wraps to the largest size_t and fails the check below.
    const size_t index = image->cookie - firstCookie_;  // wraps round for a stale cookie
    if (index >= pictures_.size()) {
        // An owned bitmap that no slot takes is deleted here.
        if (image->own && image->bitmap) DeleteObject(image->bitmap);  // a stale cookie
        return 0;
    }
    PictureSlot& slot = pictures_[index];
    // The same bitmap sent again is kept instead of being deleted.
    if (slot.own && slot.bitmap && slot.bitmap != image->bitmap) DeleteObject(slot.bitmap);
    slot.bitmap = image->bitmap;
    slot.own = image->own != 0;
    // CSS pixels become screen pixels, computed in long long: 100 at 144 dpi is 150.
    int width = static_cast<int>(static_cast<long long>(image->width) * dpi_ / 96);
    int height = static_cast<int>(static_cast<long long>(image->height) * dpi_ / 96);
    // Only a picture that sizes something calls for a layout, and answers
    // that come together share one: it is done when next needed.
    if (document_.SetPicture(index, image->bitmap, width, height)) layoutDue_ = true;
    InvalidateRect(display_, nullptr, FALSE);
    return 1;
}

void HtmlViewControl::Relayout() {
    layoutDue_ = false;
    document_.Layout(ClientWidth(), ClientHeight(), zoom_);
    UpdateScrollBar();
}

void HtmlViewControl::LayoutIfDue() {
    if (layoutDue_) Relayout();
}

void HtmlViewControl::UpdateScrollBar() {
    int height = document_.Height();
    int page = ClientHeight();
    // Holds the position within the scrollable range: height 1000 and page 300 allow at most 700,
    // and content shorter than the page allows only 0.
    scroll_ = std::max(0, std::min(scroll_, height - page));
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    // SIF_DISABLENOSCROLL shows a disabled bar rather than hiding it when nothing scrolls.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    // nMax is the last pixel row, so a range of height rows matches nPage against height.
    info.nMax = height > 0 ? height - 1 : 0;
    info.nPage = static_cast<UINT>(std::max(page, 0));
    info.nPos = scroll_;
    SetScrollInfo(display_, SB_VERT, &info, TRUE);
}

void HtmlViewControl::ScrollTo(int position) {
    LayoutIfDue();
    int limit = std::max(0, document_.Height() - ClientHeight());
    position = std::max(0, std::min(position, limit));
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(display_, SB_VERT, &info, TRUE);
    // Repaints only when the position really moved.
    if (position != scroll_) {
        scroll_ = position;
        InvalidateRect(display_, nullptr, FALSE);
    }
}

void HtmlViewControl::OnVScroll(int code) {
    // A line is 16 CSS pixels; a page is the client height less one line, so one line stays in
    // view, and never less than a line: 300 high at 96 dpi pages by 284.
    int line = 16 * dpi_ / 96;
    int page = std::max(ClientHeight() - line, line);
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS | SIF_TRACKPOS;
    GetScrollInfo(display_, SB_VERT, &info);
    switch (code) {
        case SB_LINEUP: ScrollTo(scroll_ - line); break;
        case SB_LINEDOWN: ScrollTo(scroll_ + line); break;
        case SB_PAGEUP: ScrollTo(scroll_ - page); break;
        case SB_PAGEDOWN: ScrollTo(scroll_ + page); break;
        case SB_TOP: ScrollTo(0); break;
        // The height is past the limit and is clamped there to the last page.
        case SB_BOTTOM: ScrollTo(document_.Height()); break;
        // nTrackPos gives the thumb's place during a drag, before the position is set.
        case SB_THUMBTRACK: ScrollTo(info.nTrackPos); break;
        // The host sets the position itself and then reports it this way.
        case SB_THUMBPOSITION: ScrollTo(info.nPos); break;
        default: break;
    }
}

void HtmlViewControl::Paint(HDC dc, const RECT& area) {
    int w = area.right - area.left, h = area.bottom - area.top;
    // An empty area paints nothing.
    if (w <= 0 || h <= 0) return;
    LayoutIfDue();
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = html::CreateScreenDib(dc, w, h);
    // Without a memory DC or bitmap the document paints straight onto the screen, unbuffered.
    if (!memory || !bitmap) {
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
        document_.Paint(dc, area, scroll_);
        return;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The area's corner maps to the bitmap's origin: an area from (10, 40) draws its first pixel
    // at (0, 0).
    SetViewportOrgEx(memory, -area.left, -area.top, nullptr);
    document_.Paint(memory, area, scroll_);
    // BitBlt reads its source in logical coordinates, so the origin is reset before copying.
    SetViewportOrgEx(memory, 0, 0, nullptr);
    BitBlt(dc, area.left, area.top, w, h, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

void HtmlViewControl::Notify(UINT code, const std::wstring& target, uint32_t cookie) {
    HtmlViewNotify notify = {};
    notify.hdr.hwndFrom = frame_;
    notify.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(frame_));
    notify.hdr.code = code;
    notify.target = target.c_str();
    notify.cookie = cookie;
    // SendMessageW returns only after the parent has handled the notification, which may itself
    // re-enter the control.
    SendMessageW(GetParent(frame_), WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
}

void HtmlViewControl::OnPenUp(int x, int y) {
    // An up with no down in this window is not a tap.
    if (!penDown_) return;
    penDown_ = false;
    int slop = 5 * dpi_ / 96;
    // A pen that moved more than 5 CSS pixels (10 at 192 dpi) on either axis was dragging, not
    // tapping.
    if (std::abs(x - penPoint_.x) > slop || std::abs(y - penPoint_.y) > slop) return;
    LayoutIfDue();
    // The tap is in client coordinates; adding the scroll gives the document's.
    const std::wstring* link = document_.LinkAt(x, y + scroll_);
    if (!link) return;
    // Copied, because the string belongs to the document that the parent may replace during the
    // notification.
    std::wstring target = *link;
    // The parent may replace the document or destroy the viewer while it
    // handles the tap: nothing of this control is touched afterwards.
    Notify(NM_HOTSPOT, target, 0);
}

LRESULT HtmlViewControl::DisplayMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            Paint(dc, ps.rcPaint);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_PRINTCLIENT: {
            RECT client = {};
            GetClientRect(window, &client);
            Paint(reinterpret_cast<HDC>(wParam), client);
            return 0;
        }
        case WM_ERASEBKGND:
            // Nothing is erased, because Paint covers the whole area from its bitmap.
            return 1;
        case WM_SIZE:
            // A pending picture layout or a new width calls for a layout; a change of height alone
            // only updates the scroll bar.
            if (layoutDue_ || (!document_.Empty() && LOWORD(lParam) != document_.LaidOutWidth())) {
                Relayout();
                // Stops when a request destroyed the control or replaced its document.
                if (!AskNewPictures()) return 0;
            } else {
                UpdateScrollBar();
            }
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_VSCROLL:
            OnVScroll(LOWORD(wParam));
            return 0;
        case WM_MOUSEWHEEL:
            // One wheel notch moves 48 CSS pixels, toward the top for a positive delta: 120 at 96
            // dpi takes 48 off the position.
            ScrollTo(scroll_ - GET_WHEEL_DELTA_WPARAM(wParam) * 48 * dpi_ / 96 / WHEEL_DELTA);
            return 0;
        case WM_KEYDOWN: {
            int code = -1;
            switch (wParam) {
                case VK_UP: code = SB_LINEUP; break;
                case VK_DOWN: code = SB_LINEDOWN; break;
                case VK_PRIOR: code = SB_PAGEUP; break;
                case VK_NEXT: code = SB_PAGEDOWN; break;
                case VK_HOME: code = SB_TOP; break;
                case VK_END: code = SB_BOTTOM; break;
            }
            // Through the window itself, so that whoever hosts the viewer
            // sees the scroll as it sees the scroll bar's.
            if (code >= 0) SendMessageW(window, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
            return 0;
        }
        case WM_GETDLGCODE:
            // All keys are asked for, so a dialog leaves the arrows and page keys to the viewer.
            return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN:
            penDown_ = true;
            // The casts to short keep negative coordinates of a point left or above the window.
            penPoint_ = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            return 0;
        case WM_LBUTTONUP:
            OnPenUp(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return 0;
        default:
            // Messages from WM_USER to WM_USER + 0xFF belong to the viewer, and any it does not
            // know answer 0.
            if (message >= WM_USER && message < WM_USER + 0x100) return OnViewerMessage(message, wParam, lParam);
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
