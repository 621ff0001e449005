// The loading view headless: the first tap and the painted emblem.
#include "ui/LoadingView.h"

#include "DrawingTestSupport.h"
#include "ui/BitmapCache.h"

#include <gtest/gtest.h>

namespace {

// Tests a loading view headless on a normal and a double-resolution screen: the first tap posts
// one WM_COMMAND carrying the control id and the view's window to the parent, and later taps post
// nothing. The painted view must show the cached emblem 5 px above centre, darker text below it
// and a background strip at the bottom. The fixture gives each test the language texts, the screen
// and a recording parent.
const uint32_t kBackground = 0xDFDFDF;

class LoadingViewTest : public testing::TestWithParam<bool> {
protected:
    bool HighResolution() const { return GetParam(); }
    BarLanguageTexts texts_{L"<loading>Загрузка…</loading>"};
    BarScreen screen_{GetParam()};
    RecordingParent parent_;
};

TEST_P(LoadingViewTest, OnlyTheFirstTapStartsTheLoad) {
    CLoadingView view;
    view.Create(L"splash", parent_.Get(), GetModuleHandleW(nullptr), 315, WS_CHILD);
    view.OnLButtonUp(10, 10);
    // A second tap before Take must not add a second message.
    view.OnLButtonUp(10, 10);
    const auto posted = parent_.Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, UINT(WM_COMMAND));
    EXPECT_EQ(posted[0].wParam, 315u);
    EXPECT_EQ(posted[0].lParam, reinterpret_cast<LPARAM>(view.GetHwnd()));
    view.OnLButtonUp(10, 10);
    EXPECT_TRUE(parent_.Take().empty());
}

TEST_P(LoadingViewTest, EmblemAboveTheMiddleAndTheTextBelow) {
    // 1 on the normal screen, 2 on the high-resolution one, so the view is 240x290 or 480x580.
    const int32_t px = HighResolution() ? 2 : 1;
    CLoadingView view;
    view.Create(L"splash", parent_.Get(), GetModuleHandleW(nullptr), 315, WS_CHILD);
    view.Move(0, 0, 240 * px, 290 * px);
    const BitmapPixels p = PaintToPixels(view);
    // The returned handle is deleted here once its pixels are read.
    HBITMAP own = GetBitmapCache().GetBitmap(119, 0);
    const BitmapPixels emblem = ReadPixels(own);
    DeleteObject(own);
    ASSERT_EQ(emblem.width, 240 * px);
    // For px 1 and an emblem 100 high: (290 - 100) / 2 - 5 = 90.
    const int32_t top = (p.height - emblem.height) / 2 - 5 * px;
    // Every seventh pixel in each direction must match the emblem exactly.
    for (int32_t y = 0; y < emblem.height; y += 7) {
        for (int32_t x = 0; x < emblem.width; x += 7) {
            ASSERT_EQ(p.At(x, top + y), emblem.At(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(p.At(0, 0), kBackground);
    // The text sits at the bottom, 5 px(y) up, clear of the emblem.
    size_t text = 0;
    for (int32_t y = top + emblem.height; y < p.height; ++y) {
        // Pixels whose low byte is under 0x60 count as text; more than 20 means it was drawn.
        for (int32_t x = 0; x < p.width; ++x) text += (p.At(x, y) & 0xFF) < 0x60;
    }
    EXPECT_GT(text, 20u);
    for (int32_t y = p.height - 5 * px; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) ASSERT_EQ(p.At(x, y), kBackground) << x << "," << y;
    }
    if (HighResolution()) {
        EXPECT_TRUE(SaveDrawnPng(p, L"loadingview-480"));
    }
}

// Each test runs twice, with GetParam false and true.
INSTANTIATE_TEST_SUITE_P(Screens, LoadingViewTest, testing::Bool());

}  // namespace
