// A plain top-level window for controls to live in during tests.
#pragma once

#include "MessagePump.h"

#include <windows.h>

class TestParentWindow {
public:
    TestParentWindow();
    ~TestParentWindow();
    TestParentWindow(const TestParentWindow&) = delete;
    TestParentWindow& operator=(const TestParentWindow&) = delete;

    HWND Get() const { return window_; }
    // Destroys the window early (its children go with it).
    void Destroy();

private:
    HWND window_ = nullptr;
};
