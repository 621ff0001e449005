// The command bar drawn headless at 240 px / 96 dpi and, with the
// high-resolution pictures, at 480 px / 192 dpi; pen events through a
// recording parent.
#include "ui/ToolBarControl.h"

#include "DrawingTestSupport.h"
#include "core/Messages.h"
#include "ui/BitmapCache.h"
#include "ui/MainPageBars.h"

#include <gtest/gtest.h>

namespace {

// kPlate is the selected tab's plate. kMagenta is the key colour skipped when comparing pictures.
const uint32_t kMagenta = 0xFF00FF;
const uint32_t kPlate = 0x000000;
// Pictures for action states 2 to 6 are looked up at state - 2, so state 5 uses 124. The last
// entry, 321, is the magnifier drawn in the search tab.
const int32_t kSet0[6] = {120, 121, 122, 124, 125, 321};

// The main page's set-up of the bar, on a screen of the test's size.
void Configure(CToolBarControl& bar, HWND parent, bool highResolution) {
    // 308 comes back as the wParam of WM_COMMAND_BAR. Unlike the tab bar there is no Layout call:
    // the hit rectangles exist only once the bar has painted, and a tap before that sends no
    // command.
    SetUpCommandBar(bar, parent, 308, highResolution);
    bar.Move(0, 0, highResolution ? 480 : 240, highResolution ? 50 : 25);
}

// A fresh copy of the picture's pixels (the bar's own are its to keep).
BitmapPixels PicturePixels(int32_t id) {
    // The cache's copy is read and then deleted here, so comparisons never touch the bitmaps the
    // bar holds.
    HBITMAP copy = GetBitmapCache().GetBitmap(id, 0);
    BitmapPixels pixels = ReadPixels(copy);
    DeleteObject(copy);
    return pixels;
}

// Every drawn pixel of the picture is at (left, top) of the bar.
void ExpectPictureAt(const BitmapPixels& bar, const BitmapPixels& picture, int32_t left, int32_t top) {
    // A picture that failed to load has no width, and the loop below would then pass without
    // checking anything.
    ASSERT_GT(picture.width, 0);
    size_t drawn = 0;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            if (picture.At(x, y) == kMagenta) continue;
            ++drawn;
            ASSERT_EQ(bar.At(left + x, top + y), picture.At(x, y)) << "at " << x << "," << y;
        }
    }
    // At least 21 non-key pixels are required, so a nearly empty picture cannot pass.
    EXPECT_GT(drawn, 20u);
}

class ToolBarControlTest : public testing::TestWithParam<bool> {
protected:
    bool HighResolution() const { return GetParam(); }
    // Px doubles distances for the 192 dpi screen: Px(20) is 40 and Px(3) is 6.
    int32_t Px(int32_t n) const { return HighResolution() ? 2 * n : n; }
    BarLanguageTexts texts_;
    BarScreen screen_{GetParam()};
    RecordingParent parent_;
};

TEST_P(ToolBarControlTest, GradientWithoutBackground) {
    // The cache points at a path with no module. Between the search tab and the menu, the test
    // then expects only the bare gradient.
    GetBitmapCache().SetModule(L"C:\\nowhere\\norres.dll");
    CToolBarControl bar;
    Configure(bar, parent_.Get(), HighResolution());
    bar.SetState(CToolBarControl::kNoAction);
    const BitmapPixels pixels = PaintToPixels(bar);
    // The column midway between the search tab and the menu, where the kNoAction state draws no
    // picture.
    const int32_t x = (bar.HitRect(1).right + bar.HitRect(CToolBarControl::kMenuRect).left) / 2;
    EXPECT_EQ(pixels.At(x, 0), 0x727272u);
    EXPECT_EQ(pixels.At(x, bar.GetHeight() - 1), 0x282828u);
    EXPECT_EQ(pixels.At(x, bar.GetHeight() / 2), 0x282828u);
}

TEST_P(ToolBarControlTest, TabRectangles) {
    CToolBarControl bar;
    Configure(bar, parent_.Get(), HighResolution());
    PaintToPixels(bar);
    const RECT archive = bar.HitRect(0), search = bar.HitRect(1);
    EXPECT_EQ(archive.left, 0);
    // The tabs stop Px(3) above the bar's bottom: at row 22 of 25, or row 44 of 50.
    EXPECT_EQ(archive.bottom, bar.GetHeight() - Px(3));
    EXPECT_EQ(search.left, archive.right + Px(20));
    if (HighResolution()) {
        // At high resolution: archive spans 0 to 120, then a 40 px gap, then search spans 160 to
        // 240.
        EXPECT_EQ(archive.right, 120);
        EXPECT_EQ(search.left, 160);
        EXPECT_EQ(search.right, 240);
    } else {
        EXPECT_GT(archive.right, 30);  // the label's width + 4
    }
    const RECT menu = bar.HitRect(CToolBarControl::kMenuRect);
    // The menu's hit area runs to the bar's right edge and lies wholly right of the search tab.
    EXPECT_EQ(menu.right, bar.GetWidth());
    EXPECT_GT(menu.left, search.right);
}

TEST_P(ToolBarControlTest, SelectedPlateWithBottomCornersCut) {
    CToolBarControl bar;
    Configure(bar, parent_.Get(), HighResolution());
    const BitmapPixels plain = PaintToPixels(bar);
    bar.selectedTab = 0;
    const BitmapPixels lit = PaintToPixels(bar);
    const RECT r = bar.HitRect(0);
    const LONG bottom = r.bottom - 1;
    // At high resolution the plate reaches 8 px past the tab's hit rectangle.
    const LONG last = r.right - 1 + (HighResolution() ? 8 : 0);
    // Only the bottom row's outer pixels are cut. The top corners are plate, and the row below the
    // tab is left as it was.
    EXPECT_EQ(lit.At(0, bottom), plain.At(0, bottom));
    EXPECT_EQ(lit.At(last, bottom), plain.At(last, bottom));
    EXPECT_EQ(lit.At(1, bottom), kPlate);
    EXPECT_EQ(lit.At(last - 1, bottom), kPlate);
    EXPECT_EQ(lit.At(0, 0), kPlate);
    EXPECT_EQ(lit.At(last, 0), kPlate);
    EXPECT_EQ(lit.At(0, bottom + 1), plain.At(0, bottom + 1));
}

TEST_P(ToolBarControlTest, ActionPictureCentredAndMagnifierInItsTab) {
    for (int32_t state : {2, 3, 4, 5, 6}) {
        SCOPED_TRACE(state);
        CToolBarControl bar;
        Configure(bar, parent_.Get(), HighResolution());
        bar.SetState(state);
        const BitmapPixels pixels = PaintToPixels(bar);
        const BitmapPixels picture = PicturePixels(kSet0[state - 2]);
        const RECT search = bar.HitRect(1);
        const RECT menu = bar.HitRect(CToolBarControl::kMenuRect);
        // The action picture is centred in the gap between search and menu, rounding down. A 40 px
        // picture in a 101 px gap starts 30 px after search.right.
        const int32_t left = search.right + (menu.left - search.right - picture.width) / 2;
        int32_t top = (bar.GetHeight() - picture.height) / 2;
        // At high resolution, states 5 and 6 draw their picture 4 px higher, and the magnifier
        // sits 4 px lower.
        if (HighResolution() && state >= 5) top -= 4;
        ExpectPictureAt(pixels, picture, left, top);
        const RECT hit = bar.HitRect(state);
        EXPECT_EQ(hit.left, left);
        EXPECT_EQ(hit.right, left + picture.width);
        // The state's hit rectangle matches the picture horizontally and runs to the bar's bottom.
        EXPECT_EQ(hit.bottom, bar.GetHeight());
        const BitmapPixels magnifier = PicturePixels(kSet0[5]);
        ExpectPictureAt(pixels, magnifier, search.left + (search.right - search.left - magnifier.width) / 2,
                        (search.bottom - magnifier.height) / 2 + (HighResolution() ? 4 : 0));
    }
}

TEST_P(ToolBarControlTest, NoActionPictureInStateMinusOne) {
    CToolBarControl bar;
    Configure(bar, parent_.Get(), HighResolution());
    bar.SetState(CToolBarControl::kNoAction);
    const BitmapPixels pixels = PaintToPixels(bar);
    const LONG from = bar.HitRect(1).right, to = bar.HitRect(CToolBarControl::kMenuRect).left;
    for (int32_t y = 0; y < bar.GetHeight(); ++y) {
        // With no action, every column of the gap must match the gap's first column row by row:
        // plain background only.
        for (LONG x = from; x < to; ++x) ASSERT_EQ(pixels.At(x, y), pixels.At(from, y)) << x << "," << y;
    }
}

TEST_P(ToolBarControlTest, SavesTheDrawnBar) {
    CToolBarControl bar;
    Configure(bar, parent_.Get(), HighResolution());
    bar.selectedTab = 0;
    bar.SetState(CB_UPDATE);
    const BitmapPixels archive = PaintToPixels(bar);
    EXPECT_TRUE(SaveDrawnPng(archive, HighResolution() ? L"cmdbar-480-archive" : L"cmdbar-240-archive"));
    bar.selectedTab = 1;
    bar.SetState(CB_KEYBOARD);
    // The pen goes down on the menu without coming up, so the next paint shows the menu pressed.
    bar.OnLButtonDown(bar.HitRect(CToolBarControl::kMenuRect).left + 2, 3);
    const BitmapPixels search = PaintToPixels(bar);
    EXPECT_TRUE(SaveDrawnPng(search, HighResolution() ? L"cmdbar-480-search" : L"cmdbar-240-search"));
    // The pressed menu text is drawn in its pressed colour.
    const RECT menu = bar.HitRect(CToolBarControl::kMenuRect);
    size_t pressedColour = 0;
    for (LONG y = menu.top; y < menu.bottom; ++y) {
        for (LONG x = menu.left; x < menu.right; ++x) {
            // Only pixels exactly in the pressed colour are counted; anti-aliased edges do not
            // count.
            if (search.At(x, y) == 0x92BFF6u) ++pressedColour;
        }
    }
    EXPECT_GT(pressedColour, 5u);
}

struct Tap {
    const char* what;
    int32_t state;
    bool paintFirst;
    // commands lists the lParams expected after the activity message. An empty list means only the
    // activity is sent.
    int32_t target;  // hit rectangle to tap in the middle of; -1 between tabs and menu
    std::vector<LPARAM> commands;
};

TEST_P(ToolBarControlTest, PenUpHits) {
    const Tap taps[] = {
        {"tab 0", CB_UPDATE, true, 0, {CB_ARCHIVE}},
        {"tab 1", CB_UPDATE, true, 1, {CB_SEARCH}},
        {"menu", CB_UPDATE, true, CToolBarControl::kMenuRect, {CB_MENU}},
        {"action in state 5", CB_DELETE, true, CB_DELETE, {CB_DELETE}},
        {"action in state 2", CB_UPDATE, true, CB_UPDATE, {CB_UPDATE}},
        {"between, without an action", CToolBarControl::kNoAction, true, -1, {}},
        {"before the first paint", CB_UPDATE, false, 0, {}},
    };
    for (const Tap& tap : taps) {
        SCOPED_TRACE(tap.what);
        CToolBarControl bar;
        Configure(bar, parent_.Get(), HighResolution());
        // SetState repaints a visible bar; the bar starts in CB_UPDATE.
        if (tap.paintFirst) bar.SetState(tap.state);
        RECT target{0, 0, 0, 0};
        if (tap.paintFirst) {
            PaintToPixels(bar);
            if (tap.target >= 0) {
                target = bar.HitRect(tap.target);
            } else {
                // For -1, the tap goes in the middle of the strip between the search tab and the
                // menu, over the bar's full height.
                target = RECT{bar.HitRect(1).right, 0, bar.HitRect(CToolBarControl::kMenuRect).left, bar.GetHeight()};
            }
        } else {
            // Unpainted, the bar has no hit rectangles yet, so a tap in its left quarter must give
            // no command.
            target = RECT{0, 0, bar.GetWidth() / 4, bar.GetHeight()};
        }
        const int32_t x = (target.left + target.right) / 2, y = (target.top + target.bottom) / 2;
        if (tap.paintFirst) {
            // The pen down repaints the bar (pressed marks).
            bar.OnLButtonDown(x, y);
            // Whatever the pen down sent is dropped, so only the pen up's messages are counted
            // below.
            parent_.Take();
        }
        bar.OnLButtonUp(x, y);
        const auto messages = parent_.Take();
        // Each pen up sends exactly one WM_USER_ACTIVITY first, followed by one WM_COMMAND_BAR per
        // expected command.
        ASSERT_EQ(messages.size(), 1 + tap.commands.size());
        EXPECT_EQ(messages[0].message, WM_USER_ACTIVITY);
        for (size_t i = 0; i < tap.commands.size(); ++i) {
            EXPECT_EQ(messages[1 + i].message, WM_COMMAND_BAR);
            EXPECT_EQ(messages[1 + i].wParam, 308u);
            EXPECT_EQ(messages[1 + i].lParam, tap.commands[i]);
        }
        EXPECT_EQ(bar.selectedTab, -1) << "a tap leaves the selection to the owner";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ToolBarControlTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "HighResolution" : "Normal";
                         });

}  // namespace
