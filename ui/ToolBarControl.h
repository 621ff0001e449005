// The command bar at the bottom of the main page (window "cmdbar"): the
// archive tab (a label), the search tab (a magnifier), an action button
// whose picture and command follow the page's state, and the menu text.
//
// A pen up posts WM_USER_ACTIVITY, then (notification message, control id,
// command) for a tab (CB_ARCHIVE, CB_SEARCH), the action in its state
// (CB_UPDATE ... CB_DELETE_DONE) or the menu (CB_MENU). The hit rectangles
// are rebuilt at every paint, so nothing is hit before the first one. The
// bar never changes its tab selection itself: the owner writes selectedTab.
#pragma once

#include "ui/BarPainting.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>

class CToolBarControl : public CCustomControl {
public:
    // Hit rectangles: 0 and 1 the tabs, 2 to 6 the action button in that
    // state, 7 the menu. Pictures: 0 to 4 the action states 2 to 6, 5 the
    // search tab's magnifier; set 0 normal, set 1 pressed or selected.
    static constexpr int32_t kRects = 8;
    static constexpr int32_t kMenuRect = 7;
    static constexpr int32_t kPictures = 6;
    static constexpr int32_t kSearchPicture = 5;
    // The action state that shows no action button.
    static constexpr int32_t kNoAction = -1;

    CToolBarControl() = default;
    ~CToolBarControl() override;

    void SetNotifyMessage(UINT message) { notifyMessage_ = message; }
    // The third colour is kept but never drawn.
    void SetColors(COLORREF fill, COLORREF plate, COLORREF third);
    // As CTabBar::SetFont.
    void SetFont(int32_t index, const wchar_t* face, int32_t pointSize, COLORREF textColour,
                 COLORREF selectedTextColour) {
        fonts_.Set(index, face, pointSize, textColour, selectedTextColour);
    }
    // The six pictures of a set; the bar owns and deletes them (replaced ones
    // too).
    void SetButtonImages(int32_t set, HBITMAP p0, HBITMAP p1, HBITMAP p2, HBITMAP p3, HBITMAP p4,
                         HBITMAP p5);
    // The action state (CB_UPDATE ... CB_DELETE_DONE, or kNoAction); repaints.
    void SetState(int32_t state);
    int32_t State() const { return actionState_; }

    LRESULT OnPaint(HDC dc, PAINTSTRUCT* paint) override;
    LRESULT OnLButtonDown(int32_t x, int32_t y) override;
    LRESULT OnLButtonUp(int32_t x, int32_t y) override;
    LRESULT OnEraseBkgnd(HDC dc) override { return 1; }

    const RECT& HitRect(int32_t index) const { return rects_[index]; }

    // Written by the owner: 0 archive, 1 search, -1 none.
    int32_t selectedTab = -1;

private:
    enum Pressed { PRESSED_TAB0, PRESSED_TAB1, PRESSED_ACTION, PRESSED_MENU, PRESSED_COUNT };

    void ClearPressed();
    void PaintTabs(HDC dc, bool highResolution);
    void PaintMenu(HDC dc);
    void PaintAction(HDC dc, bool highResolution);

    RECT rects_[kRects] = {};
    HBITMAP pictures_[2][kPictures] = {};
    int32_t actionState_ = 2;
    CBarFonts fonts_;
    COLORREF fill_ = 0;
    COLORREF plate_ = 0;
    COLORREF third_ = 0;
    UINT notifyMessage_ = WM_COMMAND;
    bool pressed_[PRESSED_COUNT] = {};
};
