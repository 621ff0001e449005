// The splash page (view 2): the picture "\splash.bmp" of the program folder
// centred on the screen over a yellow background. It is created with the
// views and never activated; the Deactivate that AddView calls frees the
// picture at once, so it paints the background only. The picture is read
// when it is first needed, not by Create: at start it never is, and its
// decoder cost every start a few hundredths of a second.
#pragma once

#include "ui/Page.h"

#include <cstdint>

constexpr int32_t kSplashPageViewId = 2;
// The background: red 0xFF, green 0xFF, blue 0x37.
constexpr COLORREF kSplashBackground = 0x37FFFF;

class CSplashPage : public CPage {
public:
    using CPage::CPage;
    ~CSplashPage() override;

    // Takes the picture (read when first drawn or asked for); none when the
    // file is missing or holds no picture.
    void Create() override;
    void Activate() override {}
    // Frees the picture.
    void Deactivate(int32_t newViewId) override;
    void OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override {}
    LRESULT OnNotify(HWND window, WPARAM wParam, LPARAM lParam) override { return 0; }
    void OnPaint(HWND window, WPARAM wParam, LPARAM lParam) override;

    // Fills the area with the background and copies the picture whole with
    // its top-left corner at ((screen width - its width) / 2, (screen height
    // - its height) / 2), the divisions truncating; a larger picture is cut
    // off by the screen.
    void Draw(HDC dc, const RECT& area, int32_t screenWidth, int32_t screenHeight) const;

    bool HasPicture() const { return Picture() != nullptr; }

private:
    HBITMAP Picture() const;
    void FreePicture();

    // Reading the file is put off until the picture is needed; the page
    // still holds the picture from Create until Deactivate.
    mutable HBITMAP picture_ = nullptr;
    mutable bool pictureWanted_ = false;
};
