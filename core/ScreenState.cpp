/*
 * Reads the screen's orientation and the input panel's state, shows or hides the panel, and
 * switches the wait cursor.
 */
#include "core/ScreenState.h"

#include "platform/aygshell/aygshell.h"

namespace {

bool SetSipShown(bool shown) {
    SIPINFO info{};
    info.cbSize = sizeof(info);
    // The current flags are read first, so only SIPF_ON changes and the panel's other settings are
    // written back as they were.
    if (!SHSipInfo(SPI_GETSIPINFO, 0, &info, 0)) return false;
    if (shown) {
        info.fdwFlags |= SIPF_ON;
    } else {
        info.fdwFlags &= ~static_cast<DWORD>(SIPF_ON);
    }
    return SHSipInfo(SPI_SETSIPINFO, 0, &info, 0) != FALSE;
}

}  // namespace

bool IsPortrait() {
    return GetSystemMetrics(SM_CXSCREEN) < GetSystemMetrics(SM_CYSCREEN);
}

bool IsSipVisible() {
    SIPINFO info{};
    info.cbSize = sizeof(info);
    if (!SHSipInfo(SPI_GETSIPINFO, 0, &info, 0)) return false;
    return (info.fdwFlags & SIPF_ON) != 0;
}

bool ShowSip() {
    return SetSipShown(true);
}

bool HideSip() {
    return SetSipShown(false);
}

void ShowWaitCursor(bool show) {
    SetCursor(show ? LoadCursorW(nullptr, IDC_WAIT) : nullptr);
    // ShowCursor adjusts a display counter rather than setting a state, so shows and hides balance
    // each other out.
    ShowCursor(show ? TRUE : FALSE);
}
