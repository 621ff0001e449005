/*
 * Runs the modal-looking panel of the update-all pass. Start locks the parent's input, shows the
 * panel topmost, takes the pen capture and starts a 300 ms timer. Each timer tick advances frame_
 * and repaints at once. The pass's thread drives the panel with WM_UPDATE_STATUS: wParam 1 changes
 * the text and wParam 0 hides it. Hide unlocks input and releases the capture. The timer kills
 * itself at the first tick that finds the panel hidden. A tap on the cancel button, or an Enter
 * press and release, calls Cancel.
 */
#include "ui/UpdateIndicator.h"

#include "core/Messages.h"
#include "core/StringTable.h"
#include "service/UpdateAll.h"
#include "ui/ControlDpi.h"
#include "ui/MemoryDC.h"
#include "ui/ScopedGdiObject.h"

namespace {

const UINT kFrameMs = 300;
// With kLastFrame 12, frame_ runs from 0 to 12 and frame n fills the first n squares. One cycle is
// 13 ticks, 3.9 s at 300 ms.
const int32_t kSquares = 12;
const COLORREF kPanel = 0xEFE3CE;
const COLORREF kFilled = 0x976600;
const COLORREF kWhite = 0xFFFFFF;
const COLORREF kBlack = 0x000000;
const COLORREF kButton = 0xAD967B;

int32_t PxX(int32_t n) { return ProgressDpi().PxX(n); }
int32_t PxY(int32_t n) { return ProgressDpi().PxY(n); }

// "Arial" 14 bold ClearType with a positive height: a cell height, not a
// character height.
class PanelFont : public CScopedFont {
public:
    explicit PanelFont(HDC dc) : CScopedFont(dc, L"Arial", PxY(14), FONT_BOLD | FONT_CLEARTYPE) {}
};

void DrawTextIn(HDC dc, const std::wstring& text, RECT rect, UINT format) {
    DrawTextW(dc, text.c_str(), int(text.size()), &rect, format);
}

// A vertical gradient; the colours are 16-bit channels.
void VerticalGradient(HDC dc, const RECT& rect, COLOR16 topRed, COLOR16 topGreen, COLOR16 topBlue,
                      COLOR16 bottomRed, COLOR16 bottomGreen, COLOR16 bottomBlue) {
    TRIVERTEX vertices[2] = {{rect.left, rect.top, topRed, topGreen, topBlue, 0},
                             {rect.right, rect.bottom, bottomRed, bottomGreen, bottomBlue, 0}};
    GRADIENT_RECT gradient{0, 1};
    GradientFill(dc, vertices, 2, &gradient, 1, GRADIENT_FILL_RECT_V);
}

bool Inside(const RECT& rect, int32_t x, int32_t y) {
    const POINT pen{x, y};
    return PtInRect(&rect, pen) != FALSE;
}

}  // namespace

void CUpdateIndicator::Layout(const RECT& page) {
    // Sizes are given at 96 dpi and scaled by the progress DPI helpers.
    const int32_t panelWidth = PxX(169);
    const int32_t panelHeight = PxY(162);
    const int32_t left = page.left + (page.right - page.left - panelWidth) / 2;
    const int32_t top = page.top + (page.bottom - page.top - panelHeight) / 2;
    // The cancel rectangle is in the panel's own client coordinates, not the page's. At 96 dpi it
    // spans x 37 to 132 and y 112 to 142 inside the 169 by 162 panel.
    cancelRect_.left = (panelWidth - PxX(95)) / 2;
    cancelRect_.right = cancelRect_.left + PxX(95);
    cancelRect_.bottom = panelHeight - PxY(20);
    cancelRect_.top = cancelRect_.bottom - PxY(30);
    Move(left, top, left + panelWidth, top + panelHeight);
}

void CUpdateIndicator::Start() {
    frame_ = 0;
    // wParam 0 locks the parent's input and 1 unlocks it, tagged with this panel's lock id.
    SendMessageW(parent, WM_LOCK_INPUT, 0, kLockByUpdateIndicator);
    // Clears a press left over from an earlier run, so the button is not shown pressed at the
    // start.
    cancelPressed_ = false;
    status_ = GetStringTable().GetString(L"update_init");
    Show();
    // With the capture, taps anywhere reach the panel. The cancel test then decides whether a tap
    // does anything.
    SetCapture(hwnd);
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetFocus();
    // Killing the timer first makes a repeated Start restart the spinner instead of adding a
    // second timer.
    KillTimer(hwnd, IDT_SPINNER);
    SetTimer(hwnd, IDT_SPINNER, kFrameMs, nullptr);
}

void CUpdateIndicator::Hide() {
    SendMessageW(parent, WM_LOCK_INPUT, 1, kLockByUpdateIndicator);
    // Only its own pen: a hidden panel (a layout hides it again) holds none.
    ReleaseOwnCapture();
    // The spinner timer ends at its next tick.
    CCustomControl::Hide();
}

void CUpdateIndicator::Cancel() {
    // The text is replaced first. The panel shows it at the next timer frame.
    status_ = GetStringTable().GetString(L"update_stop");
    CancelUpdateAll();
}

LRESULT CUpdateIndicator::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_UPDATE_STATUS:
            // Return 1 marks the message as handled, with the result left at 0. A WM_UPDATE_STATUS
            // with any other wParam returns 0 and goes on to DefWindowProcW.
            if (wParam == 0) {
                Hide();
            } else if (wParam == 1) {
                // The pass waits in SendMessage, so its text lives while it is
                // copied.
                const wchar_t* text = reinterpret_cast<const wchar_t*>(lParam);
                // A null text clears the status, and OnPaint then skips the status line.
                status_ = text != nullptr ? text : L"";
                Show();
            } else {
                return 0;
            }
            return 1;
        case WM_TIMER:
            // Other timers on the window are left to the default handling.
            if (wParam != IDT_SPINNER) return 0;
            NextFrame();
            return 1;
        case WM_KEYDOWN:
        case WM_KEYUP:
            return OnKey(message, wParam) ? 1 : 0;
        default:
            return 0;
    }
}

bool CUpdateIndicator::OnKey(UINT message, WPARAM key) {
    // Only Enter is handled; every other key falls through to the default handling.
    if (key != VK_RETURN) return false;
    if (message == WM_KEYDOWN) {
        enterHeld_.Press(VK_RETURN);
        return true;
    }
    // A key-up with no key-down recorded on the panel does nothing, so an Enter held down before
    // the panel appeared does not cancel.
    if (!enterHeld_.Release(VK_RETURN)) return false;
    Cancel();
    return true;
}

LRESULT CUpdateIndicator::OnLButtonDown(int32_t x, int32_t y) {
    // A pen down outside the button is ignored and does not arm it.
    if (!Inside(cancelRect_, x, y)) return 0;
    cancelPressed_ = true;
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

LRESULT CUpdateIndicator::OnLButtonUp(int32_t x, int32_t y) {
    // Like a button: the pen must go down and up on it.
    if (cancelPressed_ && Inside(cancelRect_, x, y)) Cancel();
    // The new look shows at the next frame.
    cancelPressed_ = false;
    return 0;
}

void CUpdateIndicator::NextFrame() {
    // This is how the timer ends after Hide, which leaves it running.
    if (IsVisible() == 0) {
        KillTimer(hwnd, IDT_SPINNER);
        return;
    }
    // After frame 12, where all squares are filled, the row starts again empty at 0.
    frame_ = frame_ == kLastFrame ? 0 : frame_ + 1;
    InvalidateRect(hwnd, nullptr, FALSE);
    // Paints at once instead of waiting for the message loop, so frames keep coming while other
    // messages are queued.
    UpdateWindow(hwnd);
}

LRESULT CUpdateIndicator::OnPaint(HDC dc, PAINTSTRUCT* paint) {
    CMemoryDC canvas(dc, width, height);
    if (canvas.dc == nullptr) return 0;
    FillSolid(canvas.dc, RECT{0, 0, width, height}, kPanel);
    SetBkMode(canvas.dc, TRANSPARENT);
    PaintCaption(canvas.dc);
    // The status area spans y 46 to 86 px and wraps by words; "&" is drawn as it is.
    if (!status_.empty()) {
        PanelFont font(canvas.dc);
        SetTextColor(canvas.dc, kBlack);
        DrawTextIn(canvas.dc, status_, RECT{PxX(1), PxY(46), width - PxX(1), PxY(86)},
                   DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    }
    PaintSquares(canvas.dc);
    // The 1 px black border is drawn after the text and the squares, so it lies over anything that
    // reaches the edge.
    FillSolid(canvas.dc, RECT{0, 0, width, PxY(1)}, kBlack);
    FillSolid(canvas.dc, RECT{0, height - PxY(1), width, height}, kBlack);
    FillSolid(canvas.dc, RECT{0, 0, PxX(1), height}, kBlack);
    FillSolid(canvas.dc, RECT{width - PxX(1), 0, width, height}, kBlack);
    PaintCancelButton(canvas.dc);
    BitBlt(dc, 0, 0, width, height, canvas.dc, 0, 0, SRCCOPY);
    return 0;
}

void CUpdateIndicator::PaintCaption(HDC dc) const {
    const RECT band{PxX(1), PxY(1), width - PxX(1), PxY(26)};
    // Channels are 16-bit. This goes from a grey of 0x72 per channel at the top to 0x30 at the
    // bottom.
    VerticalGradient(dc, band, 0x7200, 0x7200, 0x7200, 0x3000, 0x3000, 0x3000);
    PanelFont font(dc);
    SetTextColor(dc, kWhite);
    DrawTextIn(dc, GetStringTable().GetString(L"update_in_progress"), band,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void CUpdateIndicator::PaintSquares(HDC dc) const {
    for (int32_t i = 0; i < kSquares; ++i) {
        // Squares are 6 px with a 10 px pitch from x 23. The twelfth starts at 133 and ends at 139
        // inside the 169 px panel.
        const int32_t x = PxX(23) + i * PxX(10);
        const int32_t y = PxY(85);
        FillSolid(dc, RECT{x, y, x + PxX(6), y + PxY(6)}, i < frame_ ? kFilled : kWhite);
    }
}

void CUpdateIndicator::PaintCancelButton(HDC dc) const {
    {
        // The inner scope restores the pen and brush before the gradient and text are drawn.
        CScopedPen pen(dc, PxX(1), kFilled);
        CScopedBrush brush(dc, kButton);
        Rectangle(dc, cancelRect_.left, cancelRect_.top, cancelRect_.right, cancelRect_.bottom);
    }
    const int32_t middle = cancelRect_.top + (cancelRect_.bottom - cancelRect_.top) / 2;
    // The gradient covers only the upper half of the button plus 1 px, inside its 1 px outline.
    // The lower half keeps the brush colour.
    VerticalGradient(dc, RECT{cancelRect_.left + PxX(1), cancelRect_.top + PxY(1), cancelRect_.right - PxX(1), middle + PxY(1)},
                     0x9C00, 0xBA00, 0xD600, 0x8C00, 0xAA00, 0xCE00);
    PanelFont font(dc);
    // While pressed, the label turns black instead of white.
    SetTextColor(dc, cancelPressed_ ? kBlack : kWhite);
    DrawTextIn(dc, GetStringTable().GetString(L"update_cancel"), cancelRect_,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
