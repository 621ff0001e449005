// The progress line under the tab bar (window "wait"): it creeps two per
// cent a step towards the target that the work reports. While it runs it
// captures the pen (unless another control holds it) and has the main page
// lock its input (WM_LOCK_INPUT to the parent, 0 lock, 1 unlock), except in
// mode 2. It lets go only of its own pen.
#pragma once

#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>

// Timers on the line's own window.
constexpr UINT_PTR IDT_PROGRESS_STEP = 213;  // every 300 ms
constexpr UINT_PTR IDT_PROGRESS_HIDE = 21;   // once, 1000 ms after Finish(0)

class CProgressLine : public CCustomControl {
public:
    // From 0 towards 100; mode 2 neither locks input nor captures the pen.
    void Start(int32_t mode);
    // A new target; a line beyond it drops back to it.
    void SetTarget(int32_t percent);
    // Nonzero: hide and unlock now. 0: show a full line, hide and unlock a
    // second later.
    void Finish(int32_t atOnce);

    LRESULT OnPaint(HDC dc, PAINTSTRUCT* paint) override;
    LRESULT OnEraseBkgnd(HDC dc) override { return 1; }
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    int32_t Shown() const { return shown_; }
    int32_t Target() const { return target_; }

private:
    void OnTimer(UINT_PTR id);
    void Step();
    void Repaint();
    // A restart inside the hide second keeps the line: the old hide timer
    // must not end the new download's line and lock.
    void CancelPendingHide();

    int32_t shown_ = 0;
    int32_t target_ = 100;
    int32_t stall_ = 0;
    bool hidePending_ = false;
};
