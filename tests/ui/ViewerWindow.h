// A window standing in for an article viewer: keeps every picture record
// that the main page gives it (DTM_SETIMAGE) and deletes the bitmaps that it
// was given to own when it goes.
#pragma once

#include "platform/htmlview/htmlview.h"

#include <windows.h>

#include <vector>

struct ViewerWindow {
    ViewerWindow();
    ~ViewerWindow();
    ViewerWindow(const ViewerWindow&) = delete;
    ViewerWindow& operator=(const ViewerWindow&) = delete;

    // Every record given since the last window was made.
    static std::vector<HtmlViewImage>& Given();

    HWND window = nullptr;
};
