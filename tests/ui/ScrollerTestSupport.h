// What the scroller and list tests share: a clock that they set by hand and
// a scroll target that records what the scroller did to it.
#pragma once

#include "ui/KineticScroller.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

// UiTickCount answers Now() while an object lives.
class FakeUiClock {
public:
    FakeUiClock();
    ~FakeUiClock();
    void Set(uint32_t now);
    void Advance(uint32_t milliseconds);
};

// Records positions and painted steps under its own lock.
class RecordingScrollTarget : public CScrollTarget {
public:
    CLock& ScrollLock() override { return lock; }
    void SetScrollPos(int32_t position) override;
    void PaintList(HDC dc, int32_t motion) override;
    void PrefetchThumbnails() override { ++prefetches; }

    std::vector<int32_t> Steps();
    int32_t LastPosition();
    size_t PaintCount();

    CLock lock;
    std::atomic<int32_t> prefetches{0};

private:
    std::vector<int32_t> steps_;
    int32_t lastPosition_ = 0;
};
