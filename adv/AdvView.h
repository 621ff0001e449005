// The banner view: a child control that draws a banner's HTML into a bitmap
// (through the HTMLayout kit), shows it, slides up above the bottom bar and
// back down, finds the link under a tap and reports taps to the manager.
// The main page owns one and lends it to every content page.
#pragma once

#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>
#include <string>

class CAdvView : public CCustomControl {
public:
    CAdvView();
    ~CAdvView() override;

    // Lays the fragment out at the portrait (shorter side) or landscape
    // width and installs the drawing with SetBitmap (fragment, keep); 1 when
    // a bitmap was made, else 0 and the bitmap held stays.
    int32_t RenderHtml(const std::wstring& fragment, int32_t keep, int32_t portrait);
    // Holds the bitmap (deleting the one held unless keep is 1) and takes
    // its size; the visible height goes back to 0.
    void SetBitmap(HBITMAP bitmap, int32_t keep);
    HBITMAP GetBitmap() const;
    void DeleteBitmap();
    // The kind of banner held: 0 none, 1 picture, 2 HTML.
    void SetBannerType(int32_t kind) { bannerKind = kind; }
    int32_t GetBannerType() const { return bannerKind; }
    // While sliding is off, SlideStep does nothing; the main page switches it.
    void SetSlidingOff(int32_t off) { slidingOff = off; }
    int32_t IsSlidingOff() const { return slidingOff; }
    // One step up (showing) or down (hiding); 1 when the view moved, 0 when
    // the slide is over or sliding is off.
    int32_t SlideStep(int32_t up);
    // 1 with the link of the text under the point (view coordinates), else 0
    // with the link emptied.
    int32_t HitTestLink(int32_t x, int32_t y, std::wstring& link);

    LRESULT OnPaint(HDC dc, PAINTSTRUCT* paint) override;
    LRESULT OnLButtonUp(int32_t x, int32_t y) override;
    LRESULT OnEraseBkgnd(HDC dc) override;

protected:
    int32_t bannerKind = 0;
    int32_t visibleHeight = 0;
    HBITMAP bitmap = nullptr;
    int32_t slidingOff = 1;
};
