/*
 * The main window's pages share this base behaviour. It records each page's size and shows or
 * hides the page's child controls, which it finds on the main window by ids built as the view id
 * times 100 plus an offset.
 */
#include "ui/Page.h"

#include <algorithm>

CPage::CPage(HWND mainWindowHandle, int32_t id) : viewId(id), mainWindow(mainWindowHandle) {}

void CPage::SetSize(int32_t newWidth, int32_t newHeight) {
    width = newWidth;
    height = newHeight;
}

void CPage::ShowChildren(int32_t from, int32_t to, std::initializer_list<int32_t> keptHidden) {
    ShowChildWindows(from, to, SW_SHOWNORMAL, keptHidden);
}

void CPage::HideChildren(int32_t from, int32_t to) {
    ShowChildWindows(from, to, SW_HIDE, {});
}

void CPage::ShowChildWindows(int32_t from, int32_t to, int command, std::initializer_list<int32_t> skipped) {
    const int32_t base = viewId * 100;
    // Both ends of the range are left out. For view 3 with from 0 and to 10, the ids touched are
    // 302 to 309.
    for (int32_t id = base + from + 2; id <= base + to - 1; ++id) {
        // Each skipped entry is an offset k and is compared with id - base, not with the full id.
        if (std::find(skipped.begin(), skipped.end(), id - base) != skipped.end()) continue;
        HWND child = GetDlgItem(mainWindow, id);
        // Ids that have no child window are passed over.
        if (child != nullptr) ShowWindow(child, command);
    }
}
