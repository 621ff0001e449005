#include "ui/SplashPage.h"

#include "core/Options.h"
#include "platform/aygshell/aygshell.h"

CSplashPage::~CSplashPage() {
    FreePicture();
}

void CSplashPage::Create() {
    FreePicture();
    picture_ = SHLoadImageFile((GetOptions().ProgramFolder() + L"\\splash.bmp").c_str());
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
    HBRUSH background = CreateSolidBrush(kSplashBackground);
    FillRect(dc, &area, background);
    DeleteObject(background);
    if (picture_ == nullptr) return;
    BITMAP size{};
    GetObjectW(picture_, sizeof(size), &size);
    // LOCAL STAND-IN until CMemoryDC lands with the drawing helpers.
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(source, picture_);
    BitBlt(dc, (screenWidth - size.bmWidth) / 2, (screenHeight - size.bmHeight) / 2, size.bmWidth, size.bmHeight,
           source, 0, 0, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
}

void CSplashPage::FreePicture() {
    if (picture_ != nullptr) DeleteObject(picture_);
    picture_ = nullptr;
}
