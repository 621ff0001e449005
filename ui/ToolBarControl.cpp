/*
 * Draws the command bar into a memory DC, rebuilds its hit rectangles during every paint and turns
 * pen strokes into posted commands. OnPaint draws the background, then the tabs, the menu text and
 * the action button, in that order. Each part stores its rectangle in rects_. PaintAction centres
 * itself between the search tab's rectangle and the menu's, so it has to run after both.
 * OnLButtonDown only marks a pressed part for the next paint. OnLButtonUp clears the marks and
 * posts the command of whatever rectangle the pen is released in, using the rectangles from the
 * last paint.
 */
#include "ui/ToolBarControl.h"

#include "core/Messages.h"
#include "core/Options.h"
#include "core/StringTable.h"
#include "ui/BarPainting.h"
#include "ui/BitmapCache.h"
#include "ui/MemoryDC.h"

#include <string>

namespace {

const int32_t kStrip = 108;
const int32_t kHighResolutionStrip = 127;
const COLORREF kMenuPressedColour = 0xF6BF92;
const COLORREF kMenuColour = 0xFFFFFF;

// Read at each paint, so a change of the option shows at the next repaint.
bool HighResolution() { return GetOptions().highResolution.load() != 0; }

SIZE PictureSize(HBITMAP picture) {
    BITMAP info{};
    // A null or unreadable picture measures 0 by 0, so centring it falls back to the middle of its
    // area.
    if (picture == nullptr || GetObjectW(picture, sizeof(info), &info) == 0) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

}  // namespace

// The bar owns all twelve picture slots, two sets of six, and deletes every handle still held.
CToolBarControl::~CToolBarControl() {
    for (auto& set : pictures_) {
        for (HBITMAP& picture : set) {
            if (picture != nullptr) DeleteObject(picture);
            picture = nullptr;
        }
    }
}

void CToolBarControl::SetColors(COLORREF fill, COLORREF plate, COLORREF third) {
    fill_ = fill;
    plate_ = plate;
    third_ = third;
}


void CToolBarControl::SetButtonImages(int32_t set, HBITMAP p0, HBITMAP p1, HBITMAP p2, HBITMAP p3,
                                      HBITMAP p4, HBITMAP p5) {
    // Only set 0 (normal) and set 1 (pressed or selected) exist; any other index is ignored and
    // the given handles are left with the caller.
    if (set < 0 || set > 1) return;
    const HBITMAP given[kPictures] = {p0, p1, p2, p3, p4, p5};
    for (int32_t i = 0; i < kPictures; ++i) {
        // Handing in the handle a slot already holds keeps it instead of deleting it. A null
        // handle deletes the old picture and leaves the slot empty.
        if (pictures_[set][i] != nullptr && pictures_[set][i] != given[i]) DeleteObject(pictures_[set][i]);
        pictures_[set][i] = given[i];
    }
}

void CToolBarControl::SetState(int32_t state) {
    actionState_ = state;
    if (hwnd != nullptr) Invalidate(hwnd);
}

void CToolBarControl::ClearPressed() {
    for (bool& mark : pressed_) mark = false;
}

LRESULT CToolBarControl::OnPaint(HDC dc, PAINTSTRUCT* paint) {
    const bool highResolution = HighResolution();
    CMemoryDC memory(dc, width, height);
    if (memory.dc == nullptr) return 0;
    // The strip comes from the shared cache and is not deleted here.
    HBITMAP strip = GetBitmapCache().GetBitmap(highResolution ? kHighResolutionStrip : kStrip, 1);
    DrawBarBackground(memory.dc, width, height, strip, fill_);
    SetBkMode(memory.dc, TRANSPARENT);
    // The font that the memory DC had is saved so it can be put back before the DC is released,
    // whatever fonts the parts select.
    HGDIOBJ previousFont = GetCurrentObject(memory.dc, OBJ_FONT);
    // Cleared on every paint, so the rectangle of an action state that is no longer shown cannot
    // be hit.
    for (RECT& rect : rects_) rect = RECT{0, 0, 0, 0};
    PaintTabs(memory.dc, highResolution);
    PaintMenu(memory.dc);
    PaintAction(memory.dc, highResolution);
    SelectObject(memory.dc, previousFont);
    BitBlt(dc, 0, 0, width, height, memory.dc, 0, 0, SRCCOPY);
    return 0;
}

void CToolBarControl::PaintTabs(HDC dc, bool highResolution) {
    RECT running{0, 0, 0, 0};
    for (int32_t tab = 0; tab < 2; ++tab) {
        const bool selected = tab == selectedTab;
        HFONT font = fonts_.Get(selected ? 1 : 0);
        if (font != nullptr) SelectObject(dc, font);
        const std::wstring label = GetStringTable().GetString(L"toolbar" + std::to_wstring(tab + 1));
        if (highResolution) {
            // Not measured: the right edge only moves on, so the search tab
            // (80 to 120 px) is narrower than the archive tab (0 to 60 px).
            running.right += BarPxX(60);
        } else {
            // On a normal screen a tab is its label's width plus 4 px. For example, a 50 px
            // archive label gives the rectangle 0 to 54, and the search tab then starts 20 px
            // later, at 74.
            running.right = running.left + BarTextWidth(dc, label) + BarPxX(4);
        }
        RECT& rect = rects_[tab];
        // The bottom 3 px of the bar are left out of the tab rectangles.
        rect = RECT{running.left, 0, running.right, height - BarPxY(3)};
        if (tab == 0) running.left = running.right + BarPxX(20);
        const int32_t tabWidth = rect.right - rect.left;
        const int32_t tabHeight = rect.bottom - rect.top;
        if (selected) {
            // On a high-resolution screen the plate reaches 8 px past the tab's rectangle. The two
            // points mark the plate's bottom row.
            const int32_t plateWidth = tabWidth + (highResolution ? 8 : 0);
            DrawPlate(dc, rect.left, rect.top, plateWidth, tabHeight, plate_,
                      {POINT{0, tabHeight - 1}, POINT{plateWidth - 1, tabHeight - 1}});
        }
        SetTextColor(dc, fonts_.TextColour(selected));
        if (tab == 0) {
            DrawBarText(dc, label, rect, DT_CENTER | DT_VCENTER);
            continue;
        }
        HBITMAP icon = pictures_[selected ? 1 : 0][kSearchPicture];
        const SIZE size = PictureSize(icon);
        // On a high-resolution screen the unselected magnifier sits 4 px lower than its centred
        // position.
        const int32_t lower = !selected && highResolution ? 4 : 0;
        DrawTransparent(dc, rect.left + (tabWidth - size.cx) / 2, rect.top + (tabHeight - size.cy) / 2 + lower,
                        icon, kTransparentKey);
    }
}

void CToolBarControl::PaintMenu(HDC dc) {
    // The menu text always uses the selected font, whenever that font exists.
    if (fonts_.Get(1) != nullptr) SelectObject(dc, fonts_.Get(1));
    SetTextColor(dc, pressed_[PRESSED_MENU] ? kMenuPressedColour : kMenuColour);
    const std::wstring label = GetStringTable().GetString(L"toolbar3");
    RECT& rect = rects_[kMenuRect];
    // The menu rectangle is right-aligned: it runs from 5 px plus the text width left of the right
    // edge out to the edge, over the full height.
    rect = RECT{width - BarPxX(5) - BarTextWidth(dc, label), 0, width, height};
    DrawBarText(dc, label, rect, DT_CENTER | DT_VCENTER);
}

void CToolBarControl::PaintAction(HDC dc, bool highResolution) {
    // States outside 2 to 6, kNoAction among them, draw no button, and none of rects_[2..6] is set
    // during that paint.
    if (actionState_ < 2 || actionState_ > 6) return;
    // Picture index = state - 2. For example, state 4 uses picture 2, taken from set 1 while the
    // action is pressed.
    HBITMAP picture = pictures_[pressed_[PRESSED_ACTION] ? 1 : 0][actionState_ - 2];
    if (picture == nullptr) return;
    const SIZE size = PictureSize(picture);
    // The space between the search tab and the menu text depends on rects_[1] and
    // rects_[kMenuRect], which this paint has already filled.
    const int32_t left = rects_[1].right;
    const int32_t right = rects_[kMenuRect].left;
    const int32_t x = left + (right - left - size.cx) / 2;
    int32_t y = (height - size.cy) / 2;
    // On a high-resolution screen the pictures of states 5 and 6 are raised by 4 px.
    if (highResolution && actionState_ >= 5) y -= 4;
    DrawTransparent(dc, x, y, picture, kTransparentKey);
    // The hit rectangle is stored at the index of the state itself, so OnLButtonUp finds it at
    // rects_[actionState_].
    rects_[actionState_] = RECT{x, 0, x + size.cx, height};
}

LRESULT CToolBarControl::OnLButtonDown(int32_t x, int32_t y) {
    const POINT pen{x, y};
    ClearPressed();
    // The menu is tested first, then the two tabs. Any other point, even one outside the action
    // picture, marks the action as pressed.
    if (PtInRect(&rects_[kMenuRect], pen)) {
        pressed_[PRESSED_MENU] = true;
    } else if (PtInRect(&rects_[0], pen)) {
        pressed_[PRESSED_TAB0] = true;
    } else if (PtInRect(&rects_[1], pen)) {
        pressed_[PRESSED_TAB1] = true;
    } else {
        pressed_[PRESSED_ACTION] = true;
    }
    if (hwnd != nullptr) Invalidate(hwnd);
    return 0;
}

LRESULT CToolBarControl::OnLButtonUp(int32_t x, int32_t y) {
    const POINT pen{x, y};
    // The marks are cleared before the repaint at the end, so the normal look returns at every pen
    // up.
    ClearPressed();
    // Activity is reported for every pen up, even one that hits nothing.
    PostMessageW(parent, WM_USER_ACTIVITY, 0, 0);
    for (int32_t tab = 0; tab < 2; ++tab) {
        // For a tab, the command sent in lParam is the tab index 0 or 1.
        if (PtInRect(&rects_[tab], pen)) PostMessageW(parent, notifyMessage_, WPARAM(controlId), tab);
    }
    // The action is tested before the menu, and at most one of the two is posted.
    if (actionState_ != kNoAction && actionState_ >= 2 && actionState_ <= 6 &&
        PtInRect(&rects_[actionState_], pen)) {
        PostMessageW(parent, notifyMessage_, WPARAM(controlId), actionState_);
    } else if (PtInRect(&rects_[kMenuRect], pen)) {
        PostMessageW(parent, notifyMessage_, WPARAM(controlId), CB_MENU);
    }
    if (hwnd != nullptr) Invalidate(hwnd);
    return 0;
}
