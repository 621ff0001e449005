/*
 * Answers and records the message boxes of this process from a background thread. Every 20 ms it
 * collects the visible dialog-class windows of this process, skips any without a message text
 * control, and records each new box's caption, text, layout and monitor work area. It then posts a
 * click of the chosen button to that box. answered_ holds every dialog handle already taken, so a
 * box still on screen after the click is not recorded twice. seen_ and answered_ are shared with
 * Seen() under lock_, and the destructor stops the loop by setting stop_ and joining.
 */
#include "MessageBoxWatcher.h"

#include <algorithm>

namespace {

// The static control that holds a message box's text.
const int kMessageTextId = 0xFFFF;

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // The buffer has one more slot than the text for the terminator that GetWindowTextW writes,
    // and the resize drops it: a 5-character text takes a 6-slot buffer and returns 5 characters.
    std::wstring text(size_t(length) + 1, L'\0');
    GetWindowTextW(window, &text[0], length + 1);
    text.resize(size_t(length));
    return text;
}

// The height the control's text needs at the control's width, in its font.
int NeededTextHeight(HWND control, const std::wstring& text) {
    RECT rect{};
    GetClientRect(control, &rect);
    // Only the width is kept; DT_CALCRECT below grows bottom to the height the wrapped text takes.
    rect.bottom = 0;
    const HDC dc = GetDC(control);
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    // A null font means the control draws in the system font, which the DC already has, so nothing
    // is selected then and nothing restored.
    const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    DrawTextW(dc, text.c_str(), int(text.size()), &rect,
              DT_LEFT | DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    if (previous != nullptr) SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return rect.bottom - rect.top;
}

SeenMessageBox Look(HWND dialog, HWND text) {
    // A message the box's thread answers only from its modal loop: the box
    // is then laid out, shown and activated.
    DWORD_PTR ignored = 0;
    // With no answer within 5000 ms the box is measured anyway, possibly before it is laid out.
    SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &ignored);
    SeenMessageBox seen;
    seen.caption = WindowText(dialog);
    seen.text = WindowText(text);
    GetWindowRect(dialog, &seen.window);
    GetWindowRect(text, &seen.textControl);
    seen.textHeight = NeededTextHeight(text, seen.text);
    // Hidden buttons are skipped, so buttons holds only the shown ones, in the order of their ids.
    for (int id = IDOK; id <= IDCONTINUE; ++id) {
        const HWND button = GetDlgItem(dialog, id);
        if (button == nullptr || !IsWindowVisible(button)) continue;
        seen.buttons.emplace_back();
        GetWindowRect(button, &seen.buttons.back());
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    seen.workArea = monitor.rcWork;
    return seen;
}

BOOL CALLBACK CollectDialogs(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    // A longer class name is cut to 15 characters and then cannot equal the dialog class.
    GetClassNameW(window, className, 16);
    if (process == GetCurrentProcessId() && std::wstring(className) == L"#32770" &&
        IsWindowVisible(window)) {
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    }
    // TRUE keeps the enumeration going over every top-level window.
    return TRUE;
}

}  // namespace

// thread_ is declared after every other member, so they all exist before Watch starts running.
MessageBoxWatcher::MessageBoxWatcher(int button) : button_(button), thread_([this] { Watch(); }) {}

MessageBoxWatcher::~MessageBoxWatcher() {
    stop_ = true;
    thread_.join();
}

std::vector<SeenMessageBox> MessageBoxWatcher::Seen() const {
    std::lock_guard<std::mutex> hold(lock_);
    return seen_;
}

void MessageBoxWatcher::Watch() {
    while (!stop_) {
        std::vector<HWND> dialogs;
        EnumWindows(CollectDialogs, reinterpret_cast<LPARAM>(&dialogs));
        for (HWND dialog : dialogs) {
            // A dialog without the message text control is not treated as a box; it is never
            // answered and is looked at again on each pass.
            const HWND text = GetDlgItem(dialog, kMessageTextId);
            if (text == nullptr) continue;
            {
                std::lock_guard<std::mutex> hold(lock_);
                // The dialog is marked as answered before it is measured, so a later pass cannot
                // take it again while Look waits for its thread.
                if (std::find(answered_.begin(), answered_.end(), dialog) != answered_.end()) continue;
                answered_.push_back(dialog);
            }
            const SeenMessageBox seen = Look(dialog, text);
            {
                std::lock_guard<std::mutex> hold(lock_);
                seen_.push_back(seen);
            }
            // Posted rather than sent, so the watcher never blocks on the box's thread; the box
            // closes as if the button had been clicked.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED), 0);
        }
        Sleep(20);
    }
}
