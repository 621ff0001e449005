/*
 * Provides a visible 480 by 640 popup parent window using the default procedure. Its class is
 * registered once per process, and Destroy clears the handle so the destructor after an early
 * Destroy does nothing.
 */
#include "WindowTestSupport.h"

namespace {

const wchar_t kParentClass[] = L"NorvaleTestParent";

void RegisterParentClass() {
    // The static initialiser runs once, so later constructions reuse the registered class.
    static const ATOM atom = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kParentClass;
        return RegisterClassW(&windowClass);
    }();
    (void)atom;
}

}  // namespace

TestParentWindow::TestParentWindow() {
    RegisterParentClass();
    window_ = CreateWindowExW(0, kParentClass, L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 480, 640,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

TestParentWindow::~TestParentWindow() {
    Destroy();
}

void TestParentWindow::Destroy() {
    if (window_ != nullptr) DestroyWindow(window_);
    window_ = nullptr;
}
