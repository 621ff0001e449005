// The section tab bar at the top of the main page (window "topbar"): five
// tabs whose labels are language keys; on high-resolution screens each tab
// also shows its section icon (pictures 210 + i, selected 310 + i).
//
// A tap posts (notification message, control id, tab index) to the parent
// and sends WM_USER_ACTIVITY; the bar never changes its selection itself:
// the owner writes selectedTab when it switches sections and invalidates the
// bar.
#pragma once

#include "ui/BarPainting.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CTabBar : public CCustomControl {
public:
    CTabBar() = default;
    // The fonts go with the bar; the background is never its own.

    void SetNotifyMessage(UINT message) { notifyMessage_ = message; }
    void SetColors(COLORREF fill, COLORREF plate);
    // Index 0 the normal font, 1 the selected one; others do nothing. Both
    // text colours are taken at every call.
    void SetFont(int32_t index, const wchar_t* face, int32_t pointSize, COLORREF textColour,
                 COLORREF selectedTextColour) {
        fonts_.Set(index, face, pointSize, textColour, selectedTextColour);
    }
    void AddTab(const wchar_t* languageKey);
    // Rebuilds the tab rectangles from x = 0: label width + 7 px(x) on a
    // normal screen, 48 px(x) each on a high-resolution one.
    void Layout();

    LRESULT OnPaint(HDC dc, PAINTSTRUCT* paint) override;
    LRESULT OnLButtonDown(int32_t x, int32_t y) override;
    LRESULT OnEraseBkgnd(HDC dc) override { return 1; }

    const std::vector<RECT>& TabRects() const { return rects_; }
    HFONT Font(int32_t index) const { return fonts_.Get(index); }

    // Written by the owner: the selected tab (-1 none) and the background
    // bitmap (the owner's or the cache's, never deleted here).
    int32_t selectedTab = -1;
    HBITMAP background = nullptr;

private:
    std::vector<RECT> rects_;
    std::vector<std::wstring> keys_;
    CBarFonts fonts_;
    UINT notifyMessage_ = 0;
    COLORREF fill_ = 0;
    COLORREF plate_ = 0;
};
