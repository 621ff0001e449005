// The settings dialog: language, news period, automatic updates and
// pictures. The buttons' checks live in a window property of each button,
// so they survive the relayout when the screen turns.
#include "core/Options.h"
#include "core/ScreenState.h"
#include "ui/CheckPictures.h"
#include "ui/DialogSupport.h"
#include "ui/Dialogs.h"
#include "ui/MemoryDC.h"
#include "core/Messages.h"
#include "ui/ControlDpi.h"

namespace {

// Name of the window property that holds a button's check state; a non-null value means checked,
// and a missing or null property means unchecked.
const wchar_t kCheckedProperty[] = L"{2409D058-BBF2-4788-A7C3-8C6F62AA8E0F}";

// Pairs a control id with the language key whose text SetLanguageTexts puts on that control.
struct SettingsControl {
    int32_t id;
    const wchar_t* key;
};
// The nine controls with the language keys of their texts.
const SettingsControl kControls[] = {
    {IDC_LANGUAGE_LABEL, L"language"}, {IDC_RUSSIAN, L"russian"},       {IDC_ENGLISH, L"english"},
    {IDC_PERIOD_LABEL, L"news_save_period"}, {IDC_ONE_DAY, L"one_day"}, {IDC_THREE_DAYS, L"three_days"},
    {IDC_SEVEN_DAYS, L"seven_days"},   {IDC_AUTOUPDATE, L"autoupdate"}, {IDC_AUTOIMAGES, L"autoimages"},
};
// These seven buttons carry the check property, are subclassed in OnInitDialog, are drawn by
// DrawButton and lose the property in RemoveCheckedProperties.
const int32_t kButtons[] = {IDC_AUTOUPDATE, IDC_ONE_DAY, IDC_THREE_DAYS, IDC_SEVEN_DAYS,
                            IDC_RUSSIAN,    IDC_ENGLISH, IDC_AUTOIMAGES};

// Owned by the open dialog, deleted on its WM_DESTROY.
HFONT g_LabelFont = nullptr;
// Holds the check-box and radio pictures; they are loaded in OnInitDialog and freed by
// FreeDialogObjects.
CCheckPictures g_Pictures;

// A window's properties must be gone before the window is.
void RemoveCheckedProperties(HWND dialog) {
    // Runs on WM_DESTROY, before FreeDialogObjects, while the buttons still exist.
    for (int32_t id : kButtons) RemovePropW(GetDlgItem(dialog, id), kCheckedProperty);
}

void FreeDialogObjects() {
    // Nulling the handle after deleting it lets a second call, from OnInitDialog or WM_DESTROY,
    // delete nothing.
    if (g_LabelFont != nullptr) DeleteObject(g_LabelFont);
    g_LabelFont = nullptr;
    g_Pictures.Free();
}

int32_t IsChecked(HWND dialog, int32_t id) {
    // Reads 1 only for a non-null property, so a button that was never set and one set to 0 both
    // read 0.
    return GetPropW(GetDlgItem(dialog, id), kCheckedProperty) != nullptr ? 1 : 0;
}

void SetChecked(HWND dialog, int32_t id, int32_t checked) {
    // The 0 or 1 is stored as the handle value itself; storing 0 keeps the property but as a null
    // handle, which IsChecked reads as unchecked.
    SetPropW(GetDlgItem(dialog, id), kCheckedProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(checked)));
}

void Redraw(HWND dialog, int32_t id) {
    // FALSE leaves the background alone, because DrawButton fills the whole button white itself.
    InvalidateRect(GetDlgItem(dialog, id), nullptr, FALSE);
}

// Only one of the group's buttons is checked.
void ChooseInGroup(HWND dialog, std::initializer_list<int32_t> group, int32_t chosen) {
    // All states are set before any redraw, so each repaint sees the group's final state rather
    // than a half-updated one.
    for (int32_t id : group) SetChecked(dialog, id, id == chosen ? 1 : 0);
    for (int32_t id : group) Redraw(dialog, id);
}

void SetLanguageTexts(HWND dialog) {
    for (const SettingsControl& control : kControls) {
        // The empty default is what a missing key shows; WM_SIZE calls this again after each
        // relayout.
        SetDlgItemTextW(dialog, control.id, DialogText(control.key, L"").c_str());
    }
}

// Moves the controls to the places of the template (in dialog units).
void LayOutFromTemplate(HWND dialog, int32_t templateId) {
    DWORD size = 0;
    const DLGTEMPLATE* header = LoadDialogTemplate(templateId, size);
    // Gives up, leaving the controls where they are, when the template is missing or shorter than
    // its fixed header.
    if (header == nullptr || size < sizeof(DLGTEMPLATE)) return;
    const auto* base = reinterpret_cast<const BYTE*>(header);
    const auto* words = reinterpret_cast<const WORD*>(header + 1);
    // Menu, class and title: each 0, 0xFFFF and an ordinal, or a string.
    auto skipNameOrOrdinal = [](const WORD* at) {
        // A 0 word means no name, 0xFFFF is followed by one ordinal word, and anything else is a
        // zero-terminated string that is skipped up to and past its terminator.
        if (*at == 0) return at + 1;
        if (*at == 0xFFFF) return at + 2;
        while (*at != 0) ++at;
        return at + 1;
    };
    // The menu, window class and title follow the header in that order.
    words = skipNameOrOrdinal(skipNameOrOrdinal(skipNameOrOrdinal(words)));
    // With DS_SETFONT a point-size word comes first, and then the typeface name.
    if ((header->style & DS_SETFONT) != 0) words = skipNameOrOrdinal(words + 1);
    for (WORD i = 0; i < header->cdit; ++i) {
        // Items start on DWORD boundaries.
        const auto offset = (reinterpret_cast<const BYTE*>(words) - base + 3) & ~static_cast<ptrdiff_t>(3);
        // Stops before any item whose fixed part would run past the end of the resource.
        if (offset + static_cast<ptrdiff_t>(sizeof(DLGITEMTEMPLATE)) > static_cast<ptrdiff_t>(size)) return;
        const auto* item = reinterpret_cast<const DLGITEMTEMPLATE*>(base + offset);
        RECT place{item->x, item->y, item->x + item->cx, item->y + item->cy};
        // Converts dialog units to pixels using this dialog's font, so both templates scale the
        // same way.
        MapDialogRect(dialog, &place);
        SetWindowPos(GetDlgItem(dialog, item->id), nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // After the item's fixed part come its class and its title, each as a name or an ordinal.
        words = skipNameOrOrdinal(skipNameOrOrdinal(reinterpret_cast<const WORD*>(item + 1)));
        // Then comes a word giving the size in bytes of the creation data, followed by that data;
        // the next item begins after it and is aligned again.
        words = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(words + 1) + *words);
    }
}

void OnInitDialog(HWND dialog) {
    InitFullScreenDialog(dialog);
    SetLanguageTexts(dialog);
    const Options& options = GetOptions();
    SetChecked(dialog, IDC_AUTOUPDATE, options.autoupdate != 0 ? 1 : 0);
    SetChecked(dialog, IDC_AUTOIMAGES, options.autoimages != 0 ? 1 : 0);
    // A timeout of 1 selects one day and 3 selects three days; any other value, 7 included,
    // selects seven days.
    const int32_t period = options.newstimeout == 1 ? IDC_ONE_DAY
                           : options.newstimeout == 3 ? IDC_THREE_DAYS
                                                      : IDC_SEVEN_DAYS;
    SetChecked(dialog, period, 1);
    // Only language 1 selects English; every other value selects Russian. The buttons that are not
    // set have no property and read as unchecked.
    SetChecked(dialog, options.language == 1 ? IDC_ENGLISH : IDC_RUSSIAN, 1);
    // Whatever an earlier dialog left is freed before this one's objects are made.
    FreeDialogObjects();
    LOGFONTW logFont{};
    // The bold label font is copied from the label's own font, or from DEFAULT_GUI_FONT when the
    // label has none.
    HFONT font = reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, IDC_LANGUAGE_LABEL, WM_GETFONT, 0, 0));
    GetObjectW(font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont),
               &logFont);
    logFont.lfWeight = FW_BOLD;
    g_LabelFont = CreateFontIndirectW(&logFont);
    // Both labels share this one font, so it must not be deleted until WM_DESTROY.
    SendDlgItemMessageW(dialog, IDC_LANGUAGE_LABEL, WM_SETFONT, reinterpret_cast<WPARAM>(g_LabelFont), TRUE);
    SendDlgItemMessageW(dialog, IDC_PERIOD_LABEL, WM_SETFONT, reinterpret_cast<WPARAM>(g_LabelFont), TRUE);
    g_Pictures.Load();
    for (int32_t id : kButtons) SubclassButton(GetDlgItem(dialog, id), ButtonSubclassProc);
}

void SaveSettings(HWND dialog) {
    Options& options = GetOptions();
    // Mirrors OnInitDialog: English saves 1 and anything else 0; with no period button checked, 7
    // is saved.
    options.language = IsChecked(dialog, IDC_ENGLISH) != 0 ? 1 : 0;
    options.autoupdate = IsChecked(dialog, IDC_AUTOUPDATE);
    options.autoimages = IsChecked(dialog, IDC_AUTOIMAGES);
    options.newstimeout = IsChecked(dialog, IDC_ONE_DAY) != 0      ? 1
                          : IsChecked(dialog, IDC_THREE_DAYS) != 0 ? 3
                                                                   : 7;
    SaveOptions(options);
}

INT_PTR OnCommand(HWND dialog, int32_t id) {
    switch (id) {
        case IDC_AUTOUPDATE:
        case IDC_AUTOIMAGES:
            // Check boxes toggle by themselves, while radio buttons go through ChooseInGroup so
            // that exactly one in the group stays checked.
            SetChecked(dialog, id, IsChecked(dialog, id) != 0 ? 0 : 1);
            Redraw(dialog, id);
            return 1;
        case IDC_ONE_DAY:
        case IDC_THREE_DAYS:
        case IDC_SEVEN_DAYS:
            ChooseInGroup(dialog, {IDC_ONE_DAY, IDC_THREE_DAYS, IDC_SEVEN_DAYS}, id);
            return 1;
        case IDC_RUSSIAN:
        case IDC_ENGLISH:
            ChooseInGroup(dialog, {IDC_RUSSIAN, IDC_ENGLISH}, id);
            return 1;
        case IDOK:
            // Saves before ending the dialog, while the buttons and their properties still exist;
            // ids not listed here return 0 and fall to default handling.
            SaveSettings(dialog);
            EndDialog(dialog, 1);
            return 1;
        default:
            return 0;
    }
}

HBITMAP PictureOf(int32_t id) {
    if (id == IDC_AUTOUPDATE || id == IDC_AUTOIMAGES) return g_Pictures.CheckBox();
    // The range test relies on the ids from IDC_ONE_DAY to IDC_SEVEN_DAYS being consecutive, with
    // IDC_THREE_DAYS between them.
    if ((id >= IDC_ONE_DAY && id <= IDC_SEVEN_DAYS) || id == IDC_RUSSIAN || id == IDC_ENGLISH) return g_Pictures.Radio();
    return nullptr;
}

void DrawButton(HWND dialog, HWND button, HDC dc, const RECT& rect) {
    const int32_t w = rect.right - rect.left;
    const int32_t h = rect.bottom - rect.top;
    // A zero-sized button draws nothing, which also avoids making an empty memory bitmap.
    if (w <= 0 || h <= 0) return;
    CMemoryDC memory(dc, w, h);
    RECT all{0, 0, w, h};
    FillRect(memory.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const int32_t id = GetDlgCtrlID(button);
    HBITMAP picture = PictureOf(id);
    // The text starts 4 scaled pixels in, and a button with a picture moves it right by the width
    // of half the picture.
    int32_t textLeft = DialogDpi().PxX(4);
    if (picture != nullptr) {
        // The picture is drawn at the left edge, and the button's half height is passed for its
        // vertical position.
        DrawPictureHalf(memory.dc, picture, IsChecked(dialog, id), 0, h / 2);
        textLeft += PictureHalfWidth(picture);
    }
    const int32_t length = GetWindowTextLengthW(button);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    // The buffer is one longer than the text for the terminator, then cut to the count
    // GetWindowTextW actually copied.
    text.resize(static_cast<size_t>(GetWindowTextW(button, text.data(), length + 1)));
    // The button's font is selected into the memory DC and put back before the memory DC goes
    // away.
    HGDIOBJ previousFont = SelectObject(memory.dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
    SetBkMode(memory.dc, TRANSPARENT);
    SetTextColor(memory.dc, RGB(0, 0, 0));
    RECT textRect{textLeft, 0, w, h};
    DrawTextW(memory.dc, text.c_str(), static_cast<int>(text.size()), &textRect,
              DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(memory.dc, previousFont);
    // The whole button is composed off screen and copied in one step, so it does not flicker.
    BitBlt(dc, rect.left, rect.top, w, h, memory.dc, 0, 0, SRCCOPY);
}

LRESULT OnPaintButton(HWND dialog, WPARAM wParam, LPARAM lParam) {
    // A non-zero wParam is a button window to paint with BeginPaint; otherwise lParam is the
    // DRAWITEMSTRUCT of a WM_DRAWITEM.
    if (wParam != 0) {
        auto button = reinterpret_cast<HWND>(wParam);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(button, &paint);
        RECT client{};
        GetClientRect(button, &client);
        DrawButton(dialog, button, dc, client);
        EndPaint(button, &paint);
        return 1;
    }
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (draw != nullptr) DrawButton(dialog, draw->hwndItem, draw->hDC, draw->rcItem);
    return 1;
}

}  // namespace

INT_PTR ShowSettingsDialog() {
    return ShowDialogTemplate(IDD_SETTINGS, SettingsDialogProc);
}

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(dialog);
            return 1;
        case WM_COMMAND:
            return OnCommand(dialog, LOWORD(wParam));
        case WM_DRAWITEM:
            // Passing wParam 0 sends owner-draw requests through the DRAWITEMSTRUCT path of
            // OnPaintButton.
            SendMessageW(dialog, WM_PAINT_BUTTON, 0, lParam);
            return AnswerDialog(dialog, 1);
        case WM_MEASUREITEM: {
            auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            // Only owner-drawn buttons that have a picture are measured; each takes its current
            // client size.
            if (measure->CtlType != ODT_BUTTON || PictureOf(static_cast<int32_t>(measure->CtlID)) == nullptr) return 0;
            RECT client{};
            GetClientRect(GetDlgItem(dialog, static_cast<int>(measure->CtlID)), &client);
            measure->itemWidth = static_cast<UINT>(client.right);
            measure->itemHeight = static_cast<UINT>(client.bottom);
            return AnswerDialog(dialog, 1);
        }
        case WM_PAINT_BUTTON:
            return AnswerDialog(dialog, OnPaintButton(dialog, wParam, lParam));
        case WM_CTLCOLORSTATIC: {
            const int32_t id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
            // The two labels get their own text colour, and every static control is painted on a
            // white background.
            if (id == IDC_LANGUAGE_LABEL || id == IDC_PERIOD_LABEL) {
                SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0x53, 0x52, 0x50));
            }
            return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
        }
        case WM_CTLCOLORBTN:
            return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
        case WM_CTLCOLORDLG:
            return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
        case WM_SIZE:
            // On each resize the controls are placed from the portrait or the landscape template,
            // then their texts are set again.
            LayOutFromTemplate(dialog, IsPortrait() ? IDD_SETTINGS : IDD_SETTINGS_LANDSCAPE);
            SetLanguageTexts(dialog);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) HideSipButton();
            return 0;
        case WM_PAINT:
            PaintDialogTitle(dialog, L"menu3", L"");
            return 1;
        case WM_CLOSE:
            // Closing ends the dialog without calling SaveSettings, so the options are left
            // unchanged.
            EndDialog(dialog, 16);
            return 1;
        case WM_DESTROY:
            // The properties must be removed while the buttons still exist; after that the font
            // and pictures are freed.
            RemoveCheckedProperties(dialog);
            FreeDialogObjects();
            return 0;
        default:
            return 0;
    }
}
