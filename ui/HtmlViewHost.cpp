/*
 * Hosts the htmlview control in a parent window: Create loads the viewer library once, makes the
 * viewer's frame window and subclasses both the frame and its first child, the display, storing
 * the host pointer in each window's GWLP_USERDATA and keeping the replaced procedures. FrameProc
 * and DisplayProc route messages to the host, which passes on what it does not consume to those
 * kept procedures. A scroll thumb is painted into the display's right edge and cut out of its
 * window region, redrawn after scrolls, arrow keys and drags. Keys and taps become messages to the
 * parent; Destroy restores both procedures before destroying the frame.
 */
#include "ui/HtmlViewHost.h"

#include "core/Messages.h"
#include "platform/htmlview/htmlview.h"
#include "service/Application.h"
#include "ui/ScopedGdiObject.h"
#include "ui/ScreenMetrics.h"

namespace {

// The frame's own timer: a new document starts at its top.
constexpr UINT_PTR IDT_SCROLL_TOP = 1;
constexpr COLORREF kStripColour = 0x535353;
constexpr COLORREF kEdgeColour = 0x000004;

// Loaded once for the life of the process and never freed.
HMODULE ViewerLibrary() {
    // Runs once, on the first call; the export with ordinal 1 is called with the program's module
    // before any viewer window is made.
    static HMODULE library = [] {
        HMODULE loaded = LoadLibraryW(L"htmlview.dll");
        auto init = loaded ? reinterpret_cast<InitHtmlControlProc>(
                                 reinterpret_cast<void*>(GetProcAddress(loaded, MAKEINTRESOURCEA(1))))
                           : nullptr;
        if (init) init(GetModuleHandleW(nullptr));
        return loaded;
    }();
    return library;
}

CHtmlViewHost* HostOf(HWND window) {
    // Null before Create stores the pointer and after Destroy clears it.
    return reinterpret_cast<CHtmlViewHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The viewer's own procedure for a window that has no host (any more).
LRESULT ViewerDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The class procedure is the viewer's own and untouched by subclassing, so a window without a
    // host still reaches the viewer.
    auto own = reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC));
    return CallWindowProcW(own, window, message, wParam, lParam);
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    CScopedBrush brush(dc, colour);
    FillRect(dc, &rect, static_cast<HBRUSH>(brush.Get()));
}

}  // namespace

// Destruction unhooks both windows first, so they keep no pointer to a freed host.
CHtmlViewHost::~CHtmlViewHost() { Destroy(); }

void CHtmlViewHost::Create(HWND parent, int32_t bannerViewer, int32_t controlId, DWORD style) {
    // The library is loaded before a window of its class is made.
    ViewerLibrary();
    parent_ = parent;
    bannerViewer_ = bannerViewer;
    hwnd = CreateWindowExW(0, HTMLVIEW_CLASS, L"htmlview1", style | 0x2000384, 0, 0, 100, 50, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), GetModuleHandleW(nullptr),
                           nullptr);
    if (!hwnd) return;
    // The host pointer goes in before the procedure swap, so FrameProc finds the host from its
    // first message on.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    keptFrameProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CHtmlViewHost::FrameProc)));
    // The display is the frame's first child; without one only the frame is subclassed and
    // DrawScrollStrip returns at once.
    display_ = GetWindow(hwnd, GW_CHILD);
    if (display_) {
        SetWindowLongPtrW(display_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        keptDisplayProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(display_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CHtmlViewHost::DisplayProc)));
    }
    SendMessageW(hwnd, DTM_ZOOMLEVEL, 0, 0);
    SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    ::SetFocus(display_);
}

void CHtmlViewHost::SetHtml(const wchar_t* text, int32_t final) {
    // Null or empty text clears the document; other text is appended, so a document may arrive in
    // pieces with final set only on the last.
    if (!text || !*text) {
        SendMessageW(hwnd, DTM_CLEAR, 0, 0);
    } else {
        SendMessageW(hwnd, DTM_ADDTEXTW, 0, reinterpret_cast<LPARAM>(text));
    }
    if (final) {
        SendMessageW(hwnd, DTM_ENDOFSOURCE, 0, 0);
        DrawScrollStrip();
        // The scroll to the top waits for the frame's WM_TIMER, after the messages already queued
        // have run.
        SetTimer(hwnd, IDT_SCROLL_TOP, 1, nullptr);
    }
}

void CHtmlViewHost::Resize() {
    RECT client = {};
    GetClientRect(hwnd, &client);
    // The frame is made a scroll bar's width wider than width, while its height stays its current
    // client height.
    SetWindowPos(hwnd, nullptr, 0, 0, width + GetSystemMetrics(SM_CXVSCROLL), client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER);
}

int32_t CHtmlViewHost::ScrollPosition() const {
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    GetScrollInfo(display_, SB_VERT, &info);
    return info.nPos;
}

void CHtmlViewHost::ScrollDisplayTo(int32_t position) {
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(display_, SB_VERT, &info, TRUE);
    // The viewer's own procedure then gets SB_THUMBPOSITION directly, bypassing OnDisplayMessage,
    // whose WM_VSCROLL branch would redraw the strip a second time.
    CallWindowProcW(keptDisplayProc_, display_, WM_VSCROLL, SB_THUMBPOSITION, 0);
}

int32_t CHtmlViewHost::LayoutHeight() const {
    return static_cast<int32_t>(SendMessageW(hwnd, DTM_LAYOUTHEIGHT, 0, 0));
}

void CHtmlViewHost::DrawScrollStrip() {
    if (!display_) return;
    const int32_t P = ScrollPosition();
    const int32_t L = LayoutHeight();
    const int32_t H = height;
    const int32_t W = width;
    // L == 0 covers a viewer with no layout yet, and together with L <= H keeps the divisions by L
    // and L-H below from seeing zero.
    if (L == 0 || L <= H) {
        // A short document: no strip, and no region left that would keep
        // an old thumb on the screen.
        if (stripRegion_) {
            SetWindowRgn(display_, nullptr, TRUE);
            stripRegion_ = nullptr;
            InvalidateRect(display_, nullptr, TRUE);
        }
        return;
    }
    const int32_t dpiX = ScreenDpiX(), dpiY = ScreenDpiY();
    // m is the thumb's margin at the strip's top and bottom: (2*96+48)/96 = 2 at 96 dpi,
    // (2*192+48)/96 = 4 at 192 dpi.
    const int32_t m = (2 * dpiY + 48) / 96;
    // The thumb's length is the visible share of the document: with H 300 and L 900, T = 100.
    const int32_t T = H * H / L;
    // Y maps positions 0 to L-H onto m to H-m-T: with m 2, T 100, P 300, (300-4-100)*300/600 = 98,
    // so Y = 100.
    const int32_t Y = m + ((H - 2 * m - T) * P) / (L - H);
    if (stripRegion_) InvalidateRgn(display_, stripRegion_, TRUE);
    // The thumb runs from 4 to 1 scaled pixels in from the right edge: x from W-4 to W-1 at 96
    // dpi.
    const RECT thumb = {W - (4 * dpiX + 48) / 96, Y, W - (dpiX + 48) / 96, Y + T};
    HRGN whole = CreateRectRgn(0, 0, W, H);
    HRGN thumbRegion = CreateRectRgnIndirect(&thumb);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // XOR of the whole display and the thumb leaves the display without the thumb, so the viewer's
    // painting cannot cover the painted thumb.
    CombineRgn(region, whole, thumbRegion, RGN_XOR);
    // With no region the display's context reaches the thumb's pixels, which the new region then
    // excludes.
    SetWindowRgn(display_, nullptr, FALSE);
    if (HDC dc = GetDC(display_)) {
        FillSolid(dc, thumb, kStripColour);
        ReleaseDC(display_, dc);
    }
    SetWindowRgn(display_, region, FALSE);  // the window owns the region now
    UpdateWindow(display_);
    stripRegion_ = region;
    DeleteObject(whole);
    DeleteObject(thumbRegion);
}

void CHtmlViewHost::Destroy() {
    if (!hwnd) return;
    HWND frame = hwnd;
    // hwnd is cleared first, so a second Destroy, such as the destructor's after an explicit call,
    // returns at once.
    hwnd = nullptr;
    // Unhooked first: the windows' last messages go to the viewer alone.
    if (display_) {
        SetWindowLongPtrW(display_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(keptDisplayProc_));
        SetWindowLongPtrW(display_, GWLP_USERDATA, 0);
    }
    SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(keptFrameProc_));
    SetWindowLongPtrW(frame, GWLP_USERDATA, 0);
    DestroyWindow(frame);
    display_ = nullptr;
    // The region belonged to the display window, so it is forgotten rather than deleted.
    stripRegion_ = nullptr;
}

// Sent rather than posted: the parent handles the activity before the key or tap goes on.
void CHtmlViewHost::UserActivity() { SendMessageW(parent_, WM_USER_ACTIVITY, 0, 0); }

// Only starts the parent's IDT_FOCUS timer for 500 ms; the focusing happens in the parent's
// handling of that timer.
void CHtmlViewHost::FocusLater() { SetTimer(parent_, IDT_FOCUS, 500, nullptr); }

LRESULT CALLBACK CHtmlViewHost::FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CHtmlViewHost* host = HostOf(window);
    if (!host) return ViewerDefault(window, message, wParam, lParam);
    return host->OnFrameMessage(message, wParam, lParam);
}

LRESULT CHtmlViewHost::OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            // Fills the frame in the strip colour and a one-scaled-pixel edge right of width in
            // kEdgeColour, then hands the focus to the display; returning 1 reports the background
            // erased.
            FillSolid(dc, {0, 0, width, height}, kStripColour);
            FillSolid(dc, {width, 0, width + (ScreenDpiX() + 48) / 96, height}, kEdgeColour);
            ::SetFocus(display_);
            return 1;
        }
        case WM_TIMER:
            // Killed first, so the scroll to the top happens once per finished document.
            KillTimer(hwnd, IDT_SCROLL_TOP);
            ScrollDisplayTo(0);
            DrawScrollStrip();
            return 0;
        default:
            return CallWindowProcW(keptFrameProc_, hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK CHtmlViewHost::DisplayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CHtmlViewHost* host = HostOf(window);
    CApplication* application = GetApplication();
    // Without a host or an active view the viewer still handles its window:
    // a paint left unanswered would come back for ever.
    if (!host || !application || !application->GetActiveView()) {
        return ViewerDefault(window, message, wParam, lParam);
    }
    return host->OnDisplayMessage(message, wParam, lParam);
}

LRESULT CHtmlViewHost::OnKeyUp(WPARAM key, LPARAM lParam) {
    switch (key) {
        case '1':
        case '2':
        case '3':
            if (!bannerViewer_) PostMessageW(parent_, WM_HOTKEY_DIGIT, key, 0);
            return 1;  // digits never reach the viewer
        case VK_BACK:
        case VK_ESCAPE:
            // In an article view Back and Escape navigate back; in the banner viewer they only
            // record activity and refocus later, and only while it is visible.
            if (!bannerViewer_) {
                UserActivity();
                PostMessageW(parent_, WM_NAVIGATE, 0, NAV_BACK);
            } else if (IsVisible() != 0) {
                UserActivity();
                FocusLater();
            }
            break;
        case VK_LEFT:
            if (!bannerViewer_) PostMessageW(parent_, WM_NAVIGATE, 0, NAV_PREV);
            break;
        case VK_RIGHT:
            if (!bannerViewer_) PostMessageW(parent_, WM_NAVIGATE, 0, NAV_NEXT);
            break;
        case VK_UP:
        case VK_DOWN:
            // Arrow keys may have scrolled the document, so the strip follows it.
            DrawScrollStrip();
            break;
        default:
            break;
    }
    // Every key-up other than the digits still reaches the viewer.
    return CallWindowProcW(keptDisplayProc_, display_, WM_KEYUP, key, lParam);
}

void CHtmlViewHost::OnPenUp(LPARAM lParam) {
    if (!bannerViewer_ && bannerClick_) {
        // The banner sits in the last B pixels of an article; a tap counts
        // only when it falls on that band of the document.
        const int32_t B = (77 * ScreenDpiY() + 48) / 96;
        // The signed 16-bit casts keep coordinates left of or above the window negative.
        const int32_t x = static_cast<int16_t>(LOWORD(lParam));
        const int32_t y = static_cast<int16_t>(HIWORD(lParam));
        const int32_t P = ScrollPosition();
        const int32_t L = LayoutHeight();
        // A hit needs the tap in the window's bottom B rows and the document row P+y within the
        // document's last B rows; bannerClick_ gets x and the row inside the banner, e.g. L 2000,
        // B 77, P+y 1950 gives 1950-1923 = 27.
        if (y >= height - B && P + y >= L - B && P + y <= L) bannerClick_(x, P + y - (L - B));
    }
    UserActivity();
    if (bannerViewer_ && IsVisible() != 0) FocusLater();
}

LRESULT CHtmlViewHost::OnDisplayMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_WINDOWPOSCHANGED:
            ::SetFocus(display_);
            InvalidateRect(display_, nullptr, TRUE);
            break;
        case WM_KEYDOWN:
            // Enter counts as activity only when slidingBanner_ is set and returns true; the key
            // still goes on to the viewer.
            if (wParam == VK_RETURN && slidingBanner_ && slidingBanner_()) UserActivity();
            break;
        case WM_KEYUP:
            return OnKeyUp(wParam, lParam);
        case WM_VSCROLL: {
            // The viewer scrolls first, so the strip is drawn at the new position.
            LRESULT result = CallWindowProcW(keptDisplayProc_, display_, message, wParam, lParam);
            DrawScrollStrip();
            return result;
        }
        case WM_LBUTTONDOWN:
            // Start of a possible drag: later moves scroll by the distance from the row last seen.
            lastDragY_ = static_cast<int16_t>(HIWORD(lParam));
            break;
        case WM_MOUSEMOVE: {
            if (!(wParam & MK_LBUTTON)) break;  // only a drag moves the document
            const int32_t y = static_cast<int16_t>(HIWORD(lParam));
            // Dragging up scrolls down: moving from row 200 to 150 adds 50 to the position.
            const int32_t position = ScrollPosition() + (lastDragY_ - y);
            lastDragY_ = y;
            ScrollDisplayTo(position);
            DrawScrollStrip();
            return 0;  // the viewer never sees the move, so it selects nothing
        }
        case WM_LBUTTONUP:
            OnPenUp(lParam);
            break;
        default:
            break;
    }
    return CallWindowProcW(keptDisplayProc_, display_, message, wParam, lParam);
}
