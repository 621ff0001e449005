/*
 * Wraps a one-column report list view whose rows its owner measures and draws through
 * OnMeasureItem and OnDrawItem. Create sets the styles and the column, then forces a new measure
 * so that the fixed row height from the constructor is used. SetSize records the size and refits
 * the column. OnDrawItem fills the row, draws a raised edge and prints the row's whole text, which
 * ItemText fetches, lines_ times.
 */
#include "ui/StdListView.h"

#include "ui/ControlDpi.h"
#include "ui/StdControls.h"

#include <cwchar>

// The row height is 40 scaled pixels plus a scaled 2-pixel margin at both top and bottom.
CStdListView::CStdListView() : rowHeight_(StdControlsDpi().PxY(40) + 2 * StdControlsDpi().PxY(2)) {}

CStdListView::~CStdListView() = default;

void CStdListView::Create(HWND parent, int32_t id, int32_t lines, DWORD style) {
    const int32_t screenWidth = GetSystemMetrics(SM_CXSCREEN);
    // Starts as wide as the screen with WS_BORDER cleared; the owner sets the real place later.
    hwnd = CreateStdControl(WC_LISTVIEWW, RECT{1, 50, 1 + screenWidth, 100}, parent, id,
                            (style & ~WS_BORDER) | LVS_REPORT | LVS_NOCOLUMNHEADER, this);
    if (hwnd == nullptr) return;
    SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) | LVS_SINGLESEL | LVS_OWNERDRAWFIXED);
    SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE,
                 LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
    InsertColumn(0, L"", LVCFMT_LEFT);
    lines_ = lines;
    // The list asked for its row height while it was being made, before its
    // object was bound; a change of size makes it ask again.
    SetWindowPos(hwnd, nullptr, 0, 0, screenWidth, 51, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(hwnd, nullptr, 0, 0, screenWidth, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CStdListView::InsertColumn(int32_t index, const wchar_t* title, int32_t format) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_TEXT;
    column.fmt = format;
    column.pszText = const_cast<wchar_t*>(title);
    SendMessageW(hwnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

LRESULT CStdListView::GetItem(int32_t index, LVITEMW* item) const {
    if (hwnd == nullptr) return 0;
    item->iItem = index;
    return SendMessageW(hwnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item));
}

void CStdListView::DeleteAllItems() {
    SendMessageW(hwnd, LVM_DELETEALLITEMS, 0, 0);
}

void CStdListView::SetColumnWidth(int32_t lessScrollBar) {
    // The list's own visibility: a panel lays its list out while the panel
    // itself is still hidden, before it shows.
    if (hwnd == nullptr || (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) == 0) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    int32_t columnWidth = client.right - client.left;
    // With lessScrollBar set the column leaves room for the bar: a 240-pixel client with a
    // 13-pixel bar gives a column of 227.
    if (lessScrollBar != 0) columnWidth -= GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(hwnd, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(columnWidth, 0));
}

void CStdListView::HideScrollBar() {
    if (hwnd == nullptr) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    // The window grows by one scroll bar's width while its region keeps the old client size, so
    // the bar falls outside what is shown.
    SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left + GetSystemMetrics(SM_CXVSCROLL),
                 frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
    // The window owns the region from here on.
    SetWindowRgn(hwnd, CreateRectRgn(0, 0, client.right, client.bottom), TRUE);
}

void CStdListView::SetSize(int32_t newWidth, int32_t newHeight) {
    width = newWidth;
    height = newHeight;
    SetColumnWidth(0);
}

std::wstring CStdListView::ItemText(int32_t index) const {
    // Grows until the text fits: a row's text is never cut.
    std::wstring text(128, L'\0');
    while (true) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(text.size());
        if (GetItem(index, &item) == 0) return std::wstring();
        // wcsnlen stops at the buffer size, so the length stays bounded even without a terminator.
        const size_t length = wcsnlen(item.pszText, text.size());
        // A text that fills the buffer may have been cut, so only a shorter one is accepted: with
        // 128 characters of room, 126 is kept, but 127 doubles the buffer to 256 and reads again.
        if (length + 1 < text.size()) return std::wstring(item.pszText, length);
        text.assign(text.size() * 2, L'\0');
    }
}

LRESULT CStdListView::OnMeasureItem(HWND, WPARAM, LPARAM lParam) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (measure->CtlType == ODT_LISTVIEW) {
        measure->itemHeight = static_cast<UINT>(rowHeight_);
        // The item width leaves out one scroll bar's width and 2 more pixels.
        measure->itemWidth = static_cast<UINT>(width - GetSystemMetrics(SM_CXVSCROLL) - 2);
    }
    return 1;
}

LRESULT CStdListView::OnDrawItem(HWND, WPARAM, LPARAM lParam) {
    auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    RECT rect = draw->rcItem;
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    if (selected) {
        FillRect(draw->hDC, &rect, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    } else {
        // Unselected rows alternate by index, even ones light grey and odd ones white.
        const int stock = draw->itemID % 2 == 0 ? LTGRAY_BRUSH : WHITE_BRUSH;
        FillRect(draw->hDC, &rect, static_cast<HBRUSH>(GetStockObject(stock)));
    }
    DrawEdge(draw->hDC, &rect, EDGE_RAISED, BF_RECT);
    const COLORREF previous = SetTextColor(draw->hDC, selected ? RGB(0xFF, 0xFF, 0xC8) : RGB(0, 0, 0));
    // The text starts below the top margin that the row height includes.
    rect.top += 2 * StdControlsDpi().PxY(2);
    DrawItemText(ItemText(static_cast<int32_t>(draw->itemID)), rect, draw->hDC);
    SetTextColor(draw->hDC, previous);
    return 1;
}

void CStdListView::DrawItemText(const std::wstring& text, RECT rect, HDC dc) const {
    for (int32_t line = 0; line < lines_; ++line) {
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_CENTER);
        // Each pass draws the whole text again, PxY(25) lower, lines_ times in all.
        OffsetRect(&rect, 0, StdControlsDpi().PxY(25));
    }
}
