/*
 * The control draws a thin two-row progress line that creeps toward a target percentage on a 300
 * ms timer. Unless started in mode 2, it also locks the parent's input and takes the pen while it
 * runs. Start begins at zero, SetTarget moves the target, and Finish either hides the line at once
 * or fills it and hides it a second later. Both hiding paths unlock input and release the pen the
 * line took.
 */
#include "ui/ProgressLine.h"

#include "core/Messages.h"
#include "ui/ControlDpi.h"
#include "ui/MemoryDC.h"

namespace {

const UINT kStepMs = 300;
const UINT kHideMs = 1000;
const int32_t kStepPercent = 2;
// Steps held at the target (6 seconds) before the pen is let go.
const int32_t kStallSteps = 20;
const int32_t kNoLockMode = 2;
const COLORREF kUpperLine = 0xFFD65B;
const COLORREF kLowerLine = 0xFF7100;

}  // namespace

void CProgressLine::Start(int32_t mode) {
    // A restart during the delayed hide keeps the line up instead of letting the pending hide
    // remove it.
    CancelPendingHide();
    target_ = 100;
    shown_ = 0;
    // Mode 2 neither locks input nor takes the pen; every other mode does both.
    if (mode != kNoLockMode) SendMessageW(parent, WM_LOCK_INPUT, 0, kLockByProgressLine);
    Show();
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The pen that another control holds (the update-all panel's) stays
    // with it: the line could not give it back.
    const HWND holder = GetCapture();
    if (mode != kNoLockMode && (holder == nullptr || holder == hwnd)) SetCapture(hwnd);
    // Any running step timer is replaced, so stepping starts afresh.
    KillTimer(hwnd, IDT_PROGRESS_STEP);
    SetTimer(hwnd, IDT_PROGRESS_STEP, kStepMs, nullptr);
}

void CProgressLine::SetTarget(int32_t percent) {
    target_ = percent;
    stall_ = 0;
    // Lowering the target pulls the shown length back at once, so the line never passes its
    // target: with 40 shown and a new target of 30, the shown value becomes 30.
    if (shown_ > target_) shown_ = target_;
    // A new target during Finish's delayed hide brings the line back: the hide is cancelled and
    // stepping resumes.
    if (hidePending_) {
        CancelPendingHide();
        SetTimer(hwnd, IDT_PROGRESS_STEP, kStepMs, nullptr);
    }
}

void CProgressLine::CancelPendingHide() {
    if (!hidePending_) return;
    KillTimer(hwnd, IDT_PROGRESS_HIDE);
    hidePending_ = false;
}

void CProgressLine::Finish(int32_t atOnce) {
    KillTimer(hwnd, IDT_PROGRESS_STEP);
    if (atOnce != 0) {
        SendMessageW(parent, WM_LOCK_INPUT, 1, kLockByProgressLine);
        ReleaseOwnCapture();
        Hide();
        return;
    }
    SetTimer(hwnd, IDT_PROGRESS_HIDE, kHideMs, nullptr);
    hidePending_ = true;
    stall_ = 0;
    // The line is drawn full before the one-second hide. Input stays locked until the hide timer
    // unlocks it.
    shown_ = 100;
    target_ = 100;
    Repaint();
    ReleaseOwnCapture();
}

LRESULT CProgressLine::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_TIMER) return 0;
    OnTimer(wParam);
    *result = 0;
    return 1;
}

void CProgressLine::OnTimer(UINT_PTR id) {
    if (id == IDT_PROGRESS_STEP) {
        Step();
    } else if (id == IDT_PROGRESS_HIDE) {
        SendMessageW(parent, WM_LOCK_INPUT, 1, kLockByProgressLine);
        KillTimer(hwnd, IDT_PROGRESS_HIDE);
        hidePending_ = false;
        ReleaseOwnCapture();
        Hide();
    }
}

void CProgressLine::Step() {
    // A hidden line stops its timer rather than stepping while unseen.
    if (IsVisible() == 0) {
        KillTimer(hwnd, IDT_PROGRESS_STEP);
        return;
    }
    // At 2 percent per 300 ms, going from 0 to 100 takes 50 steps, or 15 seconds.
    shown_ += kStepPercent;
    if (shown_ > target_) {
        shown_ = target_;
        // The pen is released while the line keeps showing. The count then restarts, so the
        // release is repeated after every 20 stalled steps.
        if (++stall_ == kStallSteps) {
            stall_ = 0;
            ReleaseOwnCapture();
        }
    } else {
        stall_ = 0;
    }
    Repaint();
}

void CProgressLine::Repaint() {
    InvalidateRect(hwnd, nullptr, FALSE);
    // UpdateWindow paints at once instead of waiting for the message queue.
    UpdateWindow(hwnd);
}

LRESULT CProgressLine::OnPaint(HDC dc, PAINTSTRUCT* paint) {
    // At 100 the black clear is skipped and only the two rows are drawn over.
    if (shown_ < 100) FillSolid(dc, RECT{0, 0, width, height}, 0x000000);
    // For example, 50 shown on a 240-pixel width gives a length of 120.
    const int32_t length = shown_ * width / 100;
    if (length == 0) return 0;
    const int32_t line = ProgressDpi().PxY(1);
    FillSolid(dc, RECT{0, 0, length, line}, kUpperLine);
    FillSolid(dc, RECT{0, line, length, 2 * line}, kLowerLine);
    return 0;
}
