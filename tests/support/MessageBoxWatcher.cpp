#include "MessageBoxWatcher.h"

#include <algorithm>

namespace {

// The static control that holds a message box's text.
const int kMessageTextId = 0xFFFF;

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(size_t(length) + 1, L'\0');
    GetWindowTextW(window, &text[0], length + 1);
    text.resize(size_t(length));
    return text;
}

BOOL CALLBACK CollectDialogs(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (process == GetCurrentProcessId() && std::wstring(className) == L"#32770" &&
        IsWindowVisible(window)) {
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    }
    return TRUE;
}

}  // namespace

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
            const HWND text = GetDlgItem(dialog, kMessageTextId);
            if (text == nullptr) continue;
            {
                std::lock_guard<std::mutex> hold(lock_);
                if (std::find(answered_.begin(), answered_.end(), dialog) != answered_.end()) continue;
                answered_.push_back(dialog);
                seen_.push_back({WindowText(dialog), WindowText(text)});
            }
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED), 0);
        }
        Sleep(20);
    }
}
