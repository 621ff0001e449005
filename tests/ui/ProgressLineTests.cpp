// The progress line as a table of steps: the calls of the main page and the
// ticks of its timers sent directly, its parent recording the input locks.
#include "ui/ProgressLine.h"

#include "DrawingTestSupport.h"
#include "core/Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

enum class Op { Start, Target, Finish, Tick, HideTick };

struct Step {
    Op op;
    int32_t arg;  // Start's mode, the target, Finish's flag; ticks: how many
    int32_t shown;
    bool captured;
    bool visible;
    // wParam of every WM_LOCK_INPUT the step sent (0 lock, 1 unlock).
    std::vector<WPARAM> locks;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

const std::vector<Case> kCases = {
    {"target 30 reached after 15 ticks, capture released 20 ticks later",
     {{Op::Start, 1, 0, true, true, {0}},
      {Op::Target, 30, 0, true, true, {}},
      {Op::Tick, 14, 28, true, true, {}},
      {Op::Tick, 1, 30, true, true, {}},
      {Op::Tick, 19, 30, true, true, {}},
      {Op::Tick, 1, 30, false, true, {}},
      {Op::Tick, 25, 30, false, true, {}}}},
    {"SetTarget(10) at 24 draws 10",
     {{Op::Start, 1, 0, true, true, {0}},
      {Op::Tick, 12, 24, true, true, {}},
      {Op::Target, 10, 10, true, true, {}},
      {Op::Tick, 1, 10, true, true, {}}}},
    {"a higher target after the stall keeps stepping",
     {{Op::Start, 1, 0, true, true, {0}},
      {Op::Target, 4, 0, true, true, {}},
      {Op::Tick, 5, 4, true, true, {}},
      {Op::Target, 8, 4, true, true, {}},
      {Op::Tick, 1, 6, true, true, {}}}},
    {"Finish(0) shows a full line and unlocks at its hide tick",
     {{Op::Start, 1, 0, true, true, {0}},
      {Op::Tick, 5, 10, true, true, {}},
      {Op::Finish, 0, 100, false, true, {}},
      {Op::HideTick, 1, 100, false, false, {1}}}},
    {"Finish(1) hides and unlocks at once",
     {{Op::Start, 1, 0, true, true, {0}}, {Op::Finish, 1, 0, false, false, {1}}}},
    {"Start(2) neither locks nor captures",
     {{Op::Start, 2, 0, false, true, {}}, {Op::Tick, 3, 6, false, true, {}}}},
    {"a target inside the hide second keeps the line stepping",
     {{Op::Start, 1, 0, true, true, {0}},
      {Op::Finish, 0, 100, false, true, {}},
      {Op::Target, 40, 40, false, true, {}},
      {Op::Tick, 1, 40, false, true, {}},
      {Op::Target, 60, 40, false, true, {}},
      {Op::Tick, 1, 42, false, true, {}}}},
    {"a hidden line stops stepping",
     {{Op::Start, 1, 0, true, true, {0}},
      {Op::Finish, 1, 0, false, false, {1}},
      {Op::Tick, 3, 0, false, false, {}}}},
};

class ProgressLineTest : public testing::Test {
protected:
    void Create() {
        line_.Create(L"wait", parent_.Get(), GetModuleHandleW(nullptr), 310, WS_CHILD);
        line_.Move(0, 25, 240, 27);
    }
    void Run(const Step& step) {
        switch (step.op) {
            case Op::Start: line_.Start(step.arg); break;
            case Op::Target: line_.SetTarget(step.arg); break;
            case Op::Finish: line_.Finish(step.arg); break;
            case Op::Tick:
            case Op::HideTick:
                for (int32_t i = 0; i < step.arg; ++i) {
                    SendMessageW(line_.GetHwnd(), WM_TIMER,
                                 step.op == Op::Tick ? IDT_PROGRESS_STEP : IDT_PROGRESS_HIDE, 0);
                }
                break;
        }
    }
    // The locks sent since the last call; nothing is pumped, so no timer of
    // the line's own runs in between.
    std::vector<WPARAM> Locks() {
        std::vector<WPARAM> locks;
        for (const RecordedMessage& m : parent_.Take(false)) {
            if (m.message == WM_LOCK_INPUT) locks.push_back(m.wParam);
        }
        return locks;
    }

    BarScreen screen_{false};
    RecordingParent parent_;
    CProgressLine line_;
};

TEST_F(ProgressLineTest, Steps) {
    for (const Case& c : kCases) {
        Create();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            Run(step);
            const std::string where = std::string(c.name) + ", step " + std::to_string(i + 1);
            EXPECT_EQ(line_.Shown(), step.shown) << where;
            EXPECT_EQ(GetCapture() == line_.GetHwnd(), step.captured) << where;
            EXPECT_EQ(line_.IsVisible() != 0, step.visible) << where;
            EXPECT_EQ(Locks(), step.locks) << where;
        }
        ReleaseCapture();
    }
}

// The old hide timer must not end a download that starts within its
// second: the line stays shown and the input locked past it.
TEST_F(ProgressLineTest, RestartInsideTheHideSecondOutlivesTheOldTimer) {
    for (bool viaStart : {false, true}) {
        Create();
        line_.Start(1);
        line_.Finish(0);
        if (viaStart) {
            line_.Finish(1);  // the line was hidden: the main page starts it again
            line_.Start(1);
        } else {
            line_.SetTarget(50);  // still shown: the main page only sets the target
        }
        Locks();
        const DWORD end = GetTickCount() + 1500;
        while (int32_t(end - GetTickCount()) > 0) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            parent_.Take();  // runs the line's timers as the message loop would
        }
        EXPECT_NE(line_.IsVisible(), 0) << viaStart;
        EXPECT_GT(line_.Shown(), 0) << viaStart;
        EXPECT_TRUE(Locks().empty()) << viaStart;
        line_.Finish(1);
    }
}

// Another control holds the pen (a list dragged while the line runs, the
// update-all panel): none of the line's ways to let go of its own pen lets
// go of that one, and a line started meanwhile leaves it where it is.
TEST_F(ProgressLineTest, LetsGoOnlyOfItsOwnPen) {
    Create();
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 40, 240, 100, parent_.Get(),
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    const auto takePen = [&] { SetCapture(other); };
    const auto tick = [&](UINT_PTR timer, int32_t count) {
        for (int32_t i = 0; i < count; ++i) SendMessageW(line_.GetHwnd(), WM_TIMER, timer, 0);
    };
    struct Case {
        const char* name;
        std::function<void()> steps;
    };
    const Case cases[] = {
        {"Finish(1)", [&] { line_.Start(1); takePen(); line_.Finish(1); }},
        {"Finish(0)", [&] { line_.Start(1); takePen(); line_.Finish(0); }},
        {"the hide tick", [&] { line_.Start(1); line_.Finish(0); takePen(); tick(IDT_PROGRESS_HIDE, 1); }},
        {"the stall", [&] { line_.Start(1); line_.SetTarget(0); takePen(); tick(IDT_PROGRESS_STEP, 21); }},
        {"a start while the other holds it", [&] { takePen(); line_.Start(1); line_.Finish(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.steps();
        EXPECT_EQ(GetCapture(), other);
        ReleaseCapture();
        line_.Finish(1);
        Locks();
    }
    DestroyWindow(other);
}

TEST(ProgressLinePaint, FortyPercent) {
    for (bool highResolution : {false, true}) {
        BarScreen screen(highResolution);
        RecordingParent parent;
        CProgressLine line;
        const int32_t px = highResolution ? 2 : 1;
        line.Create(L"wait", parent.Get(), GetModuleHandleW(nullptr), 310, WS_CHILD);
        line.Move(0, 0, 240 * px, (2 * 96 * px + 48) / 96);
        line.Start(2);
        line.SetTarget(40);
        for (int i = 0; i < 20; ++i) SendMessageW(line.GetHwnd(), WM_TIMER, IDT_PROGRESS_STEP, 0);
        ASSERT_EQ(line.Shown(), 40);
        const BitmapPixels p = PaintToPixels(line);
        ASSERT_EQ(p.height, 2 * px);
        const int32_t length = 40 * 240 * px / 100;
        for (int32_t y = 0; y < 2 * px; ++y) {
            const uint32_t colour = y < px ? 0x5BD6FF : 0x0071FF;
            EXPECT_EQ(p.At(0, y), colour) << y;
            EXPECT_EQ(p.At(length - 1, y), colour) << y;
            EXPECT_EQ(p.At(length, y), 0x000000u) << y;
            EXPECT_EQ(p.At(p.width - 1, y), 0x000000u) << y;
        }
        if (highResolution) {
            EXPECT_TRUE(SaveDrawnPng(p, L"progressline-480"));
        }
        line.Finish(1);
    }
}

}  // namespace
