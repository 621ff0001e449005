// The panel shown while the update-all pass runs (window "waitWnd"): a
// caption, the pass's status text (WM_UPDATE_STATUS from the pass's
// thread), a row of twelve squares that fills step by step, and a cancel
// button that ends the pass (CancelUpdateAll). The panel stays until the
// pass hides it with WM_UPDATE_STATUS (0, 0).
#pragma once

#include "ui/HeldKeys.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>
#include <string>

// Timer on the panel's own window: the next frame every 300 ms.
constexpr UINT_PTR IDT_SPINNER = 101;

class CUpdateIndicator : public CCustomControl {
public:
    static constexpr int32_t kLastFrame = 12;

    // Centres the panel in the page's rectangle and places the cancel
    // button in it.
    void Layout(const RECT& page);
    // Shows the panel topmost and focused, capturing the pen, with input
    // locked and the text "update_init".
    void Start();
    // Unlocks input and hides the panel.
    void Hide();

    LRESULT OnPaint(HDC dc, PAINTSTRUCT* paint) override;
    LRESULT OnLButtonDown(int32_t x, int32_t y) override;
    LRESULT OnLButtonUp(int32_t x, int32_t y) override;
    LRESULT OnEraseBkgnd(HDC dc) override { return 1; }
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    const std::wstring& StatusText() const { return status_; }
    int32_t Frame() const { return frame_; }
    const RECT& CancelRect() const { return cancelRect_; }

private:
    void NextFrame();
    // Shows "update_stop", sets StopUpdateAllEvent and breaks off the pass's
    // request in flight.
    void Cancel();
    bool OnKey(UINT message, WPARAM key);
    void PaintCaption(HDC dc) const;
    void PaintSquares(HDC dc) const;
    void PaintCancelButton(HDC dc) const;

    std::wstring status_;
    int32_t frame_ = 0;
    RECT cancelRect_ = {};
    bool cancelPressed_ = false;
    // An Enter key-down on the panel arms the key-up that cancels.
    HeldKeys enterHeld_;
};
