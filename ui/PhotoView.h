// One photo of a gallery full size on black (window "photoview"), with its
// caption in a darkened band at the top and its description in a black
// band at the bottom; taps, swipes and keys become navigation requests
// (WM_NAVIGATE posted to the parent).
//
// The picture arrives from the image thread through WM_IMAGE_READY; the
// view keeps only the picture of the key it awaits and owns it from then on.
#pragma once

#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>
#include <string>

class CPhotoView : public CCustomControl {
public:
    CPhotoView() = default;
    ~CPhotoView() override;

    // Deletes the current picture and owns this one; a null picture marks
    // the picture (or, without a photo, the gallery) as failed, offline or not.
    void SetBitmap(HBITMAP bitmap);
    // Deletes the picture, forgets the failure, empties caption and
    // description, and repaints.
    void Clear();
    // The control's width, and its height less the description band (the
    // full height without a description).
    void MeasureDescription(int32_t& outWidth, int32_t& outHeight) const;

    LRESULT OnPaint(HDC dc, PAINTSTRUCT* paint) override;
    LRESULT OnLButtonDown(int32_t x, int32_t y) override;
    LRESULT OnLButtonUp(int32_t x, int32_t y) override;
    LRESULT OnEraseBkgnd(HDC dc) override { return 1; }
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    HBITMAP Picture() const { return picture_; }
    bool CaptionsHidden() const { return captionsHidden_; }
    // The language key of the text shown without a picture: "loading", or
    // why the picture or gallery did not come.
    const wchar_t* StateTextKey() const;

    // Written by the content page.
    std::wstring caption;
    std::wstring description;
    int32_t photoIndex = 0;  // -1: no photo to show, only the state text
    uint32_t awaitedKey = 0;  // 0: none
    // An archived photo (or, with no photo shown, a gallery) that was never
    // downloaded, while offline: said so instead of "noinet" (reset by Clear).
    bool notSaved = false;

private:
    LRESULT OnImageReady(WPARAM key, HBITMAP bitmap);
    bool OnKeyUp(WPARAM key);
    void ToggleCaptions();
    void PaintPictureOrState(HDC dc) const;
    // "loading", or why the picture or gallery did not come, in the reader's language.
    void PaintStateText(HDC dc) const;
    void PaintCaption(HDC dc) const;
    void PaintDescription(HDC dc) const;

    bool failed_ = false;
    // The failure came while offline: "noinet" instead of "noimage" or "nophotos".
    bool failedOffline_ = false;
    HBITMAP picture_ = nullptr;
    bool captionsHidden_ = false;
    int32_t downX_ = 0;
    int32_t downY_ = 0;
};
