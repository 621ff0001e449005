/*
 * Draws a bar of tabs named by string-table keys. AddTab appends keys, Layout turns them into
 * rectangles from left to right, OnPaint draws each tab in its rectangle with a plate behind the
 * selected one, and OnLButtonDown maps a press to the tab under it. Painting and hit tests use
 * only the stored rectangles, so Layout must run after the keys, fonts and height are set. On
 * high-resolution screens each tab has a fixed width and an icon above its text.
 */
#include "ui/TabBar.h"

#include "core/Messages.h"
#include "core/Options.h"
#include "core/StringTable.h"
#include "ui/BarPainting.h"
#include "ui/BitmapCache.h"
#include "ui/MemoryDC.h"

namespace {

const int32_t kFirstIcon = 210;
const int32_t kFirstSelectedIcon = 310;

bool HighResolution() { return GetOptions().highResolution.load() != 0; }

// The selected plate's transparent pixels. Normal screens: the two top
// corner pixels. High resolution: the first and last columns but their
// bottom pixels, and three more pixels at each top corner.
std::vector<POINT> PlateHoles(int32_t width, int32_t height, bool highResolution) {
    // For a 10 by 4 high-resolution plate the holes are columns 0 and 9 at y 0 to 2, then (1,0),
    // (1,1), (2,0), (8,0), (8,1) and (7,0).
    std::vector<POINT> holes;
    if (!highResolution) {
        holes.push_back({0, 0});
        holes.push_back({width - 1, 0});
        return holes;
    }
    for (int32_t y = 0; y + 1 < height; ++y) {
        holes.push_back({0, y});
        holes.push_back({width - 1, y});
    }
    const POINT corners[] = {{1, 0}, {1, 1}, {2, 0}, {width - 2, 0}, {width - 2, 1}, {width - 3, 0}};
    holes.insert(holes.end(), std::begin(corners), std::end(corners));
    return holes;
}

}  // namespace

void CTabBar::SetColors(COLORREF fill, COLORREF plate) {
    fill_ = fill;
    plate_ = plate;
}


void CTabBar::AddTab(const wchar_t* languageKey) {
    keys_.emplace_back(languageKey);
}

void CTabBar::Layout() {
    rects_.clear();
    const bool highResolution = HighResolution();
    // On normal screens the labels are measured with the selected tab's font on a screen DC;
    // high-resolution tabs are not measured.
    HDC screen = highResolution ? nullptr : GetDC(nullptr);
    HFONT font = fonts_.Get(1);
    HGDIOBJ previous = screen != nullptr && font != nullptr ? SelectObject(screen, font) : nullptr;
    int32_t x = 0;
    for (const std::wstring& key : keys_) {
        int32_t tabWidth = BarPxX(48);
        if (!highResolution) {
            const int32_t text = screen != nullptr ? BarTextWidth(screen, GetStringTable().GetString(key)) : 0;
            // A tab is its label's width plus BarPxX(7); without a screen DC it gets only the
            // padding.
            tabWidth = text + BarPxX(7);
        }
        rects_.push_back(RECT{x, 0, x + tabWidth, height});
        x += tabWidth;
    }
    if (previous != nullptr) SelectObject(screen, previous);
    if (screen != nullptr) ReleaseDC(nullptr, screen);
}

LRESULT CTabBar::OnPaint(HDC dc, PAINTSTRUCT* paint) {
    const bool highResolution = HighResolution();
    DrawBarBackground(dc, width, height, background, fill_);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ previousFont = nullptr;
    for (size_t i = 0; i < keys_.size(); ++i) {
        // A key with no rectangle yet, as before Layout, is drawn at an empty rectangle.
        RECT rect = i < rects_.size() ? rects_[i] : RECT{0, 0, 0, 0};
        rect.top += highResolution ? 2 : 3;
        const bool selected = int32_t(i) == selectedTab;
        HFONT font = fonts_.Get(selected ? 1 : 0);
        if (font != nullptr) {
            HGDIOBJ replaced = SelectObject(dc, font);
            // Only the first replaced font is kept, and it is restored after the loop.
            if (previousFont == nullptr) previousFont = replaced;
        }
        if (selected) {
            const bool last = i + 1 == keys_.size();
            const int32_t plateWidth =
                (rect.right - rect.left) + (highResolution ? 2 : (last ? BarPxX(3) : 0));
            const int32_t plateHeight = rect.bottom - rect.top;
            DrawPlate(dc, rect.left, rect.top, plateWidth, plateHeight, plate_,
                      PlateHoles(plateWidth, plateHeight, highResolution));
        }
        SetTextColor(dc, fonts_.TextColour(selected));
        const std::wstring label = GetStringTable().GetString(keys_[i]);
        if (!highResolution) {
            DrawBarText(dc, label, rect, DT_CENTER | DT_VCENTER);
            continue;
        }
        RECT textRect = rect;
        textRect.bottom -= 3;
        DrawBarText(dc, label, textRect, DT_CENTER | DT_BOTTOM);
        // Icon ids count on from the first normal or selected id: the third tab, when selected,
        // uses kFirstSelectedIcon + 2.
        const int32_t id = int32_t(i) + (selected ? kFirstSelectedIcon : kFirstIcon);
        const int32_t iconX = rect.left + (rect.right - rect.left) / 2 - BarPxX(9);
        DrawTransparent(dc, iconX, 3, GetBitmapCache().GetBitmap(id, 1), kTransparentKey);
    }
    if (previousFont != nullptr) SelectObject(dc, previousFont);
    return 0;
}

LRESULT CTabBar::OnLButtonDown(int32_t x, int32_t y) {
    const POINT pen{x, y};
    for (size_t i = 0; i < rects_.size(); ++i) {
        if (PtInRect(&rects_[i], pen)) {
            // The tab's index goes in lParam, and only the first rectangle that holds the point
            // counts.
            PostMessageW(parent, notifyMessage_, WPARAM(controlId), LPARAM(i));
            break;
        }
    }
    // Every press reports activity, even one that falls outside all the tabs.
    SendMessageW(parent, WM_USER_ACTIVITY, 0, 0);
    return 0;
}
