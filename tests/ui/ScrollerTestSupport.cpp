/*
 * One atomic counter backs the fake clock, and the installed tick source reads it. The scroll
 * target's accessors each take the target's own lock, so a scroller thread and the test can use
 * the target at once.
 */
#include "ScrollerTestSupport.h"

#include "ui/TickClock.h"

namespace {

std::atomic<uint32_t> g_fakeNow{0};

uint32_t FakeNow() { return g_fakeNow.load(); }

}  // namespace

FakeUiClock::FakeUiClock() {
    // Each clock starts from a known nonzero time of 1000 ms.
    g_fakeNow = 1000;
    SetUiTickSource(FakeNow);
}

FakeUiClock::~FakeUiClock() { SetUiTickSource(nullptr); }

void FakeUiClock::Set(uint32_t now) { g_fakeNow = now; }

void FakeUiClock::Advance(uint32_t milliseconds) { g_fakeNow += milliseconds; }

void RecordingScrollTarget::SetScrollPos(int32_t position) {
    CLockHolder hold(lock);
    lastPosition_ = position;
}

void RecordingScrollTarget::PaintList(HDC dc, int32_t motion) {
    CLockHolder hold(lock);
    // The dc is ignored and only each paint's motion is kept, so PaintCount always equals
    // Steps().size().
    steps_.push_back(motion);
}

std::vector<int32_t> RecordingScrollTarget::Steps() {
    CLockHolder hold(lock);
    // Returns a copy taken under the lock, so the caller can read it while painting goes on.
    return steps_;
}

int32_t RecordingScrollTarget::LastPosition() {
    CLockHolder hold(lock);
    return lastPosition_;
}

size_t RecordingScrollTarget::PaintCount() {
    CLockHolder hold(lock);
    return steps_.size();
}
