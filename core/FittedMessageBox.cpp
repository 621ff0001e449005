/*
 * Shows MessageBoxW with a call-window-return hook installed on the calling thread for the call.
 * When a dialog holding the message text control finishes WM_INITDIALOG, FitToWorkArea collects
 * its icon, text and buttons. It measures the text in the control's font and moves each part to
 * the rectangles FitMessageBoxLayout returns. t_boxCall points at the current call's BoxCall; it
 * is saved and restored around each call, so a nested box gets its own.
 */
#include "core/FittedMessageBox.h"

#include "core/MessageBoxLayout.h"

#include <algorithm>
#include <string>

namespace {

// The static control that holds a message box's text.
const int kMessageTextId = 0xFFFF;
// These flags make DrawTextW only measure, wrapping at words as the box does, without treating &
// as a prefix.
const UINT kMeasureFlags = DT_LEFT | DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;

// The box of one FittedMessageBox call on this thread, once it is laid out.
// A box shown while another waits (from its message loop) is a call of its
// own; the outer call's state comes back when it returns.
struct BoxCall {
    HWND box = nullptr;
};
thread_local BoxCall* t_boxCall = nullptr;

bool IsMessageBox(HWND window) {
    // A message box here is a dialog-class window that has the text control with kMessageTextId.
    return GetClassLongW(window, GCW_ATOM) == LOWORD(reinterpret_cast<ULONG_PTR>(WC_DIALOG)) &&
           GetDlgItem(window, kMessageTextId) != nullptr;
}

RECT ClientRectOf(HWND child, HWND box) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // The two points are the rectangle's corners, mapped from screen to box client coordinates.
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool IsButton(HWND child) {
    const int id = GetDlgCtrlID(child);
    // Only visible children whose id is one of the standard command ids from IDOK to IDCONTINUE
    // count as buttons.
    return id >= IDOK && id <= IDCONTINUE && (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool IsIcon(HWND child) {
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    return (style & SS_TYPEMASK) == SS_ICON && (style & WS_VISIBLE) != 0 && SendMessageW(child, STM_GETICON, 0, 0) != 0;
}

struct BoxParts {
    HWND box;
    HWND icon = nullptr;
    std::vector<HWND> buttons;
};

BOOL CALLBACK CollectPart(HWND child, LPARAM found) {
    auto* parts = reinterpret_cast<BoxParts*>(found);
    // EnumChildWindows also visits grandchildren, so only direct children count. The text control
    // is handled apart, and only the first icon found is kept.
    if (GetParent(child) != parts->box || GetDlgCtrlID(child) == kMessageTextId) return TRUE;
    if (IsButton(child)) {
        parts->buttons.push_back(child);
    } else if (parts->icon == nullptr && IsIcon(child)) {
        parts->icon = child;
    }
    return TRUE;
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(size_t(length) + 1, L'\0');
    // The buffer has room for the terminator, and is then cut to the count GetWindowTextW actually
    // copied.
    text.resize(size_t(GetWindowTextW(window, &text[0], length + 1)));
    return text;
}

// The height the control's text needs wrapped at a width, in its own font.
int TextHeight(HWND control, const std::wstring& text, int width) {
    const HDC dc = GetDC(control);
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    RECT rect{0, 0, width, 0};
    // DT_CALCRECT leaves the text undrawn and sets rect.bottom to the wrapped height at the given
    // width.
    DrawTextW(dc, text.c_str(), int(text.size()), &rect, kMeasureFlags);
    if (previous != nullptr) SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return rect.bottom - rect.top;
}

void MoveChild(HWND child, const RECT& rect) {
    SetWindowPos(child, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void FitToWorkArea(HWND box) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const HWND text = GetDlgItem(box, kMessageTextId);
    BoxParts parts{box, nullptr, {}};
    EnumChildWindows(box, CollectPart, reinterpret_cast<LPARAM>(&parts));
    // Sorting left to right makes layout.buttons[i] and fitted.buttons[i] refer to the same button
    // window.
    std::sort(parts.buttons.begin(), parts.buttons.end(),
              [box](HWND a, HWND b) { return ClientRectOf(a, box).left < ClientRectOf(b, box).left; });

    MessageBoxLayout layout;
    GetWindowRect(box, &layout.window);
    RECT client{};
    GetClientRect(box, &client);
    // frame is the thickness of border and caption: the window's size minus its client size.
    layout.frame = {(layout.window.right - layout.window.left) - client.right,
                    (layout.window.bottom - layout.window.top) - client.bottom};
    if (parts.icon != nullptr) layout.icon = ClientRectOf(parts.icon, box);
    layout.text = ClientRectOf(text, box);
    for (HWND button : parts.buttons) layout.buttons.push_back(ClientRectOf(button, box));

    const std::wstring message = WindowText(text);
    const MessageBoxLayout fitted = FitMessageBoxLayout(
        layout, monitor.rcWork, [&](int width) { return TextHeight(text, message, width); });
    // An unchanged window rectangle means the box already fits, and nothing is moved.
    if (EqualRect(&fitted.window, &layout.window)) return;
    MoveChild(box, fitted.window);
    if (parts.icon != nullptr) MoveChild(parts.icon, fitted.icon);
    MoveChild(text, fitted.text);
    for (size_t i = 0; i < parts.buttons.size(); ++i) MoveChild(parts.buttons[i], fitted.buttons[i]);
}

// Sees the box once WM_INITDIALOG has laid it out, before it shows. (Wine
// activates the box from inside WM_INITDIALOG, before it places the buttons:
// HCBT_ACTIVATE is too early.)
LRESULT CALLBACK WatchBoxLayout(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_INITDIALOG && t_boxCall != nullptr &&
        t_boxCall->box == nullptr && IsMessageBox(message->hwnd)) {
        t_boxCall->box = message->hwnd;
        FitToWorkArea(message->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int WINAPI FittedMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) {
    BoxCall call;
    BoxCall* const outer = t_boxCall;
    t_boxCall = &call;
    // The hook watches only this thread, where MessageBoxW runs its dialog. If installing it
    // fails, the box is shown unfitted.
    const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, WatchBoxLayout, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxW(owner, text, caption, flags);
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    t_boxCall = outer;
    return answer;
}
