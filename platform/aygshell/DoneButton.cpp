// The Done (OK) target of the device's title bar for the dialogs that the
// shell makes full screen: on the desktop a small "OK" button in the
// dialog's top-right corner, kept there when the dialog changes size. A tap
// sends IDOK to the dialog, as the device's title bar does.
#include "platform/aygshell/DoneButton.h"

namespace {

const wchar_t kPreviousProcProperty[] = L"NorvaleDoneButtonPreviousProc";
constexpr int kMargin = 2;

// 20 x 40 design pixels, scaled to the screen.
SIZE ButtonSize(HWND dialog) {
    HDC dc = GetDC(dialog);
    const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc != nullptr) ReleaseDC(dialog, dc);
    return SIZE{MulDiv(40, dpi, 96), MulDiv(20, dpi, 96)};
}

void PlaceButton(HWND dialog) {
    HWND button = GetDlgItem(dialog, IDOK);
    if (button == nullptr) return;
    RECT client{};
    GetClientRect(dialog, &client);
    const SIZE size = ButtonSize(dialog);
    SetWindowPos(button, HWND_TOP, client.right - size.cx - kMargin, kMargin, size.cx, size.cy, SWP_NOACTIVATE);
}

LRESULT CALLBACK DialogWithDoneButtonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto previous = reinterpret_cast<WNDPROC>(GetPropW(dialog, kPreviousProcProperty));
    if (previous == nullptr) return DefWindowProcW(dialog, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(dialog, kPreviousProcProperty);
        return CallWindowProcW(previous, dialog, message, wParam, lParam);
    }
    const LRESULT result = CallWindowProcW(previous, dialog, message, wParam, lParam);
    if (message == WM_SIZE) PlaceButton(dialog);
    return result;
}

}  // namespace

void AddDoneButton(HWND dialog) {
    if (GetDlgItem(dialog, IDOK) != nullptr) return;
    HWND button = CreateWindowExW(0, L"button", L"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 1, 1, dialog,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), GetModuleHandleW(nullptr),
                                  nullptr);
    if (button == nullptr) return;
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    const LONG_PTR previous = GetWindowLongPtrW(dialog, GWLP_WNDPROC);
    if (SetPropW(dialog, kPreviousProcProperty, reinterpret_cast<HANDLE>(previous))) {
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogWithDoneButtonProc));
    }
    PlaceButton(dialog);
}
