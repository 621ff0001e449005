// The dialogs' shared parts: opening a template, the full-screen set-up,
// the drawn title bar and the buttons' subclassing.
#include "core/Options.h"
#include "core/StringTable.h"
#include "platform/aygshell/aygshell.h"
#include "service/Application.h"
#include "ui/DialogSupport.h"
#include "ui/Dialogs.h"
#include "ui/MemoryDC.h"
#include "core/Messages.h"
#include "ui/ScopedGdiObject.h"
#include "ui/ControlDpi.h"

namespace {

// The window property name under which SubclassButton keeps a button's earlier window procedure;
// CallButtonProc reads it and the WM_NCDESTROY branch removes it by this same name.
const wchar_t kButtonProcProperty[] = L"{D2E52574-8CCA-49C1-AE45-F5EA7AAB4563}";

void HorizontalLine(HDC dc, int32_t y, int32_t width, int32_t penWidth, COLORREF colour) {
    CScopedPen pen(dc, penWidth, colour);
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, width, y);
}

}  // namespace

const DLGTEMPLATE* LoadDialogTemplate(int32_t templateId, DWORD& size) {
    // Zeroed first, so every failure leaves the caller a size of 0 beside the null template.
    size = 0;
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(templateId), reinterpret_cast<LPCWSTR>(RT_DIALOG));
    if (resource == nullptr) return nullptr;
    HGLOBAL loaded = LoadResource(module, resource);
    if (loaded == nullptr) return nullptr;
    // Resource memory needs no unlocking or freeing; the pointer stays valid while the module is
    // loaded.
    const auto* dialogTemplate = static_cast<const DLGTEMPLATE*>(LockResource(loaded));
    if (dialogTemplate != nullptr) size = SizeofResource(module, resource);
    return dialogTemplate;
}

INT_PTR ShowDialogTemplate(int32_t templateId, DLGPROC procedure) {
    DWORD size = 0;
    const DLGTEMPLATE* dialogTemplate = LoadDialogTemplate(templateId, size);
    // -1 is also what DialogBoxIndirectParamW returns on failure, so callers see a single failure
    // value.
    if (dialogTemplate == nullptr) return -1;
    // None after the program's shut-down.
    const CApplication* application = GetApplication();
    HWND owner = application != nullptr ? application->mainWnd : nullptr;
    // Modal: returns only when the procedure ends the dialog, with the value it passed to
    // EndDialog.
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate, owner, procedure, 0);
}

void InitFullScreenDialog(HWND dialog) {
    SHINITDLGINFO info{};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIPDOWN | SHIDIF_FULLSCREENNOMENUBAR;
    SHInitDialog(&info);
}

void HideSipButton() {
    HWND button = FindWindowW(L"MS_SIPBUTTON", L"MS_SIPBUTTON");
    if (button != nullptr) ShowWindow(button, SW_HIDE);
}

INT_PTR AnswerDialog(HWND dialog, LRESULT result) {
    // A dialog procedure cannot return a message's result directly; DWLP_MSGRESULT carries it, and
    // the returned 1 tells the dialog manager the message was handled.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
    return 1;
}

std::wstring DialogText(const wchar_t* key, const wchar_t* fallback) {
    const std::wstring text = GetStringTable().GetString(key);
    // A text equal to its own key counts as missing, so the fallback is shown instead.
    return text == key ? std::wstring(fallback) : text;
}

void PaintDialogTitle(HWND dialog, const wchar_t* key, const wchar_t* fallback) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    RECT title{};
    GetClientRect(dialog, &title);
    // Only the top DialogTitleHeight pixels of the client area become the title band.
    title.bottom = DialogTitleHeight();
    DrawDialogTitle(dc, title, DialogText(key, fallback).c_str());
    EndPaint(dialog, &paint);
}

int32_t DialogTitleHeight() {
    // Fixed pixel heights chosen by the highResolution option, not by the screen's dpi.
    return GetOptions().highResolution != 0 ? 43 : 24;
}

void DrawDialogTitle(HDC dc, const RECT& rect, const wchar_t* title) {
    const int32_t w = rect.right - rect.left;
    const int32_t h = rect.bottom - rect.top;
    // An empty or inverted rectangle draws nothing.
    if (w <= 0 || h <= 0) return;
    const bool high = GetOptions().highResolution != 0;
    // Everything is drawn into an off-screen w by h bitmap and reaches dc in the single BitBlt at
    // the end.
    CMemoryDC memory(dc, w, h);
    HDC target = memory.dc;
    FillSolid(target, RECT{0, 0, w, h}, RGB(0xC0, 0xD9, 0xE6));
    // The top highlight line sits on row 1 in high resolution and on row 0 otherwise.
    HorizontalLine(target, high ? 1 : 0, w, DialogDpi().PxY(1), RGB(0xE4, 0xED, 0xF6));
    if (high) {
        const struct {
            int32_t above;
            COLORREF colour;
        } kLines[] = {{1, RGB(0xE2, 0xE0, 0xDF)},
                      {2, RGB(0xCB, 0xCD, 0xCF)},
                      {3, RGB(0xCB, 0xCD, 0xCF)},
                      {4, RGB(0xA6, 0xB3, 0xBA)},
                      {5, RGB(0x81, 0xA4, 0xB8)}};
        // Five one-pixel lines shade the bottom edge, from row h-1 up to h-5; with h 43 they fill
        // rows 42 down to 38.
        for (const auto& line : kLines) HorizontalLine(target, h - line.above, w, 1, line.colour);
    } else {
        // Otherwise three lines, each PxY(1) thick, stacked upward from PxY(3) above the bottom.
        HorizontalLine(target, h - DialogDpi().PxY(3), w, DialogDpi().PxY(1), RGB(0x88, 0xA3, 0xBC));
        HorizontalLine(target, h - DialogDpi().PxY(2), w, DialogDpi().PxY(1), RGB(0xD3, 0xD3, 0xD3));
        HorizontalLine(target, h - DialogDpi().PxY(1), w, DialogDpi().PxY(1), RGB(0xF0, 0xF0, 0xF0));
    }
    if (title != nullptr) {
        // The negative height asks for an 11-unit character height scaled by the dialogs' dpi.
        CScopedFont font(target, L"Tahoma", -DialogDpi().PxY(11), FONT_BOLD | FONT_CLEARTYPE);
        SetBkMode(target, TRANSPARENT);
        SetTextColor(target, RGB(0, 0, 0));
        // The text box stops above the bottom lines (5 rows in high resolution, 3 otherwise), so
        // the title centres over the plain part of the band.
        RECT textRect{0, 0, w, h - (high ? 5 : 3)};
        DrawTextW(target, title, -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    BitBlt(dc, rect.left, rect.top, w, h, target, 0, 0, SRCCOPY);
}

int32_t SubclassButton(HWND button, WNDPROC procedure) {
    const LONG_PTR previous = GetWindowLongPtrW(button, GWLP_WNDPROC);
    // A zero procedure could never be forwarded to later, so the button is left unhooked and 0
    // tells the caller.
    if (previous == 0) return 0;
    // The earlier procedure is stored before the new one is installed, so the first message the
    // new procedure gets can already be forwarded.
    if (!SetPropW(button, kButtonProcProperty, reinterpret_cast<HANDLE>(previous))) return 0;
    SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    return 1;
}

LRESULT CallButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, kButtonProcProperty));
    // Without a stored procedure the message goes to DefWindowProcW rather than through a null
    // pointer.
    if (previous == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

LRESULT CALLBACK ButtonSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // The parent paints the button on WM_PAINT_BUTTON with the button's handle; without a
        // parent the button's own procedure paints it.
        case WM_PAINT: {
            HWND parent = GetParent(window);
            if (parent == nullptr) break;
            SendMessageW(parent, WM_PAINT_BUTTON, reinterpret_cast<WPARAM>(window), 0);
            return 0;
        }
        case WM_ERASEBKGND:
            // Returning 1 reports the background erased, so the default erase never paints over
            // the button.
            return 1;
        case WM_KEYUP:
            // Back on a button closes the dialog as OK would, by posting IDOK to the parent.
            if (wParam != VK_BACK) break;
            PostMessageW(GetParent(window), WM_COMMAND, IDOK, 0);
            return 1;
        case WM_NCDESTROY: {
            // The property goes with the window.
            const LRESULT result = CallButtonProc(window, message, wParam, lParam);
            RemovePropW(window, kButtonProcProperty);
            return result;
        }
        default:
            break;
    }
    return CallButtonProc(window, message, wParam, lParam);
}
