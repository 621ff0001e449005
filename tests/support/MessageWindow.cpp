/*
 * Creates a hidden message-only window of the named class, registering the class first when a
 * procedure is given.
 */
#include "MessageWindow.h"

HWND CreateMessageWindow(const wchar_t* className, WNDPROC procedure) {
    const HINSTANCE module = GetModuleHandleW(nullptr);
    if (procedure != nullptr) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = module;
        windowClass.lpszClassName = className;
        RegisterClassW(&windowClass);
    }
    // With no procedure the class must already exist, as STATIC does, or the window is not created
    // and null is returned.
    return CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
}
