// The search panel's option list: a check box or a radio button per row,
// drawn from the two-state pictures 117 and 118 (left half unchecked, right
// half checked), and bold headers that cannot be chosen. The checks live in
// g_SearchItems, row for row.
#pragma once

#include "ui/CheckPictures.h"
#include "ui/StdListView.h"

class CCheckList : public CStdListView {
public:
    CCheckList();
    ~CCheckList() override;

    LRESULT OnDrawItem(HWND parent, WPARAM wParam, LPARAM lParam) override;

    // (Re)loads both pictures, which the list owns.
    void LoadBitmaps();
    const CCheckPictures& Pictures() const { return pictures_; }
    void InsertRow(int32_t row, const wchar_t* text, int32_t id);

private:
    CCheckPictures pictures_;
};
