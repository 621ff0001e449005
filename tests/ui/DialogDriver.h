// Drives a modal dialog from a thread timer that the dialog's message loop
// dispatches: the steps run once, when the dialog is up.
#pragma once

#include <windows.h>

#include <functional>

class DialogDriver {
public:
    explicit DialogDriver(std::function<void(HWND)> steps);
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);

    static DialogDriver* current_;
    std::function<void(HWND)> steps_;
    UINT_PTR timer_ = 0;
    bool done_ = false;
};
