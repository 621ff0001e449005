// A popup of the handheld's size that stands in for the main window of a
// main page under test: the program's messages sent to it go to the page,
// as the main window hands them on.
#pragma once

#include "ui/MainPage.h"

#include <windows.h>

class MainPageWindow {
public:
    MainPageWindow();
    ~MainPageWindow();
    MainPageWindow(const MainPageWindow&) = delete;
    MainPageWindow& operator=(const MainPageWindow&) = delete;

    HWND Get() const { return window_; }
    // The page that takes the window's program messages (none: nothing
    // is handed on).
    void RouteTo(CMainPage* page) { page_ = page; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    CMainPage* page_ = nullptr;
};
