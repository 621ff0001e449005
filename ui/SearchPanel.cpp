/*
 * Runs the search section's panel window. Create makes the window and stores the object in its
 * user data so that SearchPanelProc can route messages to it. CreateChildren makes the edit box,
 * the owner-drawn GO button, the label and the check list, and Layout places them in 96-dpi design
 * units scaled by SearchPanelDpi. The check list mirrors the shared g_SearchItems, whose rows taps
 * toggle in place. Whether the destructor ends the panel or its parent does, the child objects are
 * detached from their windows before the panel's own window goes.
 */
#include "ui/SearchPanel.h"

#include "core/Globals.h"
#include "core/Measures.h"
#include "core/ScreenState.h"
#include "core/StringTable.h"
#include "ui/BitmapCache.h"
#include "ui/MemoryDC.h"
#include "ui/MessageBox.h"
#include "core/Messages.h"
#include "ui/ScopedGdiObject.h"
#include "ui/ControlDpi.h"
#include "ui/StdControls.h"

namespace {

const wchar_t kSearchPanelClass[] = L"searchpanel";
// The GO button's picture holds two states stacked vertically: normal in the top half, pressed in
// the bottom.
constexpr int32_t kGoPicture = 126;
constexpr COLORREF kBandColour = RGB(0xCC, 0xE0, 0xEA);
// The edit box's text: the check list's size, this far inside the frame.
constexpr int32_t kEditTextSize = 12;
constexpr int32_t kEditTextMargin = 3;

std::wstring Lang(const wchar_t* key) {
    return GetStringTable().GetString(key);
}

void ShowSearchBox(const wchar_t* key) {
    ShowScreenMessageBox(nullptr, Lang(key).c_str(), Lang(L"title").c_str(), MB_OK);
}

}  // namespace

CSearchPanel::CSearchPanel() {
    width = 100;
    height = 100;
}

CSearchPanel::~CSearchPanel() {
    // The panel's window takes its children with it; none of them may be
    // destroyed again by its object.
    if (hwnd != nullptr) {
        HWND window = hwnd;
        DetachChildren();
        // Clearing the user data first makes SearchPanelProc find no panel for the WM_NCDESTROY
        // that DestroyWindow sends, so the children are not detached a second time.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
        hwnd = nullptr;
    }
}

void CSearchPanel::DetachChildren() {
    // The edit box gets its own procedure back before its object goes.
    if (edit_.GetHwnd() != nullptr && edit_.OriginalProc() != nullptr) {
        SetWindowLongPtrW(edit_.GetHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit_.OriginalProc()));
    }
    for (CWindowBase* child : {static_cast<CWindowBase*>(&edit_), static_cast<CWindowBase*>(&button_),
                               static_cast<CWindowBase*>(&label_), static_cast<CWindowBase*>(&list_)}) {
        // Lookups through a child window's user data no longer reach an object that may be gone.
        if (child->GetHwnd() != nullptr) SetWindowLongPtrW(child->GetHwnd(), GWLP_USERDATA, 0);
        child->DetachWindow();
    }
}

HWND CSearchPanel::Create(HWND parent, HINSTANCE instance, int32_t id) {
    // Shared by every panel, so the class is registered once per process.
    static std::atomic<ATOM> registered{0};
    RegisterControlClass(registered, kSearchPanelClass, SearchPanelProc, instance, WHITE_BRUSH);
    controlId_ = id;
    // Created hidden at the constructor's 100 by 100 size until Layout places it.
    hwnd = CreateWindowExW(0, kSearchPanelClass, kSearchPanelClass, WS_CHILD, 0, 0, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (hwnd != nullptr) {
        // Messages sent before this point, such as WM_CREATE, find no panel and go to
        // DefWindowProcW.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<CWindowBase*>(this)));
    }
    return hwnd;
}

void CSearchPanel::CreateChildren() {
    edit_.Create(hwnd, SEARCH_EDIT_ID, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    edit_.LimitText(kSearchTextLimit);
    // The system's own font is small and narrow, and its text touches the frame.
    SendMessageW(edit_.GetHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(edit_.CreateFont(L"Tahoma", kEditTextSize)),
                 FALSE);
    // At 192 dpi this is MulDivRound(3, 192, 96) = 6 pixels on each side.
    const int32_t margin = SearchPanelDpi().PxX(kEditTextMargin);
    SendMessageW(edit_.GetHwnd(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(margin, margin));
    button_.Create(hwnd, SEARCH_BUTTON_ID, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW);
    SetWindowTextW(button_.GetHwnd(), L"GO");
    // The negative height asks for a character height of 12 design pixels.
    label_.Create(hwnd, SEARCH_LABEL_ID, L"Tahoma", -SearchPanelDpi().PxY(12), WS_CHILD | WS_VISIBLE | SS_CENTER);
    label_.SetText(Lang(L"searchparams").c_str());
    list_.Create(hwnd, SEARCH_LIST_ID, 1, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    // Once: the pictures are the same for every size of the panel.
    list_.LoadBitmaps();
}

void CSearchPanel::Layout(const RECT& rect) {
    CWindowBase::SetRect(rect);
    const int32_t w = rect.right - rect.left;
    const int32_t h = rect.bottom - rect.top;
    // At 96 dpi and a width of 240, the edit box spans (5, 20) to (180, 40), and the button spans
    // (185, 19) to (235, 40), one pixel taller at the top. The label then runs from y 50 to 65,
    // and the list from y 70 to the panel's right and bottom edges.
    edit_.SetRect(RECT{SearchPanelDpi().PxX(5), SearchPanelDpi().PxY(5) + SearchPanelDpi().PxY(15), w - SearchPanelDpi().PxX(60), SearchPanelDpi().PxY(25) + SearchPanelDpi().PxY(15)});
    button_.SetRect(RECT{w - SearchPanelDpi().PxX(55), SearchPanelDpi().PxY(5) + SearchPanelDpi().PxY(15) - SearchPanelDpi().PxY(1), w - SearchPanelDpi().PxX(5), SearchPanelDpi().PxY(25) + SearchPanelDpi().PxY(15)});
    const int32_t labelTop = SearchPanelDpi().PxY(25) + SearchPanelDpi().PxY(15) + SearchPanelDpi().PxY(10);
    label_.SetRect(RECT{SearchPanelDpi().PxX(5), labelTop, w - SearchPanelDpi().PxX(5), labelTop + SearchPanelDpi().PxY(15)});
    list_.SetRect(RECT{SearchPanelDpi().PxX(5), labelTop + SearchPanelDpi().PxY(15) + SearchPanelDpi().PxY(5), w, h});
    list_.SetColumnWidth(0);
    list_.HideScrollBar();
    // The whole panel is erased because OnPaint draws its band and lines across the full width.
    InvalidateRect(hwnd, nullptr, TRUE);
}

void CSearchPanel::FillRows() {
    list_.DeleteAllItems();
    for (size_t i = 0; i < g_SearchItems.size(); ++i) {
        // The row index is the item's position in g_SearchItems, which OnListTap relies on when it
        // maps the focused row back to the vector.
        list_.InsertRow(static_cast<int32_t>(i), g_SearchItems[i].text.c_str(), g_SearchItems[i].id);
    }
    // The edit box is reset to g_SearchText, which BuildSearchPath and LoadSearchParams set.
    edit_.SetText(g_SearchText.c_str());
}

void CSearchPanel::RefillList() {
    FillRows();
    list_.Show();
    list_.SetColumnWidth(1);
    list_.Invalidate(list_.GetHwnd());
}

void CSearchPanel::RefreshTexts() {
    label_.SetText(Lang(L"searchparams").c_str());
    static const struct {
        int32_t id;
        const wchar_t* key;
    } kTexts[] = {{SEARCH_RUBRICS_HEADER, L"search_rubrics"}, {SEARCH_PUBLICATIONS_HEADER, L"search_issues"},
                  {SEARCH_PERIOD_HEADER, L"search_date"},     {SEARCH_DAY, L"day"},
                  {SEARCH_WEEK, L"week"},                     {SEARCH_MONTH, L"month"},
                  {SEARCH_YEAR, L"year"}};
    // Only these fixed entries are renamed; rubric and publication names keep the texts they came
    // with, and an id with no item is skipped.
    for (const auto& entry : kTexts) SetSearchItemText(Lang(entry.key), entry.id);
    FillRows();
    // The list is shown again only if it was visible, so a hidden list stays hidden.
    if (list_.IsVisible() != 0) list_.Show();
    list_.SetColumnWidth(0);
}

void CSearchPanel::FocusEdit() {
    edit_.SetFocus();
    edit_.SetSel(-1, -1);
}

size_t CSearchPanel::FindItem(int32_t id) {
    for (size_t i = 0; i < g_SearchItems.size(); ++i) {
        if (g_SearchItems[i].id == id) return i;
    }
    // The vector's size means "not found"; callers compare against it.
    return g_SearchItems.size();
}

int32_t CSearchPanel::IsItemChecked(int32_t id) {
    const size_t at = FindItem(id);
    return at < g_SearchItems.size() ? g_SearchItems[at].checked : 0;
}

void CSearchPanel::StartSearch() {
    const std::wstring text = edit_.GetText();
    if (TrimmedLength(text) == 0) {
        ShowSearchBox(L"inputsearchstring");
        return;
    }
    HideSip();
    // This also fails when the publications header exists but none of its items is checked.
    if (CheckedPublicationIds().empty()) {
        ShowSearchBox(L"search_no_issue");
        return;
    }
    // BuildSearchPath copies the edit text into g_SearchText before SaveSearchParams writes it, so
    // the file keeps the words of this search.
    BuildSearchPath(*this);
    SaveSearchParams();
    // Posted rather than sent, so the parent runs the search after this handler returns; the
    // notification code is 0.
    PostMessageW(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(controlId_), 0);
}

void CSearchPanel::OnListTap(const NMITEMACTIVATE& tap) {
    // Only taps within 20 design pixels of the row's left edge change a check.
    if (tap.ptAction.x > SearchPanelDpi().PxX(20)) return;
    const auto row = static_cast<int32_t>(
        SendMessageW(list_.GetHwnd(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (row < 0 || static_cast<size_t>(row) >= g_SearchItems.size()) return;
    SearchItem& item = g_SearchItems[row];
    // Positive ids, rubrics and publications, toggle independently. Ids in the period range act as
    // one choice. Anything else, such as a header, is ignored.
    if (item.id > 0) {
        item.checked = item.checked != 0 ? 0 : 1;
    } else if (item.id <= SEARCH_DAY && item.id >= SEARCH_YEAR) {
        // The periods are the list's last items as BuildSearchItems adds them. Clearing from the
        // day item to the end therefore unchecks every period and leaves the tapped one as the
        // only check among them.
        for (size_t i = FindItem(SEARCH_DAY); i < g_SearchItems.size(); ++i) g_SearchItems[i].checked = 0;
        item.checked = 1;
    } else {
        return;
    }
    InvalidateRect(list_.GetHwnd(), nullptr, FALSE);
}

LRESULT CSearchPanel::OnChildDrawItem(WPARAM wParam, LPARAM lParam) {
    if (wParam == SEARCH_BUTTON_ID) {
        auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        HBITMAP picture = GetBitmapCache().GetBitmap(kGoPicture, 1);
        // Without a picture the button is left undrawn, but the item still counts as handled.
        if (picture == nullptr) return 1;
        BITMAP info{};
        GetObjectW(picture, sizeof(info), &info);
        // A 40 by 60 picture gives 30 rows per state; a pressed button copies rows 30 to 59.
        const int32_t half = info.bmHeight / 2;
        CMemoryDC source(draw->hDC, picture);
        BitBlt(draw->hDC, draw->rcItem.left, draw->rcItem.top, info.bmWidth, half, source.dc, 0,
               (draw->itemState & ODS_SELECTED) != 0 ? half : 0, SRCCOPY);
        return 1;
    }
    // Any other owner-drawn child is passed to its own object, and the result is 0 when the id has
    // no object.
    CWindowBase* child = StdControlObject(GetDlgItem(hwnd, static_cast<int>(wParam)));
    return child != nullptr ? child->OnDrawItem(hwnd, wParam, lParam) : 0;
}

LRESULT CSearchPanel::OnChildMeasureItem(WPARAM wParam, LPARAM lParam) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (wParam == SEARCH_BUTTON_ID) {
        HBITMAP picture = GetBitmapCache().GetBitmap(kGoPicture, 1);
        BITMAP info{};
        // Without a picture the item is measured as 0 by 0.
        if (picture != nullptr) GetObjectW(picture, sizeof(info), &info);
        measure->itemWidth = static_cast<UINT>(info.bmWidth);
        measure->itemHeight = static_cast<UINT>(info.bmHeight / 2);
        return 1;
    }
    CWindowBase* child = StdControlObject(GetDlgItem(hwnd, static_cast<int>(wParam)));
    return child != nullptr ? child->OnMeasureItem(hwnd, wParam, lParam) : 0;
}

LRESULT CSearchPanel::OnPaint(HDC dc, PAINTSTRUCT*) {
    RECT client{};
    GetClientRect(hwnd, &client);
    const int32_t w = client.right;
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // At 96 dpi the band is 47 pixels tall, and the title fills its top 17.
    const int32_t bandBottom = SearchPanelDpi().PxY(30) + SearchPanelDpi().PxY(17);
    FillSolid(dc, RECT{0, 0, w, bandBottom}, kBandColour);
    {
        const std::wstring title = Lang(L"search_logo");
        RECT titleRect{0, 0, w, SearchPanelDpi().PxY(17)};
        // The block's end deselects and deletes the font right after the title is drawn, before
        // the lines are drawn.
        CScopedFont font(dc, L"Tahoma", -SearchPanelDpi().PxY(10), FONT_BOLD | FONT_CLEARTYPE);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &titleRect,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    const struct {
        int32_t above;
        COLORREF colour;
    } kLines[] = {{3, RGB(0x88, 0xA3, 0xBC)}, {2, RGB(0xD3, 0xD3, 0xD3)}, {1, RGB(0xF0, 0xF0, 0xF0)}};
    for (const auto& line : kLines) {
        CScopedPen pen(dc, SearchPanelDpi().PxY(1), line.colour);
        const int32_t y = bandBottom - SearchPanelDpi().PxY(line.above);
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, w, y);
    }
    return 0;
}

LRESULT CALLBACK SearchPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* panel = static_cast<CSearchPanel*>(StdControlObject(window));
    // Before Create stores the object, and after detaching, the window acts as a plain default
    // window.
    if (panel == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            panel->OnPaint(dc, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_DRAWITEM:
            return panel->OnChildDrawItem(wParam, lParam);
        case WM_MEASUREITEM:
            return panel->OnChildMeasureItem(wParam, lParam);
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // Only clicks from the option list are acted on; every other notification returns 0.
            if (header->idFrom == SEARCH_LIST_ID && header->code == NM_CLICK) {
                panel->OnListTap(*reinterpret_cast<const NMITEMACTIVATE*>(lParam));
            }
            return 0;
        }
        case WM_COMMAND:
            // Any notification from the button starts a search, not only a click.
            if (LOWORD(wParam) == SEARCH_BUTTON_ID) panel->StartSearch();
            return 0;
        case WM_NEXT_SECTION:
            if (wParam != 0) {
                panel->Edit().SetFocus();
            } else {
                panel->List().SetFocus();
            }
            return 0;
        case WM_NCDESTROY:
            // Destroyed with its parent: the objects forget their windows.
            panel->DetachChildren();
            // After this, messages that still reach the handle find no panel and go to
            // DefWindowProcW.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            panel->DetachWindow();
            return DefWindowProcW(window, message, wParam, lParam);
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
