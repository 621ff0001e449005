/*
 * Forwards the screens' boxes to the function held by one file-wide seam, which a replacement can
 * swap out.
 */
#include "ui/MessageBox.h"

namespace {

MessageBoxSeam g_ScreenMessageBox;

}  // namespace

ScreenMessageBoxFunction SetScreenMessageBoxFunction(ScreenMessageBoxFunction function) {
    return g_ScreenMessageBox.Replace(function);
}

int ShowScreenMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
    return g_ScreenMessageBox.Show(owner, text, caption, flags);
}
