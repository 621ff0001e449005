// The full-screen animated banner: plays a picture banner's graphics
// elements over the whole main window and runs the action of the element
// tapped or chosen with the keys. The main page owns one, hidden until the
// manager has it open a banner (IBannerHost::ShowFullScreenBanner).
#pragma once

#include "core/BannerRecords.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>
#include <string>

class CBigBannerControl : public CCustomControl {
public:
    CBigBannerControl();
    ~CBigBannerControl() override;

    // Creates the control's window, at 0, 0 with no size; the main page
    // hides it at once.
    void Create(HWND parentWindow, HINSTANCE instanceHandle, int32_t id);
    using CCustomControl::Create;
    // 1 when the banner can be played (its animation started), else 0. The
    // record stays the manager's; the window is not shown here.
    int32_t SetBanner(BannerRecord& record);
    // Stops the animation, hides the control and gives the page back.
    void Close();
    // The ActionID of an element of the drawn layout, or the default when
    // the index is beyond its elements.
    int32_t GetItemAction(int32_t index, int32_t defaultAction) const;
    // The tapped element's ActionID with its ActionURL; -2 without a banner.
    int32_t GetSelectedAction(std::wstring& url) const;
    int32_t SelectNextItem();
    int32_t SelectPrevItem();
    void OnEnter();

    LRESULT OnLButtonDown(int32_t x, int32_t y) override;
    LRESULT OnLButtonUp(int32_t x, int32_t y) override;
};
