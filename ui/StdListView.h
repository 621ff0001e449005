// The platform's list view in report mode behind a window object: one
// column, no header, owner-drawn rows of a fixed height.
#pragma once

#include "ui/WindowBase.h"

#include <commctrl.h>

#include <string>

class CStdListView : public CWindowBase {
public:
    CStdListView();
    ~CStdListView() override;

    LRESULT OnDrawItem(HWND parent, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnMeasureItem(HWND parent, WPARAM wParam, LPARAM lParam) override;
    void SetSize(int32_t newWidth, int32_t newHeight) override;
    using CWindowBase::Create;
    void Create(HWND parent, int32_t id, int32_t lines, DWORD style);

    void InsertColumn(int32_t index, const wchar_t* title, int32_t format);
    // 0 without a window.
    LRESULT GetItem(int32_t index, LVITEMW* item) const;
    void DeleteAllItems();
    // Only while the list is visible; lessScrollBar leaves the platform's
    // scroll-bar width out.
    void SetColumnWidth(int32_t lessScrollBar);
    // Cuts the list's own scroll bar away (the list still scrolls).
    void HideScrollBar();
    // The row's text, at most 127 characters.
    std::wstring ItemText(int32_t index) const;
    void DrawItemText(const std::wstring& text, RECT rect, HDC dc) const;

    int32_t RowHeight() const { return rowHeight_; }

protected:
    int32_t lines_ = 1;
    int32_t rowHeight_;
};
