// The section tab bar drawn headless at 240 px / 96 dpi and, with the
// high-resolution pictures, at 480 px / 192 dpi; taps through a recording
// parent.
#include "ui/TabBar.h"

#include "DrawingTestSupport.h"
#include "core/Messages.h"
#include "core/StringTable.h"
#include "ui/BarPainting.h"
#include "ui/BitmapCache.h"
#include "ui/MainPageBars.h"

#include <gtest/gtest.h>

namespace {

// Colours the bare gradient is expected to show: kTop on the bar's first row, and kFill on its
// last row and at mid-height, where the gradient has already reached its fill.
const COLORREF kTop = 0x727272;
const COLORREF kFill = 0x282828;
// kPlate is the selected tab's plate. kMagenta is the pictures' transparent key: icon pixels of
// that colour are skipped and must never appear in the painted bar.
const uint32_t kPlate = 0x000000;
const uint32_t kMagenta = 0xFF00FF;

// The main page's set-up of the bar, on a screen of the test's size.
void Configure(CTabBar& bar, HWND parent, bool highResolution, bool withBackground, int32_t width = 0) {
    // The id 302 is what the bar returns as the wParam of WM_TAB_SELECTED (checked in
    // TapPostsTheTabAndLeavesTheSelection).
    SetUpTabBar(bar, parent, 302, highResolution);
    if (!withBackground) bar.background = nullptr;  // the cache keeps it
    // A width of 0 means the whole screen: 240 px, or 480 px with high resolution; the height is
    // 25 or 69.
    if (width == 0) width = highResolution ? 480 : 240;
    bar.Move(0, 0, width, highResolution ? 69 : 25);
    // Layout runs after Move because the tab rectangles are computed for the size just set, and
    // every test reads TabRects straight after Configure.
    bar.Layout();
}

// The parameter is the high-resolution switch. parent_ records what the bar sends, and Take()
// hands those messages to the test.
class TabBarTest : public testing::TestWithParam<bool> {
protected:
    bool HighResolution() const { return GetParam(); }
    BarLanguageTexts texts_;
    BarScreen screen_{GetParam()};
    RecordingParent parent_;
};

// A fixed normal-screen fixture, for checks that only hold at 240 px.
class NormalTabBarTest : public testing::Test {
protected:
    BarLanguageTexts texts_;
    BarScreen screen_{false};
    RecordingParent parent_;
};

// A fixed high-resolution fixture, for checks that only hold at 480 px.
class HighResolutionTabBarTest : public testing::Test {
protected:
    BarLanguageTexts texts_;
    BarScreen screen_{true};
    RecordingParent parent_;
};

// A normal screen's tab is as wide as its label in the bold 11-point font
// plus 7 px; the labels are not squeezed to the bar, so whether all five fit
// in 240 px is the font's affair, not the layout's.
TEST_P(TabBarTest, LayoutSetsTheFiveTabsSideBySideAtTheirLabelWidths) {
    CTabBar bar;
    Configure(bar, parent_.Get(), HighResolution(), true);
    const auto& rects = bar.TabRects();
    ASSERT_EQ(rects.size(), 5u);
    LOGFONTW bold = {};
    bold.lfHeight = -11;
    bold.lfWeight = FW_BOLD;
    // The charset matters: the labels are Cyrillic, so measuring them in another charset could
    // give other widths than the bar's own font.
    bold.lfCharSet = RUSSIAN_CHARSET;
    wcscpy(bold.lfFaceName, L"Tahoma");
    HFONT font = CreateFontIndirectW(&bold);
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    const wchar_t* keys[] = {L"news", L"rubrics", L"issues", L"themes", L"photo"};
    // x carries the previous tab's right edge, so the tabs must abut with no gap and the first
    // must start at 0.
    LONG x = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        EXPECT_EQ(r.left, x);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.bottom, bar.GetHeight());
        if (HighResolution()) {
            // At high resolution each tab is a fixed 96 px, so five tabs span 5 × 96 = 480, the
            // whole bar.
            EXPECT_EQ(r.right - r.left, 96);
        } else {
            const std::wstring label = GetStringTable().GetString(keys[i]);
            SIZE text = {};
            GetTextExtentPoint32W(screen, label.c_str(), static_cast<int>(label.size()), &text);
            // A non-empty label is required; an empty one would make the width check below
            // trivially 0 + 7.
            EXPECT_GT(text.cx, 0) << i;
            EXPECT_EQ(r.right - r.left, text.cx + 7) << i;
        }
        x = r.right;
    }
    // The old font goes back into the DC before the new one is deleted, because a font still
    // selected in a DC should not be deleted.
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
}

// The bars' labels are bold Cyrillic: the bold face must draw heavier
// strokes, not the regular strokes on wider advances (which reads as thin,
// letter-spaced text).
TEST(TabBarFontTest, BoldCyrillicHasHeavierStrokesThanRegular) {
    HDC dc = CreateCompatibleDC(nullptr);
    ABC ink[2] = {};
    for (int i = 0; i < 2; ++i) {
        LOGFONTW face = {};
        face.lfHeight = -32;
        face.lfWeight = i == 0 ? FW_NORMAL : FW_BOLD;
        face.lfCharSet = RUSSIAN_CHARSET;
        wcscpy(face.lfFaceName, L"Tahoma");
        HFONT font = CreateFontIndirectW(&face);
        HGDIOBJ previous = SelectObject(dc, font);
        // abcB is the glyph's inked width, without its side bearings. A heavier bold stroke widens
        // it, while extra spacing alone would only change abcA and abcC.
        ASSERT_TRUE(GetCharABCWidthsW(dc, 0x043E, 0x043E, &ink[i]));  // "о"
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    DeleteDC(dc);
    EXPECT_GT(ink[1].abcB, ink[0].abcB);
}

TEST_P(TabBarTest, GradientWithoutBackground) {
    CTabBar bar;
    Configure(bar, parent_.Get(), HighResolution(), false);
    const BitmapPixels pixels = PaintToPixels(bar);
    const int32_t w = bar.GetWidth(), h = bar.GetHeight();
    // Left and right of the labels and icons.
    for (int32_t x : {0, w - 1}) {
        EXPECT_EQ(pixels.At(x, 0), kTop) << x;
        EXPECT_EQ(pixels.At(x, h - 1), kFill) << x;
        EXPECT_EQ(pixels.At(x, h / 2), kFill) << x;
    }
    // Darker toward the middle.
    EXPECT_LT(pixels.At(w - 1, h / 2 - 1) & 0xFF, 0x48u);
    EXPECT_GT(pixels.At(w - 1, h / 2 - 1) & 0xFF, 0x3Cu);
}

TEST_P(TabBarTest, SelectedPlateWithItsCornersCut) {
    CTabBar bar;
    Configure(bar, parent_.Get(), HighResolution(), true);
    // The unselected paint serves as the reference. A "hole" pixel equals it, meaning the plate
    // was not drawn there.
    const BitmapPixels plain = PaintToPixels(bar);
    bar.selectedTab = 1;
    const BitmapPixels lit = PaintToPixels(bar);
    const RECT r = bar.TabRects()[1];
    const int32_t h = bar.GetHeight();
    const auto Hole = [&](LONG x, LONG y) { EXPECT_EQ(lit.At(x, y), plain.At(x, y)) << x << "," << y; };
    const auto Plate = [&](LONG x, LONG y) { EXPECT_EQ(lit.At(x, y), kPlate) << x << "," << y; };
    // On a normal screen the plate starts on row 3 with a one-pixel cut at each top corner, and it
    // runs down to the bottom row.
    if (!HighResolution()) {
        Hole(r.left, 3);
        Hole(r.right - 1, 3);
        Hole(r.left, 2);
        Plate(r.left + 1, 3);
        Plate(r.left, 4);
        Plate(r.right - 2, 3);
        Plate(r.left, h - 1);
        Plate(r.right - 1, h - 1);
        // r.right is already the next tab's first column.
        Hole(r.right, 4);  // only the last tab's plate is wider
    } else {
        // At high resolution the cut is a staircase: 3 px on row 2, 2 px on row 3 and 1 px on row
        // 4. The outer columns stay holes down to h - 2, and the plate touches them only on the
        // bottom row.
        const LONG last = r.right + 1;  // the plate is 2 pixels wider
        Hole(r.left, 2);
        Hole(r.left, h - 2);
        Plate(r.left, h - 1);
        Hole(last, 2);
        Hole(last, h - 2);
        Plate(last, h - 1);
        Hole(r.left + 1, 2);
        Hole(r.left + 1, 3);
        Hole(r.left + 2, 2);
        Plate(r.left + 3, 2);
        Plate(r.left + 2, 3);
        Plate(r.left + 1, 4);
        Hole(last - 1, 2);
        Hole(last - 1, 3);
        Hole(last - 2, 2);
        Plate(last - 3, 2);
        Plate(last - 2, 3);
        Hole(r.left, 1);
    }
}

TEST_F(NormalTabBarTest, LastTabPlateReachesFurther) {
    CTabBar bar;
    // At a width of 300 there is room to the right of the last tab. The ASSERT_LT below keeps
    // every pixel examined inside the bar.
    Configure(bar, parent_.Get(), false, true, 300);  // room right of the last tab
    bar.selectedTab = 4;
    const BitmapPixels lit = PaintToPixels(bar);
    const RECT r = bar.TabRects()[4];
    ASSERT_LT(r.right + 3, bar.GetWidth());
    // The last tab's plate reaches 2 px past r.right: r.right + 1 from row 4, and r.right + 2 on
    // the bottom row. Column r.right + 3 stays outside it.
    EXPECT_EQ(lit.At(r.right + 1, 4), kPlate);
    EXPECT_EQ(lit.At(r.right + 2, bar.GetHeight() - 1), kPlate);
    EXPECT_NE(lit.At(r.right + 2, 3), kPlate);  // its top-right corner
    EXPECT_NE(lit.At(r.right + 3, 4), kPlate);
}

TEST_F(HighResolutionTabBarTest, IconsAboveTheLabels) {
    CTabBar bar;
    Configure(bar, parent_.Get(), true, true);
    bar.selectedTab = 2;
    const BitmapPixels pixels = PaintToPixels(bar);
    for (int32_t i = 0; i < 5; ++i) {
        const RECT r = bar.TabRects()[i];
        // The selected tab's icon has id 310 + i, and the others have 210 + i. With tab 2 selected
        // this gives 210, 211, 312, 213 and 214.
        const BitmapPixels icon = ReadPixels(GetBitmapCache().GetBitmap((i == 2 ? 310 : 210) + i, 1));
        ASSERT_EQ(icon.width, 36);
        // Each 36 px icon is centred on its tab: on a 96 px tab starting at 0, left = 0 + 48 - 18
        // = 30. Icons are drawn from row 3.
        const int32_t left = r.left + (r.right - r.left) / 2 - 18;
        size_t drawn = 0;
        for (int32_t y = 0; y < icon.height; ++y) {
            for (int32_t x = 0; x < icon.width; ++x) {
                if (icon.At(x, y) == kMagenta) {
                    EXPECT_NE(pixels.At(left + x, 3 + y), kMagenta);
                    continue;
                }
                ++drawn;
                ASSERT_EQ(pixels.At(left + x, 3 + y), icon.At(x, y)) << "tab " << i << " at " << x << "," << y;
            }
        }
        // More than 100 non-key pixels are required, so an icon that is mostly key colour cannot
        // pass vacuously.
        EXPECT_GT(drawn, 100u);
    }
}

TEST_P(TabBarTest, SavesTheDrawnBar) {
    CTabBar bar;
    Configure(bar, parent_.Get(), HighResolution(), true);
    bar.selectedTab = 0;
    const BitmapPixels pixels = PaintToPixels(bar);
    EXPECT_TRUE(SaveDrawnPng(pixels, HighResolution() ? L"tabbar-480" : L"tabbar-240"));
    // The labels are drawn: light text pixels under every unselected tab.
    for (int32_t i = 1; i < 5; ++i) {
        const RECT r = bar.TabRects()[i];
        size_t light = 0;
        for (LONG y = r.top + 3; y < r.bottom; ++y) {
            for (LONG x = r.left; x < r.right; ++x) {
                if ((pixels.At(x, y) & 0xFF) > 0xA0) ++light;
            }
        }
        EXPECT_GT(light, 10u) << "tab " << i;
    }
}

TEST_P(TabBarTest, TapOutsideTheTabsSendsOnlyActivity) {
    CTabBar bar;
    Configure(bar, parent_.Get(), HighResolution(), true);
    // At high resolution the tabs end at 480, so this x lies past the bar's width. In both cases
    // the bar reports activity and no tab.
    bar.OnLButtonDown(bar.TabRects().back().right + 1, 5);
    const auto messages = parent_.Take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_USER_ACTIVITY);
}

TEST_P(TabBarTest, TapPostsTheTabAndLeavesTheSelection) {
    CTabBar bar;
    Configure(bar, parent_.Get(), HighResolution(), true);
    bar.selectedTab = 0;
    const RECT r = bar.TabRects()[3];
    bar.OnLButtonDown((r.left + r.right) / 2, bar.GetHeight() / 2);
    const auto messages = parent_.Take();
    ASSERT_EQ(messages.size(), 2u);
    // Activity is always sent first, then WM_TAB_SELECTED carrying the bar's id (302) and the
    // tab's index.
    EXPECT_EQ(messages[0].message, WM_USER_ACTIVITY);
    EXPECT_EQ(messages[1].message, WM_TAB_SELECTED);
    EXPECT_EQ(messages[1].wParam, 302u);
    EXPECT_EQ(messages[1].lParam, 3);
    // The owner switches sections and writes the selection; a tap while
    // its input is locked must leave no wrong tab lit.
    EXPECT_EQ(bar.selectedTab, 0);
}

TEST_P(TabBarTest, FontIndexTwoChangesNothing) {
    CTabBar bar;
    Configure(bar, parent_.Get(), HighResolution(), true);
    HFONT normal = bar.Font(0), selected = bar.Font(1);
    // Index 2 is not one of the bar's font slots, so fonts 0 and 1 must keep their handles.
    bar.SetFont(2, L"Arial", 30, 0, 0);
    EXPECT_EQ(bar.Font(0), normal);
    EXPECT_EQ(bar.Font(1), selected);
    LOGFONTW description{};
    ASSERT_NE(GetObjectW(selected, sizeof(description), &description), 0);
    // The selected font is -20 at 192 dpi, not twice the normal -11.
    EXPECT_EQ(description.lfHeight, HighResolution() ? -20 : -11);
    EXPECT_EQ(description.lfWeight, FW_BOLD);
    EXPECT_EQ(description.lfCharSet, RUSSIAN_CHARSET);
}

INSTANTIATE_TEST_SUITE_P(Screens, TabBarTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // The generated names end in /Normal and /HighResolution.
                             return info.param ? "HighResolution" : "Normal";
                         });

}  // namespace
