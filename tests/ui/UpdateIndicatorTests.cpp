// The update indicator headless: the pass's messages sent to its window
// (one from a thread of its own, as the pass sends them), its spinner ticks,
// the cancel button and the Enter key, and the panel painted into memory.
#include "ui/UpdateIndicator.h"

#include "DialogDriver.h"
#include "DrawingTestSupport.h"
#include "core/Messages.h"
#include "service/AppEvents.h"
#include "ui/ControlDpi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

const wchar_t kTexts[] = L"<update_init>Подготовка обновления</update_init>"
                         L"<update_stop>Остановка…</update_stop>"
                         L"<update_in_progress>Обновление</update_in_progress>"
                         L"<update_cancel>Отмена</update_cancel>"
                         L"<update_rubrics>Рубрики: 50%</update_rubrics>";

const uint32_t kFilled = 0x006697;  // COLORREF 0x976600 read back as RGB
const uint32_t kWhite = 0xFFFFFF;

class UpdateIndicatorTest : public testing::TestWithParam<bool> {
protected:
    UpdateIndicatorTest() : screen_(GetParam()) {
        CreateAppEvents();
        indicator_.Create(L"waitWnd", parent_.Get(), GetModuleHandleW(nullptr), 311, WS_CHILD);
        indicator_.Layout(RECT{0, 0, 240 * Px(), 320 * Px()});
    }
    ~UpdateIndicatorTest() override {
        ReleaseCapture();
        CloseAppEvents();
    }
    int32_t Px() const { return GetParam() ? 2 : 1; }
    bool Cancelled() const { return IsEventSet(g_AppEvents[StopUpdateAllEvent]); }
    void Ticks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) SendMessageW(indicator_.GetHwnd(), WM_TIMER, IDT_SPINNER, 0);
    }
    std::vector<WPARAM> Locks() {
        std::vector<WPARAM> locks;
        for (const RecordedMessage& m : parent_.Take(false)) {
            if (m.message == WM_LOCK_INPUT) locks.push_back(m.wParam);
        }
        return locks;
    }
    POINT CancelCentre() const {
        const RECT& r = indicator_.CancelRect();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    BarLanguageTexts texts_{kTexts};
    BarScreen screen_;
    RecordingParent parent_;
    CUpdateIndicator indicator_;
};

TEST_P(UpdateIndicatorTest, LayoutCentresThePanelAndItsCancelButton) {
    const int32_t px = Px();
    EXPECT_EQ(indicator_.GetWidth(), 169 * px);
    EXPECT_EQ(indicator_.GetHeight(), 162 * px);
    RECT placed{};
    GetWindowRect(indicator_.GetHwnd(), &placed);
    MapWindowPoints(HWND_DESKTOP, parent_.Get(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, (240 * px - 169 * px) / 2);
    EXPECT_EQ(placed.top, (320 * px - 162 * px) / 2);
    const RECT& cancel = indicator_.CancelRect();
    EXPECT_EQ(cancel.left, 37 * px);
    EXPECT_EQ(cancel.right, 132 * px);
    EXPECT_EQ(cancel.bottom, 142 * px);
    EXPECT_EQ(cancel.top, 112 * px);
}

TEST_P(UpdateIndicatorTest, StartLocksAndTheHideMessageUnlocks) {
    indicator_.Start();
    EXPECT_EQ(Locks(), std::vector<WPARAM>{0});
    EXPECT_NE(indicator_.IsVisible(), 0);
    EXPECT_EQ(GetCapture(), indicator_.GetHwnd());
    EXPECT_EQ(indicator_.StatusText(), L"Подготовка обновления");
    EXPECT_EQ(SendMessageW(indicator_.GetHwnd(), WM_UPDATE_STATUS, 0, 0), 0);
    EXPECT_EQ(Locks(), std::vector<WPARAM>{1});
    EXPECT_EQ(indicator_.IsVisible(), 0);
    EXPECT_NE(GetCapture(), indicator_.GetHwnd());
    // The spinner stops at its next tick.
    Ticks(1);
    EXPECT_EQ(indicator_.Frame(), 0);
    EXPECT_FALSE(KillTimer(indicator_.GetHwnd(), IDT_SPINNER));
}

TEST_P(UpdateIndicatorTest, StatusTextIsCopiedWhileThePassWaits) {
    indicator_.Start();
    std::atomic<bool> done{false};
    std::thread pass([window = indicator_.GetHwnd(), &done] {
        std::wstring text = L"Рубрики: 50%";
        SendMessageW(window, WM_UPDATE_STATUS, 1, reinterpret_cast<LPARAM>(text.c_str()));
        // Gone once the send returns.
        text.assign(text.size(), L'x');
        SendMessageW(window, WM_UPDATE_STATUS, 7, 0);  // not a status: ignored
        done = true;
    });
    // Takes the sent messages only; posted ones and timers stay queued.
    MSG message;
    while (!done) {
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        Sleep(1);
    }
    pass.join();
    EXPECT_EQ(indicator_.StatusText(), L"Рубрики: 50%");
    EXPECT_NE(indicator_.IsVisible(), 0);
}

TEST_P(UpdateIndicatorTest, CancelNeedsPenDownAndUpOnTheButton) {
    indicator_.Start();
    const POINT inside = CancelCentre();
    const POINT outside{inside.x, indicator_.CancelRect().top - 2};
    indicator_.OnLButtonDown(inside.x, inside.y);
    indicator_.OnLButtonUp(outside.x, outside.y);
    EXPECT_FALSE(Cancelled());
    indicator_.OnLButtonDown(outside.x, outside.y);
    indicator_.OnLButtonUp(inside.x, inside.y);
    EXPECT_FALSE(Cancelled());
    EXPECT_EQ(indicator_.StatusText(), L"Подготовка обновления");
    indicator_.OnLButtonDown(inside.x, inside.y);
    indicator_.OnLButtonUp(inside.x + 3, inside.y - 3);
    EXPECT_TRUE(Cancelled());
    EXPECT_EQ(indicator_.StatusText(), L"Остановка…");
    // The panel stays until the pass hides it.
    EXPECT_NE(indicator_.IsVisible(), 0);
    EXPECT_TRUE(Locks() == std::vector<WPARAM>{0});
}

TEST_P(UpdateIndicatorTest, EnterCancelsOnlyAsAWholePress) {
    indicator_.Start();
    LRESULT result = 0;
    EXPECT_EQ(indicator_.OnMessage(WM_KEYUP, VK_RETURN, 0, &result), 0);
    EXPECT_FALSE(Cancelled());
    EXPECT_EQ(indicator_.OnMessage(WM_KEYDOWN, 'A', 0, &result), 0);
    EXPECT_NE(indicator_.OnMessage(WM_KEYDOWN, VK_RETURN, 0, &result), 0);
    EXPECT_FALSE(Cancelled());
    EXPECT_NE(indicator_.OnMessage(WM_KEYUP, VK_RETURN, 0, &result), 0);
    EXPECT_TRUE(Cancelled());
    EXPECT_EQ(indicator_.StatusText(), L"Остановка…");
    // The press was used up.
    EXPECT_EQ(indicator_.OnMessage(WM_KEYUP, VK_RETURN, 0, &result), 0);
}

// Enter goes down on the panel and a box comes (as the outcome of the pass
// that ends then): the box's loop takes the key-up, and the Enter that
// answers a later box, going up on the panel, cancels nothing.
TEST_P(UpdateIndicatorTest, AnEnterWhoseKeyUpABoxTookCancelsNothing) {
    indicator_.Start();
    LRESULT result = 0;
    EXPECT_NE(indicator_.OnMessage(WM_KEYDOWN, VK_RETURN, 0, &result), 0);
    DialogDriver answer([](HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(MessageBoxW(nullptr, L"Обновление завершено", L"Квиллмарч", MB_OK), IDOK);
    EXPECT_EQ(indicator_.OnMessage(WM_KEYUP, VK_RETURN, 0, &result), 0);
    EXPECT_FALSE(Cancelled());
}

TEST_P(UpdateIndicatorTest, SquaresFillWithTheFrames) {
    const int32_t px = Px();
    indicator_.Start();
    const struct {
        int32_t ticks;
        int32_t frame;
    } steps[] = {{0, 0}, {5, 5}, {7, 12}, {1, 0}};
    for (const auto& step : steps) {
        Ticks(step.ticks);
        ASSERT_EQ(indicator_.Frame(), step.frame);
        const BitmapPixels p = PaintToPixels(indicator_);
        for (int32_t i = 0; i < 12; ++i) {
            const int32_t x = 23 * px + i * 10 * px, y = 85 * px;
            const uint32_t want = i < step.frame ? kFilled : kWhite;
            EXPECT_EQ(p.At(x, y), want) << "frame " << step.frame << " square " << i;
            EXPECT_EQ(p.At(x + 6 * px - 1, y + 6 * px - 1), want) << "frame " << step.frame << " square " << i;
            EXPECT_NE(p.At(x + 6 * px, y), want) << "frame " << step.frame << " square " << i;
        }
    }
}

TEST_P(UpdateIndicatorTest, PanelFrameCaptionAndButton) {
    const int32_t px = Px();
    indicator_.Start();
    const BitmapPixels p = PaintToPixels(indicator_);
    const int32_t w = p.width, h = p.height;
    for (int32_t i = 0; i < px; ++i) {
        EXPECT_EQ(p.At(w / 2, i), 0x000000u);
        EXPECT_EQ(p.At(w / 2, h - 1 - i), 0x000000u);
        EXPECT_EQ(p.At(i, h / 2), 0x000000u);
        EXPECT_EQ(p.At(w - 1 - i, h / 2), 0x000000u);
    }
    // Inside the frame: the panel colour; the caption band from grey 0x72
    // at its top towards 0x30 (left of the text).
    EXPECT_EQ(p.At(px, h / 2 + 30 * px), 0xCEE3EFu);
    const uint32_t top = p.At(2 * px, px) & 0xFF, bottom = p.At(2 * px, 26 * px - 1) & 0xFF;
    EXPECT_GE(top, 0x70u);
    EXPECT_LE(bottom, 0x33u);
    // The caption band's right edge is a width: one px(x) from the panel's.
    EXPECT_NE(p.At(w - px - 1, 2 * px), 0xCEE3EFu);
    // The button's border, its lower half in the brush colour, its upper
    // half a light-blue gradient.
    const RECT& c = indicator_.CancelRect();
    EXPECT_EQ(p.At(c.left, c.bottom - 3 * px), 0x006697u);
    EXPECT_EQ(p.At(c.left + 2 * px, c.bottom - 2 * px), 0x7B96ADu);
    const uint32_t upper = p.At(c.left + 2 * px, c.top + 2 * px);
    EXPECT_GE(upper & 0xFF, 0xCAu);  // blue channel of the gradient's top
}

TEST_P(UpdateIndicatorTest, SavesThePanelAtFrameFiveWithCancelPressed) {
    indicator_.Start();
    SendMessageW(indicator_.GetHwnd(), WM_UPDATE_STATUS, 1, reinterpret_cast<LPARAM>(L"Рубрики: 50%"));
    Ticks(5);
    const POINT inside = CancelCentre();
    indicator_.OnLButtonDown(inside.x, inside.y);
    const BitmapPixels p = PaintToPixels(indicator_);
    if (GetParam()) {
        EXPECT_TRUE(SaveDrawnPng(p, L"updateindicator-480"));
    }
    // Pressed: the label is black on the button.
    const RECT& c = indicator_.CancelRect();
    size_t dark = 0;
    for (int32_t y = c.top + 2; y < c.bottom - 2; ++y) {
        for (int32_t x = c.left + 2; x < c.right - 2; ++x) dark += p.At(x, y) == 0x000000;
    }
    EXPECT_GT(dark, 10u);
    // The status text is drawn between the caption and the squares.
    size_t text = 0;
    for (int32_t y = 46 * Px(); y < 84 * Px(); ++y) {
        for (int32_t x = 2 * Px(); x < p.width - 2 * Px(); ++x) text += p.At(x, y) == 0x000000;
    }
    EXPECT_GT(text, 20u);
}

// A screen twice as dense vertically: the right edges of the caption band
// and of the button's gradient are widths, one px(x) in from the right.
TEST(UpdateIndicatorEdges, RightEdgesScaleHorizontally) {
    BarLanguageTexts texts(kTexts);
    BarScreen screen(false);
    ProgressDpi().Set(96, 192);
    RecordingParent parent;
    CUpdateIndicator indicator;
    indicator.Create(L"waitWnd", parent.Get(), GetModuleHandleW(nullptr), 311, WS_CHILD);
    indicator.Layout(RECT{0, 0, 240, 640});
    ASSERT_EQ(indicator.GetWidth(), 169);
    ASSERT_EQ(indicator.GetHeight(), 324);
    const BitmapPixels p = PaintToPixels(indicator);
    const uint32_t panel = 0xCEE3EF;
    EXPECT_EQ(p.At(168, 10), 0x000000u);  // the frame
    EXPECT_NE(p.At(167, 10), panel);      // still the caption band
    const RECT& c = indicator.CancelRect();
    EXPECT_NE(p.At(c.right - 2, c.top + 4), 0x7B96ADu);  // still the gradient
    EXPECT_EQ(p.At(c.right - 1, c.top + 4), 0x006697u);  // the border
}

INSTANTIATE_TEST_SUITE_P(Screens, UpdateIndicatorTest, testing::Bool());

}  // namespace
