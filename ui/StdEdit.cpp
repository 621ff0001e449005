/*
 * Wraps an edit box whose window procedure Create replaces with EditSubclassProc. The old
 * procedure is kept in originalProc_, so unhandled messages pass on to it and the destructor can
 * put it back. EditSubclassProc finds the object through the window's user data, turns Enter into
 * the panel's GO command, and turns Left or Right at the ends of the text into section switches
 * posted to the panel's parent.
 */
#include "ui/StdEdit.h"

#include "core/Messages.h"
#include "ui/StdControls.h"

#include <vector>

CStdEdit::~CStdEdit() {
    // The window may outlive the object for a moment (its parent destroys
    // it): give it its own procedure back first.
    if (hwnd != nullptr && originalProc_ != nullptr) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(originalProc_));
    }
}

void CStdEdit::Create(HWND parent, int32_t id, DWORD style) {
    hwnd = CreateStdControl(L"EDIT", RECT{50, 50, 150, 100}, parent, id, style, this);
    if (hwnd == nullptr) return;
    // SetWindowLongPtrW returns the procedure it replaced, which is kept for CallWindowProcW and
    // for the destructor.
    originalProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditSubclassProc)));
}

int32_t CStdEdit::GetText(wchar_t* buffer, int32_t count) const {
    return GetWindowTextW(hwnd, buffer, count);
}

std::wstring CStdEdit::GetText() const {
    const int32_t count = static_cast<int32_t>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    // The buffer is one longer than the length, for the terminator: "abc" gives a count of 3 and a
    // buffer of 4.
    std::vector<wchar_t> buffer(static_cast<size_t>(count > 0 ? count : 0) + 1, L'\0');
    const int32_t length = GetText(buffer.data(), static_cast<int32_t>(buffer.size()));
    return std::wstring(buffer.data(), length > 0 ? static_cast<size_t>(length) : 0);
}

void CStdEdit::SetSel(int32_t start, int32_t end) {
    if (start == -1 && end == -1) {
        // (-1, -1) becomes (length, length), an empty selection at the end, which puts the caret
        // after the last character.
        start = end = static_cast<int32_t>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    }
    SendMessageW(hwnd, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

void CStdEdit::LimitText(int32_t count) {
    SendMessageW(hwnd, EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
}

LRESULT CALLBACK EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* edit = dynamic_cast<CStdEdit*>(StdControlObject(window));
    // Without the object or the old procedure there is nothing to forward to, so the message is
    // dropped and 0 is returned.
    if (edit == nullptr || edit->OriginalProc() == nullptr) return 0;
    if (message == WM_KEYDOWN) {
        HWND parent = GetParent(window);
        DWORD start = 0;
        DWORD end = 0;
        switch (wParam) {
            case VK_RETURN:
                // The panel takes it as a press of its "GO" button (id 2).
                PostMessageW(parent, WM_COMMAND, 2, 0);
                return 1;
            case VK_LEFT:
                SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
                // The box is left only when the caret is at the very start with nothing selected;
                // otherwise the edit moves the caret itself.
                if (start == 0 && end == 0) {
                    // The edit sits in the panel, so the section switch goes to the panel's
                    // parent.
                    PostMessageW(GetParent(parent), WM_PREV_SECTION, 0, 0);
                    return 1;
                }
                break;
            case VK_RIGHT: {
                SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
                const auto length = static_cast<DWORD>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
                // The caret must sit at the end with nothing selected, for example (5, 5) in a
                // five-character text.
                if (start == length && end == length) {
                    PostMessageW(GetParent(parent), WM_NEXT_SECTION, 0, 0);
                    return 1;
                }
                break;
            }
            default:
                break;
        }
    } else if (message == WM_KEYUP && wParam == VK_DOWN) {
        // A released Down key is swallowed and never reaches the edit's own procedure.
        return 1;
    }
    return CallWindowProcW(edit->OriginalProc(), window, message, wParam, lParam);
}
