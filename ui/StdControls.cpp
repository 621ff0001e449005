/*
 * Creates a standard control with its wrapper object stored in GWLP_USERDATA, and reads that
 * pointer back; this is how subclass procedures find a window's object.
 */
#include "ui/StdControls.h"

HWND CreateStdControl(const wchar_t* className, const RECT& place, HWND parent, int32_t id, DWORD style,
                      CWindowBase* object) {
    HWND window = CreateWindowExW(0, className, nullptr, style, place.left, place.top,
                                  place.right - place.left, place.bottom - place.top, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  GetModuleHandleW(nullptr), nullptr);
    // The object is stored only when the window was made; a null window handle reads back as a
    // null object in StdControlObject.
    if (window != nullptr) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    return window;
}

CWindowBase* StdControlObject(HWND window) {
    if (window == nullptr) return nullptr;
    return reinterpret_cast<CWindowBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}
