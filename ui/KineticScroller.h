// Finger scrolling of the item list. CDragTracker follows the pen along one
// axis once it has moved past a threshold; CInertialScroller adds the
// release velocity and a worker thread that glides on, one step per
// interval, slowing by one pixel a step; CBounceScroller lets the list be
// pulled past either end and springs back at 30 pixels a step. Only
// CBounceScroller objects are made: each list owns one.
//
// The scroller works in list pixels: its position is the list's scroll
// position, 0 at the top and the limit at the far end.
//
// Threads: the UI thread calls Setup, Press, Move, Release and Stop while it
// holds the target's lock (Press and Stop excepted, below); the worker takes
// that lock for each step and looks at the stop request under it first.
// Press, Stop and the destructor end a worker by a stop request and a wait
// on the thread without holding the lock (the worker may be waiting for it),
// and only then take the lock to change the state.
#pragma once

#include "core/Lock.h"

#include <windows.h>

#include <cstdint>

// What a scroller moves and paints: the item list.
class CScrollTarget {
public:
    // Guards the target's rows and position and the scroller's state.
    virtual CLock& ScrollLock() = 0;
    virtual void SetScrollPos(int32_t position) = 0;
    // Draws the target at once into the device context; motion is the step
    // that led here (positive towards later rows).
    virtual void PaintList(HDC dc, int32_t motion) = 0;
    // Asks for the pictures of the rows in view (a glide came to rest).
    virtual void PrefetchThumbnails() = 0;

protected:
    ~CScrollTarget() = default;
};

class CDragTracker {
public:
    CDragTracker() = default;
    CDragTracker(const CDragTracker&) = delete;
    CDragTracker& operator=(const CDragTracker&) = delete;
    virtual ~CDragTracker() = default;

    // Stores every value; the pen flags, the velocity and a running worker
    // stay as they are.
    void Setup(int32_t limit, int32_t threshold, bool catchUp, int32_t stepInterval, double speedFactor,
               bool clamp, int32_t maxSpeed, int32_t position, HWND window, CScrollTarget* target);

    // Pen down at y.
    virtual void Press(int32_t y);
    // Pen at *y: 1 when the position changed, else 0; *y becomes the step in
    // pixels (0 when nothing moved).
    int32_t Move(int32_t* y);

    int32_t GetPosition() const { return position_; }
    // The list's own position changed (a key brought a row into view).
    void SetPosition(int32_t position) { position_ = position; }
    int32_t GetLimit() const { return limit_; }
    bool IsDragging() const { return dragging_; }

protected:
    // Moves the position by d during a drag and answers the step taken: the
    // tracker keeps it within 0 ... limit.
    virtual int32_t Shift(int32_t d);

    bool pressed_ = false;
    bool dragging_ = false;
    int32_t last_ = 0;
    HWND window_ = nullptr;
    CScrollTarget* target_ = nullptr;
    int32_t position_ = 0;
    int32_t limit_ = 0;
    int32_t threshold_ = 0;
    bool catchUp_ = false;
    int32_t stepInterval_ = 10;
    double speedFactor_ = 1.0;
    bool clamp_ = false;
    int32_t maxSpeed_ = 50;
    uint32_t dragStartTick_ = 0;
    // Pen travel since the drag started or last turned; positive upwards.
    int32_t distance_ = 0;
    bool backwards_ = false;
};

class CInertialScroller : public CDragTracker {
public:
    // Ends a running worker first.
    void Press(int32_t y) override;
    // Pen up at *y: the final Move's answer (0 without a Press); then a
    // spring-back or a glide may start.
    int32_t Release(int32_t* y);
    // Ends a running worker (keys while dragging).
    void Stop();

    // One step of the motion under the target's lock; false when it has
    // ended. Public for the worker and for tests that step by hand.
    virtual bool Step();
    int32_t Velocity() const { return velocity_; }
    uint8_t Phase() const { return phase_; }

    enum : uint8_t { PHASE_NONE = 0, PHASE_TO_TOP = 1, PHASE_TO_LIMIT = 2, PHASE_GLIDE = 3 };

protected:
    // Moves by the velocity; false when nothing moved. The inertial scroller
    // stops at 0 and at the limit.
    virtual bool Apply();
    // Sets up a spring-back when the release left the position outside 0 ...
    // limit; true when one was started. The inertial scroller never does.
    virtual bool SpringBack() { return false; }
    // Creates the worker (the lock is held); tests that step by hand replace
    // it.
    virtual void StartInertia();
    // Sets the target's position and paints it at once with the step.
    void PaintStep(int32_t step);
    // Sets the stop request, waits for the worker and closes its handle; the
    // caller must not hold the target's lock.
    void EndWorker();
    void ThreadLoop();

    int32_t velocity_ = 0;
    HANDLE worker_ = nullptr;
    bool stopRequest_ = false;
    uint8_t phase_ = PHASE_NONE;

private:
    static DWORD WINAPI ScrollerThreadProc(LPVOID parameter);
};

class CBounceScroller : public CInertialScroller {
public:
    CBounceScroller() = default;
    // Ends a running worker first: it calls this object's steps.
    ~CBounceScroller() override;

    bool Step() override;

protected:
    // Unbounded: the list may be pulled past its ends.
    int32_t Shift(int32_t d) override;
    bool Apply() override;
    bool SpringBack() override;

private:
    bool BounceToTop();
    bool BounceToLimit();
};
