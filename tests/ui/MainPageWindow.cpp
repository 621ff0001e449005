/*
 * Stands in for a main window in page tests. The constructor registers the class, creates a hidden
 * popup and stores the object's pointer in the window's user data. The static Procedure reads that
 * pointer back and hands each message from WM_SEARCH_DONE to WM_COUNTERS_READY to the routed page.
 * Each such message is recorded only after the page returns, and Handled counts the records.
 * Messages that come during creation, before the pointer is stored, find no object and go to
 * DefWindowProcW.
 */
#include "MainPageWindow.h"

#include "core/Messages.h"

namespace {

const wchar_t kClassName[] = L"MainPageTestWindow";

}  // namespace

MainPageWindow::MainPageWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    // A second object fails to register the class again, but the class already exists, so the
    // window below is still created.
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, kClassName, L"", WS_POPUP, 0, 0, 480, 640, nullptr, nullptr, windowClass.hInstance,
                              nullptr);
    // Until this runs, Procedure finds no object for the window and answers everything by default.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MainPageWindow::~MainPageWindow() {
    DestroyWindow(window_);
}

size_t MainPageWindow::Handled(UINT message) const {
    size_t count = 0;
    // Counts every record of the message, whatever its wParam.
    for (const auto& seen : handled_) count += seen.first == message ? 1 : 0;
    return count;
}

size_t MainPageWindow::Handled(UINT message, WPARAM wParam) const {
    size_t count = 0;
    for (const auto& seen : handled_) count += seen == std::make_pair(message, wParam) ? 1 : 0;
    return count;
}

LRESULT CALLBACK MainPageWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MainPageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Both bounds are inclusive, so both WM_SEARCH_DONE and WM_COUNTERS_READY are handed on.
    if (self != nullptr && self->page_ != nullptr && message >= WM_SEARCH_DONE && message <= WM_COUNTERS_READY) {
        const LRESULT result = self->page_->OnUserMessage(window, message, wParam, lParam);
        // Recorded after the page returns, so a handler that throws leaves no record and a waiting
        // test goes on waiting.
        self->handled_.emplace_back(message, wParam);
        return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
