/*
 * Turns pen drags into a scroll position, lets a fast release glide on a worker thread, and
 * springs back a position dragged past either end. The drag tracker converts pen moves into
 * position steps, and the inertial scroller adds the release velocity and the worker loop. The
 * bounce scroller lets a drag overshoot and then returns to 0 or the limit at a fixed speed.
 * Position, velocity, phase, stop request and worker handle are shared with the worker under the
 * target's scroll lock. Setup must come before Press, and Press ends any running glide before a
 * new drag.
 */
#include "ui/KineticScroller.h"

#include "platform/coredll/coredll.h"
#include "ui/TickClock.h"

#include <algorithm>

namespace {

// The spring-back speed in pixels a step.
constexpr int32_t kBounceSpeed = 30;
// A release this soon after the drag started, or this slow, does not glide.
constexpr uint32_t kShortestGlideMs = 50;
// Release speeds from -3 to 3 pixels a step count as rest.
constexpr int32_t kSlowestGlide = 3;
// The device's priority of the scroller's worker (highest).
constexpr int kScrollerPriority = 1;

}  // namespace

// --- CDragTracker ----------------------------------------------------------

void CDragTracker::Setup(int32_t limit, int32_t threshold, bool catchUp, int32_t stepInterval,
                         double speedFactor, bool clamp, int32_t maxSpeed, int32_t position, HWND window,
                         CScrollTarget* target) {
    // Only stores the values; nothing is clamped here.
    limit_ = limit;
    threshold_ = threshold;
    catchUp_ = catchUp;
    stepInterval_ = stepInterval;
    speedFactor_ = speedFactor;
    clamp_ = clamp;
    maxSpeed_ = maxSpeed;
    position_ = position;
    window_ = window;
    target_ = target;
}

// The start tick is taken again when the drag passes the threshold, so a glide's speed is measured
// from then.
void CDragTracker::Press(int32_t y) {
    pressed_ = true;
    dragging_ = false;
    distance_ = 0;
    dragStartTick_ = UiTickCount();
    last_ = y;
}

int32_t CDragTracker::Move(int32_t* y) {
    if (!pressed_) return 0;
    // d above 0 means the pen moved up and the position grows. Example: last_ 100, y 90 gives d =
    // 10.
    int32_t d = last_ - *y;
    if (d != 0 && (d < 0) != backwards_) {
        // A reversal: what the pen did before says nothing about the flick.
        distance_ = 0;
        backwards_ = d < 0;
    }
    if (!dragging_) {
        // Within the threshold, last_ stays at the press point, so d keeps measuring from there.
        if (-threshold_ <= d && d <= threshold_) {
            *y = 0;
            return 0;
        }
        dragging_ = true;
        dragStartTick_ = UiTickCount();
        if (!catchUp_) {
            // Only the travel beyond the threshold moves the list.
            *y += d > 0 ? threshold_ : -threshold_;
            d = last_ - *y;
        }
    }
    // The raw travel since the last reversal, before any clamping, feeds the release speed.
    distance_ += d;
    const int32_t step = Shift(d);
    last_ = *y;
    *y = step;
    return step != 0 ? 1 : 0;
}

int32_t CDragTracker::Shift(int32_t d) {
    const int32_t old = position_;
    // Example: limit 500, position 495, d 10 gives 500 and a step of 5. A negative limit acts as
    // 0.
    position_ = std::clamp(position_ + d, 0, std::max(limit_, 0));
    return position_ - old;
}

// --- CInertialScroller -------------------------------------------------------

void CInertialScroller::Press(int32_t y) {
    // Runs before the lock is taken, because EndWorker waits for the worker without holding it.
    EndWorker();
    if (target_ == nullptr) {
        CDragTracker::Press(y);
        return;
    }
    CLockHolder hold(target_->ScrollLock());
    CDragTracker::Press(y);
}

int32_t CInertialScroller::Release(int32_t* y) {
    if (!pressed_) return 0;
    const int32_t moved = Move(y);
    pressed_ = false;
    // Answers true only when the position lies past an end; then the spring-back replaces the
    // glide.
    if (!SpringBack()) {
        const uint32_t elapsed = UiTickCount() - dragStartTick_;
        int32_t velocity = 0;
        if (elapsed > kShortestGlideMs) {
            // Example: 300 pixels in 150 ms with factor 1 gives 300 / 150 * 40 = 80 pixels a step.
            velocity = static_cast<int32_t>(static_cast<double>(distance_) / static_cast<double>(elapsed) *
                                            speedFactor_ * 40.0);
            if (clamp_) velocity = std::clamp(velocity, -maxSpeed_, maxSpeed_);
            if (-kSlowestGlide <= velocity && velocity <= kSlowestGlide) velocity = 0;
        }
        velocity_ = velocity;
        // A release that never passed the threshold does not glide.
        if (velocity != 0 && dragging_) {
            phase_ = PHASE_GLIDE;
            StartInertia();
        }
    }
    dragging_ = false;
    return moved;
}

void CInertialScroller::Stop() { EndWorker(); }

bool CInertialScroller::Step() {
    // The speed drops by one toward 0. Example: 80 reaches rest after 80 steps, covering 80 + 79 +
    // ... + 1 = 3240 pixels.
    if (!Apply()) return false;
    // Slow down by one pixel a step towards rest; passing an end turned the
    // glide into a spring-back, which keeps its speed.
    if (phase_ == PHASE_GLIDE) velocity_ += backwards_ ? 1 : -1;
    return true;
}

bool CInertialScroller::Apply() {
    const int32_t old = position_;
    position_ = std::clamp(position_ + velocity_, 0, std::max(limit_, 0));
    // At an end the clamp keeps the position, so the glide stops there.
    if (position_ == old) return false;
    PaintStep(position_ - old);
    return true;
}

void CInertialScroller::StartInertia() {
    stopRequest_ = false;
    // Created suspended so the priority and worker_ are set before its first step.
    HANDLE thread = CreateThread(nullptr, 0, ScrollerThreadProc, this, CREATE_SUSPENDED, nullptr);
    // Without a worker the list stays where the release left it.
    if (thread == nullptr) return;
    SetThreadPriority(thread, DesktopThreadPriority(kScrollerPriority));
    worker_ = thread;
    ResumeThread(thread);
}

void CInertialScroller::PaintStep(int32_t step) {
    if (target_ == nullptr) return;
    // The position is set first so PaintList draws from the new first row. The step is its motion,
    // and above 0 it holds back pictures.
    target_->SetScrollPos(position_);
    HDC dc = GetDC(window_);
    target_->PaintList(dc, step);
    ReleaseDC(window_, dc);
}

void CInertialScroller::EndWorker() {
    if (target_ == nullptr) return;
    HANDLE worker = nullptr;
    {
        CLockHolder hold(target_->ScrollLock());
        worker = worker_;
        if (worker == nullptr) return;
        // The worker checks the request under the lock at the start of each step.
        stopRequest_ = true;
    }
    // Without the lock: the worker takes it for its next look at the request.
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    CLockHolder hold(target_->ScrollLock());
    // Cleared only if no other worker was stored while this one was awaited.
    if (worker_ == worker) worker_ = nullptr;
}

void CInertialScroller::ThreadLoop() {
    bool restedAtZero = false;
    for (;;) {
        {
            CLockHolder hold(target_->ScrollLock());
            if (stopRequest_) return;
            if (!Step()) return;
            if (velocity_ == 0) {
                restedAtZero = true;
                // The glide has come to rest: the pictures held back while
                // it moved are asked for now.
                target_->PrefetchThumbnails();
            }
        }
        if (restedAtZero) return;
        // Sleeps without the lock so the UI thread can paint and press between steps.
        Sleep(static_cast<DWORD>(stepInterval_));
    }
}

DWORD WINAPI CInertialScroller::ScrollerThreadProc(LPVOID parameter) {
    auto* scroller = static_cast<CInertialScroller*>(parameter);
    try {
        scroller->ThreadLoop();
    } catch (...) {
        // No exception leaves a thread; the glide just ends.
    }
    // Whichever way the loop ended, the drag state is cleared under the lock.
    CLockHolder hold(scroller->target_->ScrollLock());
    scroller->dragging_ = false;
    return 0;
}

// --- CBounceScroller -----------------------------------------------------------

CBounceScroller::~CBounceScroller() { EndWorker(); }

// Unclamped, so a drag can pull the position below 0 or past the limit.
int32_t CBounceScroller::Shift(int32_t d) {
    position_ += d;
    return d;
}

// Example: released at -45, the speed becomes 30 toward the top.
bool CBounceScroller::SpringBack() {
    if (position_ < 0) {
        velocity_ = kBounceSpeed;
        phase_ = PHASE_TO_TOP;
    } else if (position_ > limit_) {
        velocity_ = -kBounceSpeed;
        phase_ = PHASE_TO_LIMIT;
    } else {
        return false;
    }
    StartInertia();
    return true;
}

bool CBounceScroller::Step() {
    switch (phase_) {
        case PHASE_TO_TOP:
            return BounceToTop();
        case PHASE_TO_LIMIT:
            return BounceToLimit();
        case PHASE_GLIDE:
            return CInertialScroller::Step();
        default:
            return false;
    }
}

// A glide past an end turns into a spring-back instead of stopping. A zero step inside the range
// ends the loop.
bool CBounceScroller::Apply() {
    const int32_t step = velocity_;
    position_ += velocity_;
    if (position_ > limit_) {
        velocity_ = -kBounceSpeed;
        phase_ = PHASE_TO_LIMIT;
    } else if (position_ < 0) {
        velocity_ = kBounceSpeed;
        phase_ = PHASE_TO_TOP;
    } else if (step == 0) {
        return false;
    }
    PaintStep(step);
    return true;
}

bool CBounceScroller::BounceToTop() {
    const int32_t old = position_;
    int32_t step = velocity_;
    // Example: from -45, one step reaches -15; the next would pass 0, so it stops at 0 with a step
    // of 15; then the step is 0 and the loop ends.
    if (old + velocity_ <= 0) {
        position_ = old + velocity_;
    } else {
        position_ = 0;
        step = -old;
    }
    if (step == 0) return false;
    PaintStep(step);
    return true;
}

bool CBounceScroller::BounceToLimit() {
    const int32_t old = position_;
    int32_t step = velocity_;
    // Example: limit 400 from 450, one step reaches 420; the next would pass 400, so it stops
    // there with a step of -20; then the step is 0.
    if (old + velocity_ < limit_) {
        position_ = limit_;
        step = limit_ - old;
    } else {
        position_ = old + velocity_;
    }
    if (step == 0) return false;
    PaintStep(step);
    return true;
}
