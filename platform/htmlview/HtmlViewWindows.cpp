// The viewer's two window classes and the library's initialisation export.
#include "platform/htmlview/HtmlViewControl.h"
#include "platform/htmlview/htmlview.h"
#include "platform/support/DeviceSettings.h"

namespace {

const wchar_t kDisplayClass[] = L"DISPLAYCLASS_PAGE";

// The control pointer sits in the windows' extra bytes, never in their user
// data, which is the host's.
HtmlViewControl* ControlOf(HWND window) {
    return reinterpret_cast<HtmlViewControl*>(GetWindowLongPtrW(window, 0));
}

// The control is created at WM_NCCREATE and deleted at WM_NCDESTROY, so messages that arrive
// earlier read a null pointer; that is why the cases below check it.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HtmlViewControl* control = ControlOf(window);
    switch (message) {
        case WM_NCCREATE:
            SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(new HtmlViewControl(window, standin::ScreenDpi())));
            break;
        case WM_CREATE: {
            const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // The control goes in lpCreateParams so the child can store it and attach itself
            // before this call returns. Returning -1 fails the frame's creation, and WM_NCDESTROY
            // still deletes the control.
            HWND display = CreateWindowExW(0, kDisplayClass, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0,
                                           create->cx, create->cy, window, nullptr, create->hInstance,
                                           control);
            if (!display) return -1;
            return 0;
        }
        case WM_SIZE:
            if (control && control->Display()) {
                MoveWindow(control->Display(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            }
            return 0;
        case WM_ERASEBKGND:
            // Nonzero leaves the frame unerased; the display child covering it draws everything.
            return 1;
        case WM_SETFOCUS:
            // The keys belong to the display window, where the document is.
            if (control && control->Display()) SetFocus(control->Display());
            return 0;
        case WM_NCDESTROY:
            // Cleared before the delete so that a later message cannot reach the freed control.
            // Children get WM_NCDESTROY before their parent, so the display has already detached
            // by now.
            SetWindowLongPtrW(window, 0, 0);
            delete control;
            break;
        default:
            // Only messages from WM_USER to WM_USER + 0xFF go to the control, and every DTM_*
            // value lies in that range.
            if (control && message >= WM_USER && message < WM_USER + 0x100) {
                return control->OnViewerMessage(message, wParam, lParam);
            }
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK DisplayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // This is the pointer FrameProc passed at creation. AttachDisplay makes Display() non-null
        // for the frame's WM_SIZE and WM_SETFOCUS.
        auto* control = static_cast<HtmlViewControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(control));
        if (control) control->AttachDisplay(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    HtmlViewControl* control = ControlOf(window);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, 0, 0);
        // Detached so the frame stops moving or focusing this window; the message still reaches
        // DisplayMessage below through the local pointer.
        if (control) control->AttachDisplay(nullptr);
    }
    if (!control) return DefWindowProcW(window, message, wParam, lParam);
    return control->DisplayMessage(window, message, wParam, lParam);
}

bool Register(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
    WNDCLASSW wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = name;
    // A class that is already registered counts as success, so a repeated initialisation still
    // returns TRUE.
    return RegisterClassW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

extern "C" BOOL WINAPI InitHtmlControl(HINSTANCE instance) {
    return Register(instance, HTMLVIEW_CLASS, FrameProc) && Register(instance, kDisplayClass, DisplayProc);
}
