// The full-screen animated banner: plays a picture banner's graphics
// elements over the whole main window, drawing a frame every 50 ms into an
// ARGB surface while it moves them from key frame to key frame, and runs
// the action of the element tapped or chosen with the keys. The main page
// owns one, hidden until the manager has it open a banner
// (IBannerHost::ShowFullScreenBanner).
//
// The banner record stays the manager's: the control keeps a pointer into it
// only while it plays, and Close forgets it, so the manager closes the
// control before it replaces or releases its current banner.
#pragma once

#include "adv/ArgbSurface.h"
#include "core/BannerRecords.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The frame timer on the control's window.
constexpr UINT_PTR IDT_BIG_BANNER_FRAME = 2;

class CBigBannerControl : public CCustomControl {
public:
    CBigBannerControl();
    ~CBigBannerControl() override;

    // Registers the class "BigBanner" once per process and creates the
    // child window "BigBannerControl" at 0, 0 with no size; the main page
    // hides it at once.
    void Create(HWND parentWindow, HINSTANCE instanceHandle, int32_t id);
    using CCustomControl::Create;
    // 1 when the banner can be played (its animation started), else 0 and
    // no banner is held. The window is not shown here.
    int32_t SetBanner(BannerRecord& record);
    // Gives the page back (the banner host refreshes and focuses it), hides
    // the control, stops the animation and forgets the banner.
    void Close();
    // The banner's record is about to be freed: hides the control and
    // forgets the banner without refreshing the page, which only takes the
    // keys back when the banner was showing.
    void Release();
    // The ActionID of an element of the drawn layout, or the default when
    // the index is beyond its elements.
    int32_t GetItemAction(int32_t index, int32_t defaultAction) const;
    // The tapped element's ActionID with its ActionURL; -2 without a banner.
    int32_t GetSelectedAction(std::wstring& url) const;
    // The next (previous) tappable element after (before) the selection,
    // wrapping; -1 with no banner or fewer than two elements; the selection
    // itself when no element is tappable.
    int32_t SelectNextItem();
    int32_t SelectPrevItem();
    // Runs the selection's action (-1 closes); the selection goes.
    void OnEnter();

    LRESULT OnLButtonDown(int32_t x, int32_t y) override;
    // Runs the action of the first tappable element under the point (screen
    // coordinates of the window, mapped into a turned layout's frame).
    LRESULT OnLButtonUp(int32_t x, int32_t y) override;

    // Draws one frame of the slot into the device context and moves the
    // elements on; at a step's end it goes on to the next one or stops.
    virtual int32_t Paint(HDC dc, BannerImageSlot* slot);
    // Starts the move from one key frame to the other.
    void SetupStep(const AnimationStep* from, const AnimationStep* to);
    // The step after the current one of the slot.
    void AdvanceStep(BannerImageSlot* slot);

    // The slot drawn for the screen's orientation, and whether it is turned
    // a quarter for it; null without a banner.
    BannerImageSlot* DrawnSlot() const;
    bool IsTurned() const;

    // The animation's state, for the page and the tests.
    int32_t CurrentStep() const { return currentStep_; }
    int64_t FramesLeft() const { return framesLeft_; }
    bool Interpolating() const { return !deltas_.empty(); }
    int32_t Selection() const { return selection_; }
    int32_t LayoutMode() const { return layoutMode_; }
    const std::vector<RECT>& ItemRects() const { return itemRects_; }
    bool HasBanner() const { return banner_ != nullptr; }

    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // An element's position, opacity, rotation and size in a frame; X and Y
    // in thousandths of a pixel.
    struct State {
        int64_t x, y, alpha, rotate, size;
    };

    void OnKeyUp(WPARAM key);
    void RunAction();
    void Record(int32_t eventId);
    void StopFrames();
    // Hides the control, stops the animation and forgets the banner.
    void Drop();
    void ArmFrameTimer(UINT milliseconds);

    const AnimationStep* from_ = nullptr;
    const AnimationStep* to_ = nullptr;
    std::vector<State> states_;
    std::vector<State> deltas_;  // empty when no interpolation runs
    int64_t framesLeft_ = 0;
    int32_t currentStep_ = 0;
    int32_t selection_ = -1;
    BannerRecord* banner_ = nullptr;
    int32_t advPlatformId_ = 0;
    int32_t bannerId_ = 0;
    uint32_t background_ = 0xFF000000;  // opaque ARGB
    int32_t layoutMode_ = 0;  // 0 the screen's orientation, 1 portrait always, 2 landscape always
    std::vector<RECT> itemRects_;
    int32_t tappedItem_ = -1;
    CArgbSurface frame_;  // the frame being drawn, its array reused
};
