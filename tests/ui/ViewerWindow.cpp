/*
 * Registers a popup window class whose procedure copies each DTM_SETIMAGE record into a
 * function-static list and answers 1, leaving other messages to the default procedure. The
 * constructor empties that list and the destructor deletes the bitmaps of records marked as owned.
 */
#include "ViewerWindow.h"

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == DTM_SETIMAGE) {
        // lParam must point at an HtmlViewImage; the record is copied, so the sender's struct may
        // go once the send returns.
        ViewerWindow::Given().push_back(*reinterpret_cast<const HtmlViewImage*>(lParam));
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

ViewerWindow::ViewerWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TestViewerWindow";
    RegisterClassW(&wc);
    window = CreateWindowW(L"TestViewerWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    Given().clear();
}

ViewerWindow::~ViewerWindow() {
    for (const HtmlViewImage& image : Given()) {
        // Only records with a nonzero own have their bitmap deleted here.
        if (image.own != 0) DeleteObject(image.bitmap);
    }
    Given().clear();
    DestroyWindow(window);
}

std::vector<HtmlViewImage>& ViewerWindow::Given() {
    static std::vector<HtmlViewImage> given;
    return given;
}
