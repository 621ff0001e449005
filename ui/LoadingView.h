// The loading view (window "splash") covers the main page until the first
// load starts: the emblem (picture 119) with the language text "loading"
// under it. The first tap asks the main page to start the first load at
// once.
#pragma once

#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>

class CLoadingView : public CCustomControl {
public:
    // Nothing is drawn while picture 119 cannot be had.
    LRESULT OnPaint(HDC dc, PAINTSTRUCT* paint) override;
    // The first pen-up posts WM_COMMAND (control id, own window) to the
    // parent; later ones do nothing.
    LRESULT OnLButtonUp(int32_t x, int32_t y) override;
    LRESULT OnEraseBkgnd(HDC dc) override { return 1; }

private:
    bool tapped_ = false;
};
