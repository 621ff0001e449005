/*
 * Runs a test's steps against the first visible dialog on this thread: a 50 ms thread timer,
 * dispatched by whichever message loop runs, a modal dialog's included, looks for a window of the
 * dialog class "#32770". Only the driver in current_ is served.
 */
#include "DialogDriver.h"

#include <cwchar>

namespace {

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (wcscmp(name, L"#32770") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

DialogDriver* DialogDriver::current_ = nullptr;

DialogDriver::DialogDriver(std::function<void(HWND)> steps) : steps_(std::move(steps)) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 50, &DialogDriver::OnTimer);
}

DialogDriver::~DialogDriver() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
}

void CALLBACK DialogDriver::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    DialogDriver* driver = current_;
    if (driver == nullptr || driver->done_) return;
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) return;
    // Marked done before the steps run, so a tick dispatched while they run, inside a nested
    // dialog loop for example, does nothing.
    driver->done_ = true;
    driver->steps_(dialog);
}
