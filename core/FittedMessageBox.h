// The program's message boxes: MessageBoxW, with the box made to fit the work
// area of its monitor (see core/MessageBoxLayout.h), as the handheld's own
// boxes always do. The seams that let tests answer boxes (ui/MessageBox,
// store/DbMessageBox, service/ServiceMessageBox) use it unless replaced.
#pragma once

#include <windows.h>

#include <atomic>

// The shape of MessageBoxW.
using MessageBoxFunction = int(WINAPI*)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags);

// MessageBoxW whose box, when wider than the work area, is narrowed to it
// with its text wrapped anew. Any thread may call it.
int WINAPI FittedMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags);

// One replaceable box function, FittedMessageBox unless replaced.
class MessageBoxSeam {
public:
    // Installs the function (FittedMessageBox when null) and returns the one it replaces.
    MessageBoxFunction Replace(MessageBoxFunction function) {
        return function_.exchange(function != nullptr ? function : &FittedMessageBox);
    }
    int Show(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) const {
        return function_.load()(owner, text, caption, flags);
    }

private:
    std::atomic<MessageBoxFunction> function_{&FittedMessageBox};
};
