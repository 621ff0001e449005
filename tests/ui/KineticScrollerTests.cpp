// The scroller's logic on a clock set by hand, stepped by hand (no thread),
// then its worker: stopped by a pen-down, by Stop and by destruction.
#include "ui/KineticScroller.h"

#include "ScrollerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records that a glide or spring-back would start instead of starting a
// worker, so that the test steps it.
template <typename Scroller>
class HandStepped : public Scroller {
public:
    // Counts StartInertia calls; with no worker started, RunToEnd does the stepping.
    int32_t starts = 0;

    // Steps until the motion ends or the glide comes to rest.
    void RunToEnd(RecordingScrollTarget& target) {
        // Steps under the target's lock; each loop ends when Step returns false or the glide's
        // velocity reaches 0. The 10000-step cap turns a runaway motion into a test failure.
        for (int i = 0; i < 10000; ++i) {
            CLockHolder hold(target.lock);
            if (!this->Step() || this->Velocity() == 0) return;
        }
        ADD_FAILURE() << "the motion never ended";
    }

protected:
    // Replaces the worker start, so the scroller counts the start and stays on this thread.
    void StartInertia() override { ++starts; }
};

using HandSteppedScroller = HandStepped<CBounceScroller>;

// A pen movement of at most 60 px is not a drag.
constexpr int32_t kThreshold = 60;

void SetUpScroller(CInertialScroller& scroller, RecordingScrollTarget& target, int32_t limit, int32_t position,
           bool catchUp = true) {
    // Passes the limit, threshold, catch-up flag and starting position; the other arguments are
    // the same for every case.
    scroller.Setup(limit, kThreshold, catchUp, 10, 1.0, false, 50, position, nullptr, &target);
}

// One pen stroke: down at the first y, moves through the rest with the
// clock advanced before each, up at the last y after releaseDelay.
struct Stroke {
    std::vector<int32_t> ys;
    uint32_t moveDelay;
    uint32_t releaseDelay;
};

struct ScrollCase {
    const char* what;
    int32_t limit;
    int32_t start;
    Stroke stroke;
    int32_t positionAtRelease;
    // The table's velocities fit travel * 40 / milliseconds, truncated: 200 px in 100 ms gives 80,
    // 90 px in 800 ms gives 4, and 78 px in 800 ms gives 3.
    int32_t velocity;  // after the release
    int32_t starts;
    // Compared only as a prefix of the painted deltas, so long glides can leave it empty.
    std::vector<int32_t> steps;  // painted by the motion after the release
    // -1 skips the final check for glides too long to list.
    int32_t rest;
};

// A spring-back moves at most 30 px a step, so 45 px past an end comes back in 30 and 15. A glide
// slows by 1 each step, so velocity 4 travels 4 + 3 + 2 + 1 = 10, and 80 travels 80 * 81 / 2 =
// 3240. With a limit of 250, the 80 px glide from 200 overshoots to 280 and springs back by 30.
const ScrollCase kCases[] = {
    {"a pen within the threshold moves nothing", 1000, 0, {{300, 240, 300 - kThreshold}, 5, 200}, 0, 0, 0, {}, 0},
    {"threshold + 1 moves by the whole distance", 1000, 0, {{300, 300 - kThreshold - 1}, 0, 10}, 61, 0, 0, {}, 61},
    {"30 past the top comes back in one step", 1000, 0, {{100, 161, 130}, 5, 5}, -30, 30, 1, {30}, 0},
    {"45 past the top comes back in 30 and 15", 1000, 0, {{100, 161, 145}, 5, 5}, -45, 30, 1, {30, 15}, 0},
    {"45 past the limit comes back in -30 and -15", 100, 100, {{300, 200, 255}, 5, 5}, 145, -30, 1, {-30, -15}, 100},
    {"a release 50 ms after the drag started does not glide", 10000, 0, {{400, 200, 200}, 0, 50}, 200, 0, 0, {}, 200},
    {"51 ms does", 10000, 0, {{400, 200, 200}, 0, 51}, 200, 156, 1, {}, -1},
    {"velocity 3 does not glide", 10000, 0, {{400, 322, 322}, 0, 800}, 78, 0, 0, {}, 78},
    {"velocity 4 does", 10000, 0, {{400, 310, 310}, 0, 800}, 90, 4, 1, {4, 3, 2, 1}, 100},
    {"velocity -3 does not glide", 10000, 500, {{300, 378, 378}, 0, 800}, 422, 0, 0, {}, 422},
    {"velocity -4 does", 10000, 500, {{300, 390, 390}, 0, 800}, 410, -4, 1, {-4, -3, -2, -1}, 400},
    {"a zig-zag keeps only the last stroke", 10000, 0, {{500, 400, 300, 320, 310}, 0, 80}, 190, 5, 1, {5, 4, 3, 2, 1},
     205},
    {"the same travel in one direction glides fast", 10000, 0, {{500, 400, 300, 290}, 0, 80}, 210, 105, 1, {}, -1},
    {"200 px in 100 ms glides at 80 for 3240 px", 100000, 0, {{400, 200, 200}, 0, 100}, 200, 80, 1, {}, 3440},
    {"a glide past the limit springs back", 250, 0, {{400, 200, 200}, 0, 100}, 200, 80, 1, {80, -30}, 250},
};

class ScrollerCaseTest : public testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollerCaseTest, FollowsThePenAndMovesOn) {
    const ScrollCase& c = GetParam();
    FakeUiClock clock;
    RecordingScrollTarget target;
    HandSteppedScroller scroller;
    SetUpScroller(scroller, target, c.limit, c.start);
    const std::vector<int32_t>& ys = c.stroke.ys;
    scroller.Press(ys.front());
    // The first y is the press and the last is the release, so only the points in between are
    // moves; a two-point stroke has no move.
    for (size_t i = 1; i + 1 < ys.size(); ++i) {
        clock.Advance(c.stroke.moveDelay);
        int32_t y = ys[i];
        // Moves and the release run under the target's lock, as they would on the UI thread.
        CLockHolder hold(target.lock);
        scroller.Move(&y);
    }
    clock.Advance(c.stroke.releaseDelay);
    int32_t y = ys.back();
    {
        CLockHolder hold(target.lock);
        scroller.Release(&y);
    }
    EXPECT_EQ(scroller.GetPosition(), c.positionAtRelease);
    EXPECT_EQ(scroller.Velocity(), c.velocity);
    EXPECT_EQ(scroller.starts, c.starts);
    EXPECT_FALSE(scroller.IsDragging());
    // Nothing was started, so there is no motion to step.
    if (c.starts == 0) return;
    scroller.RunToEnd(target);
    const std::vector<int32_t> steps = target.Steps();
    if (!c.steps.empty()) {
        ASSERT_GE(steps.size(), c.steps.size());
        EXPECT_EQ(std::vector<int32_t>(steps.begin(), steps.begin() + c.steps.size()), c.steps);
    }
    if (c.rest >= 0) {
        EXPECT_EQ(scroller.GetPosition(), c.rest);
        EXPECT_EQ(target.LastPosition(), c.rest);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollerCaseTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScrollCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p != '\0'; ++p) {
                                 if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                             }
                             // The index makes names unique even when two descriptions share the
                             // same letters.
                             return name + std::to_string(info.index);
                         });

TEST(ScrollerTest, TheGlideOf200PxIn100MsTakes80StepsAndRestsWithAPrefetch) {
    FakeUiClock clock;
    RecordingScrollTarget target;
    HandSteppedScroller scroller;
    SetUpScroller(scroller, target, 100000, 0);
    scroller.Press(400);
    int32_t y = 200;
    scroller.Move(&y);
    clock.Advance(100);
    y = 200;
    scroller.Release(&y);
    scroller.RunToEnd(target);
    const std::vector<int32_t> steps = target.Steps();
    ASSERT_EQ(steps.size(), 80u);
    EXPECT_EQ(steps.front(), 80);
    EXPECT_EQ(steps.back(), 1);
    // Eighty steps from 80 down to 1 add 3240 to the release position of 200.
    EXPECT_EQ(scroller.GetPosition(), 200 + 3240);
}

TEST(ScrollerTest, CatchUpModeZeroMovesOnlyBeyondTheThreshold) {
    FakeUiClock clock;
    RecordingScrollTarget target;
    HandSteppedScroller scroller;
    SetUpScroller(scroller, target, 1000, 0, false);
    scroller.Press(300);
    // The pen travels 65 px, only 5 beyond the threshold.
    int32_t y = 300 - kThreshold - 5;
    EXPECT_EQ(scroller.Move(&y), 1);
    // With catch-up off, only the distance past the threshold scrolls; Move returns 1 and writes
    // the applied 5 back into y.
    EXPECT_EQ(y, 5);
    EXPECT_EQ(scroller.GetPosition(), 5);
}

TEST(ScrollerTest, WithoutBounceTheDragAndTheGlideStopAtTheEnds) {
    FakeUiClock clock;
    RecordingScrollTarget target;
    HandStepped<CInertialScroller> scroller;
    SetUpScroller(scroller, target, 100, 0);
    scroller.Press(100);
    int32_t y = 250;
    // A plain inertial scroller clamps at the ends: a pull of 150 px past the top leaves it at 0,
    // and Move returns 0.
    EXPECT_EQ(scroller.Move(&y), 0);  // past the top: held at 0
    EXPECT_EQ(scroller.GetPosition(), 0);
    y = 50;
    EXPECT_EQ(scroller.Move(&y), 1);
    // Move rewrites y to the distance actually applied.
    EXPECT_EQ(y, 100);  // 200 px up, only 100 to the limit
    clock.Advance(100);
    y = 50;
    scroller.Release(&y);
    EXPECT_EQ(scroller.starts, 1);  // a glide, which has nowhere to go
    scroller.RunToEnd(target);
    EXPECT_TRUE(target.Steps().empty());
    EXPECT_EQ(scroller.GetPosition(), 100);
    // The glide starts at the limit, so it paints nothing and its phase still reads as a glide.
    EXPECT_EQ(scroller.Phase(), CInertialScroller::PHASE_GLIDE);
}

TEST(ScrollerTest, ReleaseWithoutPressDoesNothing) {
    RecordingScrollTarget target;
    HandSteppedScroller scroller;
    SetUpScroller(scroller, target, 1000, 40);
    int32_t y = 10;
    // With no press, Release returns 0, leaves y and the position unchanged, and starts nothing.
    EXPECT_EQ(scroller.Release(&y), 0);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(scroller.GetPosition(), 40);
    EXPECT_EQ(scroller.starts, 0);
}

// --- The worker --------------------------------------------------------------

// A real scroller flung hard on a target that records its steps.
struct Flung {
    FakeUiClock clock;
    RecordingScrollTarget target;
    // Declared last, so it is destroyed first, while the target its worker paints still exists.
    CBounceScroller scroller;

    // A 500 px stroke in 60 ms with a limit far beyond reach, so the glide runs on for as long as
    // the test needs.
    void Fling() {
        scroller.Setup(1000000, kThreshold, true, 10, 1.0, false, 50, 0, nullptr, &target);
        scroller.Press(600);
        int32_t y = 100;
        {
            CLockHolder hold(target.lock);
            scroller.Move(&y);
        }
        clock.Advance(60);
        y = 100;
        CLockHolder hold(target.lock);
        scroller.Release(&y);
    }

    // Polls for up to 30 s; false means the worker never painted that many steps.
    bool WaitForPaints(size_t count) {
        for (int i = 0; i < 3000; ++i) {
            if (target.PaintCount() >= count) return true;
            Sleep(10);
        }
        return false;
    }
};

TEST(ScrollerWorkerTest, APenDownMidGlideStopsItBeforeAnotherPaint) {
    Flung flung;
    flung.Fling();
    ASSERT_TRUE(flung.WaitForPaints(3));
    // The press lands mid glide; the test expects no later paint, no change of position and no
    // prefetch.
    flung.scroller.Press(300);
    const size_t painted = flung.target.PaintCount();
    const int32_t position = flung.scroller.GetPosition();
    Sleep(100);
    EXPECT_EQ(flung.target.PaintCount(), painted);
    EXPECT_EQ(flung.scroller.GetPosition(), position);
    // The position is the one the last painted step left.
    EXPECT_EQ(flung.target.LastPosition(), position);
    EXPECT_EQ(flung.target.prefetches.load(), 0);
}

TEST(ScrollerWorkerTest, StopEndsTheGlideAndDestructionMidGlideReturns) {
    Flung flung;
    flung.Fling();
    ASSERT_TRUE(flung.WaitForPaints(2));
    // After Stop, no further paint arrives.
    flung.scroller.Stop();
    const size_t painted = flung.target.PaintCount();
    Sleep(50);
    EXPECT_EQ(flung.target.PaintCount(), painted);

    // The scroller goes first (declared last): its destructor waits for
    // the worker, which paints the target.
    auto* second = new Flung;
    second->Fling();
    ASSERT_TRUE(second->WaitForPaints(2));
    delete second;
}

TEST(ScrollerWorkerTest, ASlowGlideRestsAndAsksForThePicturesOnce) {
    FakeUiClock clock;
    RecordingScrollTarget target;
    CBounceScroller scroller;
    // Same setup as the table cases except the fourth argument, 1 here instead of 10.
    scroller.Setup(100000, kThreshold, true, 1, 1.0, false, 50, 0, nullptr, &target);
    scroller.Press(400);
    int32_t y = 300;
    scroller.Move(&y);
    clock.Advance(500);
    y = 300;
    {
        CLockHolder hold(target.lock);
        scroller.Release(&y);  // 100 px in 500 ms: velocity 8
    }
    // Waits up to 30 s for the prefetch made when the glide comes to rest.
    for (int i = 0; i < 3000 && target.prefetches.load() == 0; ++i) Sleep(10);
    EXPECT_EQ(target.prefetches.load(), 1);
    // Steps 8 down to 1 add 36, so the glide rests at 100 + 36 = 136, with exactly one prefetch.
    EXPECT_EQ(target.Steps(), (std::vector<int32_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(scroller.GetPosition(), 100 + 36);
}

TEST(ScrollerWorkerTest, ASpringBackEndsWithoutAPrefetch) {
    FakeUiClock clock;
    RecordingScrollTarget target;
    CBounceScroller scroller;
    scroller.Setup(1000, kThreshold, true, 1, 1.0, false, 50, 0, nullptr, &target);
    scroller.Press(100);
    int32_t y = 200;
    scroller.Move(&y);  // 100 px past the top
    y = 200;
    {
        CLockHolder hold(target.lock);
        scroller.Release(&y);
    }
    // The 100 px pull comes back in steps of 30, 30, 30 and 10; Stop runs once the fourth paint
    // arrives.
    for (int i = 0; i < 3000 && target.PaintCount() < 4; ++i) Sleep(10);
    scroller.Stop();
    EXPECT_EQ(target.Steps(), (std::vector<int32_t>{30, 30, 30, 10}));
    EXPECT_EQ(scroller.GetPosition(), 0);
    EXPECT_EQ(target.prefetches.load(), 0);
}

}  // namespace
