// The navigation bar at the top of every content page (window "navbar"): a
// back button that carries the page title, a second text (a counter, a
// date) and up to three icons, each a hit area whose index goes to the
// parent as the navigation action (NAV_* in core/Messages.h).
//
// Element flags: bit 0 the back button's hit area (the left half of the
// bar), bit 1 the title with the back button, bits 2, 3 and 4 icons 1, 2
// and 3, bit 5 the second text. Icons 0, 4 and 5 are kept but not drawn.
//
// Hit rectangles are rebuilt at every paint: 0 unused (the back button is
// the left half), 1 to 3 the icons, 4 the title area; a pen-up before the
// first paint finds only the back button.
#pragma once

#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>
#include <string>

class CNavBar : public CCustomControl {
public:
    static constexpr int32_t kIconCount = 6;
    static constexpr int32_t kHitRectCount = 10;

    CNavBar() = default;
    // Deletes the icons that are not shared and the dark back picture.
    ~CNavBar() override;

    // Texts shown as given, kept whole (the ellipsis shortens them on
    // screen); null empties them.
    void SetTitle(const wchar_t* text);
    void SetSubtitle(const wchar_t* text);
    // Language keys, looked up at every paint.
    void SetTitleKey(const wchar_t* key);
    void SetSubtitleKey(const wchar_t* key);

    void SetElements(int32_t flags);
    // Index 0 to 5; others do nothing. A picture that is not shared is the
    // bar's from now on.
    void SetImage(int32_t index, HBITMAP picture, bool shared);
    // The back button's left, stretched middle and right pictures; never the
    // bar's.
    void SetBackImages(HBITMAP left, HBITMAP middle, HBITMAP right);
    // The back button of the dark form; the bar's from now on.
    void SetDarkBackImage(HBITMAP picture);
    void SetNotifyMessage(UINT message) { notifyMessage_ = message; }
    // Index 0 the title's font, 1 the second text's: bold Cyrillic
    // ClearType of the face and point size.
    void SetFont(int32_t index, const wchar_t* face, int32_t pointSize);

    LRESULT OnPaint(HDC dc, PAINTSTRUCT* paint) override;
    LRESULT OnLButtonDown(int32_t x, int32_t y) override;
    LRESULT OnLButtonUp(int32_t x, int32_t y) override;
    LRESULT OnEraseBkgnd(HDC dc) override { return 1; }

    int32_t Elements() const { return elements_; }
    // The second text as the bar draws it.
    std::wstring Subtitle() const { return subtitle_.Shown(); }
    const RECT& HitRect(int32_t index) const { return rects_[index]; }
    bool BackPressed() const { return backPressed_; }

    // Set by the content page while it shows a photo.
    bool dark = false;

private:
    struct Text {
        std::wstring value;
        bool isKey = false;
        std::wstring Shown() const;
    };

    // Stores a new text; a changed one repaints the bar.
    void Replace(Text& shown, Text text);
    // Draws the title and the back button; returns where the second text
    // starts.
    // titleLimit: where the title must end at the latest.
    int32_t PaintTitle(HDC dc, int32_t rightLimit, int32_t titleLimit, bool highResolution);
    int32_t SecondTextWidth(HDC dc) const;
    void PaintSecondText(HDC dc, int32_t start, int32_t rightLimit);
    void PaintRules(HDC dc, bool highResolution);
    // Draws icons 3, 2 and 1 from the right edge; returns the texts' right
    // limit.
    int32_t PaintIcons(HDC dc);

    Text title_;
    Text subtitle_;
    UINT notifyMessage_ = 0;
    HFONT fonts_[2] = {nullptr, nullptr};
    int32_t elements_ = 0x3B;
    HBITMAP icons_[kIconCount] = {};
    bool iconShared_[kIconCount] = {};
    HBITMAP backLeft_ = nullptr;
    HBITMAP backMiddle_ = nullptr;
    HBITMAP backRight_ = nullptr;
    HBITMAP darkBack_ = nullptr;
    RECT rects_[kHitRectCount] = {};
    bool backPressed_ = false;
};
