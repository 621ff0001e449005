// The main page until the sections exist: black, with the program's title
// centred in white.
#pragma once

#include "ui/Page.h"

#include <cstdint>
#include <string>

class CPlaceholderPage : public CPage {
public:
    using CPage::CPage;

    void Create() override {}
    // The start-up's wait cursor ends here.
    void Activate() override;
    void Deactivate(int32_t newViewId) override {}
    void OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override {}
    LRESULT OnNotify(HWND window, WPARAM wParam, LPARAM lParam) override { return 0; }
    void OnPaint(HWND window, WPARAM wParam, LPARAM lParam) override;

    // Fills the page's rectangle black and centres the title in it.
    void Draw(HDC dc, const std::wstring& title) const;
};
