// The platform's push button behind a window object, so that owner-draw and
// colour messages reach it like the program's own controls.
#pragma once

#include "ui/WindowBase.h"

class CStdButton : public CWindowBase {
public:
    CStdButton();
    ~CStdButton() override;

    void Create(HWND parent, int32_t id, DWORD style);
    using CWindowBase::Create;
    // For a parent that routes WM_CTLCOLORBTN to its children's objects.
    LRESULT OnCtlColor(HWND parent, WPARAM wParam, LPARAM lParam) override;

private:
    HBRUSH background_ = nullptr;
};
