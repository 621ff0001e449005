/*
 * Reads the splash picture lazily: Create frees any old picture and marks a new one as wanted, and
 * the first call to Picture, through Draw or HasPicture, reads the file and clears that mark.
 * Deactivate and the destructor free the picture through FreePicture, which also clears the mark,
 * so a page deactivated before it is ever drawn never reads the file.
 */
#include "ui/SplashPage.h"

#include "core/Options.h"
#include "platform/aygshell/aygshell.h"
#include "ui/MemoryDC.h"
#include "ui/ScopedGdiObject.h"

CSplashPage::~CSplashPage() {
    FreePicture();
}

void CSplashPage::Create() {
    FreePicture();
    pictureWanted_ = true;
}

HBITMAP CSplashPage::Picture() const {
    if (pictureWanted_) {
        pictureWanted_ = false;
        // The mark is cleared before the read, so a missing or unreadable file leaves a null
        // picture that is not read again until the next Create.
        picture_ = SHLoadImageFile((GetOptions().ProgramFolder() + L"\\splash.bmp").c_str());
    }
    return picture_;
}

void CSplashPage::Deactivate(int32_t) {
    FreePicture();
}

void CSplashPage::OnPaint(HWND window, WPARAM, LPARAM) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    Draw(dc, paint.rcPaint, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    EndPaint(window, &paint);
}

void CSplashPage::Draw(HDC dc, const RECT& area, int32_t screenWidth, int32_t screenHeight) const {
    {
        CScopedBrush background(dc, kSplashBackground);
        PatBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, PATCOPY);
    }
    if (Picture() == nullptr) return;
    // Picture() has just loaded the bitmap, so picture_ holds it here.
    CMemoryDC picture(dc, picture_);
    BitBlt(dc, (screenWidth - picture.width) / 2, (screenHeight - picture.height) / 2, picture.width, picture.height,
           picture.dc, 0, 0, SRCCOPY);
}

void CSplashPage::FreePicture() {
    if (picture_ != nullptr) DeleteObject(picture_);
    picture_ = nullptr;
    pictureWanted_ = false;
}
