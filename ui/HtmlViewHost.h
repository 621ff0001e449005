// CHtmlViewHost: one window of the HTML viewer control ("htmlview.dll",
// class "DISPLAYCLASS") for the screens that show HTML: the content pages'
// article views, the main page's full-screen banner viewer and the about
// and help dialogs. It subclasses the viewer's frame and display windows so
// that the program gets its keys (Back, arrows, Enter, digits 1 to 3), the
// document can be dragged with the stylus, the viewer's scroll bar gives way
// to a thin drawn strip, and a tap on the banner at an article's end reaches
// the advertising manager. Link taps and picture requests (NM_HOTSPOT,
// NM_INLINE_IMAGE) go to the parent untouched.
#pragma once

#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>
#include <functional>

class CHtmlViewHost : public CWindowBase {
public:
    // The tap's position within the banner band at the document's end
    // (the main page hands it to CAdvMgr::SetClickPoint).
    using BannerClickHook = std::function<void(int32_t x, int32_t y)>;
    // Whether the main page's sliding banner view is shown.
    using SlidingBannerQuery = std::function<bool()>;

    CHtmlViewHost() = default;
    ~CHtmlViewHost() override;

    // Loads the library once per process, creates the viewer as a child of
    // parent and subclasses its two windows. bannerViewer is 1 for the
    // main page's full-screen banner viewer, 0 for the others.
    virtual void Create(HWND parent, int32_t bannerViewer, int32_t controlId, DWORD style);
    using CWindowBase::Create;

    // An empty text empties the viewer, any other is appended; final ends
    // the source, redraws the strip and scrolls to the top.
    void SetHtml(const wchar_t* text, int32_t final);
    // The frame as wide as the host plus the viewer's scroll bar, so that
    // the bar lies beyond the host's area and the strip takes its place.
    void Resize();
    void DrawScrollStrip();
    void Destroy();

    HWND GetDisplayWindow() const { return display_; }
    void SetBannerClickHook(BannerClickHook hook) { bannerClick_ = std::move(hook); }
    void SetSlidingBannerQuery(SlidingBannerQuery query) { slidingBanner_ = std::move(query); }

private:
    static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK DisplayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnDisplayMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyUp(WPARAM key, LPARAM lParam);
    void OnPenUp(LPARAM lParam);
    int32_t ScrollPosition() const;
    void ScrollDisplayTo(int32_t position);
    int32_t LayoutHeight() const;
    void UserActivity();
    void FocusLater();

    HWND display_ = nullptr;
    HWND parent_ = nullptr;
    int32_t bannerViewer_ = 0;
    int32_t lastDragY_ = 0;
    HRGN stripRegion_ = nullptr;  // owned by the display window once given
    WNDPROC keptFrameProc_ = nullptr;
    WNDPROC keptDisplayProc_ = nullptr;
    BannerClickHook bannerClick_;
    SlidingBannerQuery slidingBanner_;
};
