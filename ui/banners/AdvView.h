// The banner view: renders a banner's HTML through the windowless kit into
// a 24-bit bitmap, shows it, slides up above the bottom bar and back down,
// finds the link under a tap and reports taps to the advertising manager.
//
// Bitmaps: the view deletes only a bitmap it rendered itself, whenever it
// lets it go; one lent with SetBitmap stays its owner's and is only
// dropped. Whoever keeps a rendered banner beyond the view takes a copy
// (CopyBitmap), so every bitmap has one owner and the view never paints one
// that another owner has freed.
#pragma once

#include "ui/WindowBase.h"
#include "ui/banners/HtmlLiteHost.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class CAdvView : public CCustomControl {
public:
    CAdvView();
    ~CAdvView() override;

    // The fragment laid out at the portrait width (the shorter screen side)
    // or the landscape width (the longer one), into a bitmap of exactly the
    // content's size; 1 when it was made and installed. Otherwise 0 and the
    // bitmap held before stays.
    int32_t RenderHtml(const std::wstring& fragment, int32_t portrait);
    // Loads the fragment into the kit and lays it out as RenderHtml does,
    // without drawing: the layout that HitTestLink then looks in. The
    // content's size, 0 by 0 when nothing could be laid out.
    SIZE LayOut(const std::wstring& fragment, int32_t portrait);
    // Holds the caller's bitmap (lent: never deleted here), takes its size
    // and resizes the window to it; the visible height goes back to 0.
    void SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const { return bitmap_; }
    // A copy of the bitmap held that the caller owns; none without one.
    HBITMAP CopyBitmap() const;
    // Deletes a rendered bitmap, drops a lent one; holds none.
    void DeleteBitmap();
    // Drops a lent bitmap, whose owner is about to free it; a rendered one
    // stays.
    void DropLentBitmap();

    void SetBannerType(int32_t kind) { bannerKind_ = kind; }
    int32_t GetBannerType() const { return bannerKind_; }
    // While sliding is off SlideStep does nothing (the main page switches it).
    void SetSlidingOff(int32_t off) { slidingOff_ = off; }
    int32_t IsSlidingOff() const { return slidingOff_; }
    int32_t GetVisibleHeight() const { return visibleHeight_; }
    // The statistics page that a tap counts on: the page of what the
    // screen shows at the tap (0 without a query).
    void SetShownPageQuery(std::function<int32_t()> query) { shownPage_ = std::move(query); }

    // One step up (showing) or down (hiding) in the parent's client area;
    // 1 when the view moved, 0 when the slide is over or sliding is off.
    int32_t SlideStep(int32_t up);
    // The href of the element at the point (view coordinates) of the last
    // layout (RenderHtml or LayOut) or of one of its five nearest
    // ancestors, whatever their text; 0 with the link emptied when there is
    // none.
    int32_t HitTestLink(int32_t x, int32_t y, std::wstring& link);

    LRESULT OnPaint(HDC dc, PAINTSTRUCT* paint) override;
    LRESULT OnLButtonUp(int32_t x, int32_t y) override;
    // The bitmap covers the window: nothing to erase.
    LRESULT OnEraseBkgnd(HDC dc) override { return 1; }

private:
    void Hold(HBITMAP bitmap, bool owned);

    int32_t bannerKind_ = 0;  // 0 none, 1 picture, 2 HTML
    int32_t visibleHeight_ = 0;
    HBITMAP bitmap_ = nullptr;
    bool ownsBitmap_ = false;  // rendered here
    int32_t slidingOff_ = 1;
    std::function<int32_t()> shownPage_;
    CAdvViewLiteHost host_;
};
