/*
 * Owner-draws the rows of a list view of search options: header rows in bold grey, and every other
 * row with a radio or check picture followed by its text. A row's id comes from the item's lParam,
 * set by InsertRow, while its checked state comes from g_SearchItems by row index, so the rows
 * must line up with that vector. Sizes are 96-dpi values scaled through StdControlsDpi.
 */
#include "ui/CheckList.h"

#include "core/Globals.h"
#include "ui/MemoryDC.h"
#include "ui/ScopedGdiObject.h"
#include "ui/ControlDpi.h"

namespace {

constexpr COLORREF kHeaderColour = RGB(0x51, 0x51, 0x51);

bool IsHeader(int32_t id) {
    return id == SEARCH_RUBRICS_HEADER || id == SEARCH_PUBLICATIONS_HEADER || id == SEARCH_PERIOD_HEADER;
}

}  // namespace

CCheckList::CCheckList() {
    // Rows are 18 design pixels tall at the controls' dpi.
    rowHeight_ = StdControlsDpi().PxY(18);
}

CCheckList::~CCheckList() = default;

void CCheckList::LoadBitmaps() {
    pictures_.Load();
}

void CCheckList::InsertRow(int32_t row, const wchar_t* text, int32_t id) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(text);
    item.lParam = id;
    // The id goes into lParam, where OnDrawItem reads it to choose between a header, a radio
    // button and a check box.
    SendMessageW(hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

LRESULT CCheckList::OnDrawItem(HWND, WPARAM, LPARAM lParam) {
    auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    HDC dc = draw->hDC;
    RECT rect = draw->rcItem;
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // A selected row gets a dashed black frame drawn with a hollow brush, so the white fill stays.
    if ((draw->itemState & ODS_SELECTED) != 0) {
        LOGBRUSH hollow{BS_HOLLOW, 0, 0};
        CScopedGdiObject pen(dc, CreatePen(PS_DASH, 1, RGB(0, 0, 0)));
        CScopedGdiObject brush(dc, CreateBrushIndirect(&hollow));
        Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    }
    const auto row = static_cast<int32_t>(draw->itemID);
    const std::wstring text = ItemText(row);
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    GetItem(row, &item);
    const auto id = static_cast<int32_t>(item.lParam);
    // A row beyond the end of g_SearchItems draws unchecked.
    const int32_t checked =
        row >= 0 && static_cast<size_t>(row) < g_SearchItems.size() ? g_SearchItems[row].checked : 0;
    const int32_t fontHeight = -StdControlsDpi().PxY(12);
    SetBkMode(dc, TRANSPARENT);
    // Header rows draw only their text, in bold grey Tahoma over the whole row.
    if (IsHeader(id)) {
        CScopedFont font(dc, L"Tahoma", fontHeight, FONT_BOLD);
        SetTextColor(dc, kHeaderColour);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
                  DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        return 1;
    }
    // Negative ids draw as radio buttons, all other ids as check boxes.
    HBITMAP picture = id < 0 ? pictures_.Radio() : pictures_.CheckBox();
    RECT textRect = rect;
    if (picture != nullptr) {
        // Half 1 of the picture shows checked and half 0 unchecked, drawn 10 px in and centred
        // vertically; the text starts 20 px plus one half's width from the left.
        DrawPictureHalf(dc, picture, checked != 0 ? 1 : 0, rect.left + StdControlsDpi().PxX(10), (rect.top + rect.bottom) / 2);
        textRect.left = rect.left + StdControlsDpi().PxX(20) + PictureHalfWidth(picture);
    } else {
        // Without a picture, a 10 by 10 rectangle stands in and the text starts at 15 px.
        Rectangle(dc, rect.left, rect.top, rect.left + StdControlsDpi().PxX(10), rect.top + StdControlsDpi().PxY(10));
        textRect.left = rect.left + StdControlsDpi().PxX(15);
    }
    CScopedFont font(dc, L"Tahoma", fontHeight, 0);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
              DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    return 1;
}
