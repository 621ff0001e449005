#include "ui/MessageBox.h"

#include <atomic>

namespace {

std::atomic<ScreenMessageBoxFunction> g_ScreenMessageBox{&MessageBoxW};

}  // namespace

ScreenMessageBoxFunction SetScreenMessageBoxFunction(ScreenMessageBoxFunction function) {
    return g_ScreenMessageBox.exchange(function != nullptr ? function : &MessageBoxW);
}

int ShowScreenMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
    return g_ScreenMessageBox.load()(owner, text, caption, flags);
}
