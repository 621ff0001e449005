// A popup of the handheld's size that stands in for the main window of a
// main page under test: the program's messages sent to it go to the page,
// as the main window hands them on, and each one handed on is counted, so
// that a test can wait for the page to have handled the answer it needs.
#pragma once

#include "ui/MainPage.h"

#include <windows.h>

#include <utility>
#include <vector>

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
    // How many of the message the page has handled (returned from), in all
    // or with the wParam given (WM_DATA_READY's section and level).
    size_t Handled(UINT message) const;
    size_t Handled(UINT message, WPARAM wParam) const;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    CMainPage* page_ = nullptr;
    std::vector<std::pair<UINT, WPARAM>> handled_;
};
