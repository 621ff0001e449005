/*
 * Wraps a standard push button whose grey brush is made in the constructor, deleted in the
 * destructor and returned by OnCtlColor.
 */
#include "ui/StdButton.h"

#include "ui/StdControls.h"

CStdButton::CStdButton() : background_(CreateSolidBrush(RGB(0xB1, 0xB1, 0xB1))) {}

CStdButton::~CStdButton() {
    if (background_ != nullptr) DeleteObject(background_);
}

void CStdButton::Create(HWND parent, int32_t id, DWORD style) {
    hwnd = CreateStdControl(L"button", RECT{50, 50, 150, 100}, parent, id, style, this);
}

LRESULT CStdButton::OnCtlColor(HWND, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(background_);
}
