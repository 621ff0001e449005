// The input panel (SHSipInfo) and the per-window activation record
// (SHHandleWMActivate). There is no panel on the desktop; its state is kept
// here and reported as the device would, docked along the bottom of the
// work area.
#include "platform/aygshell/aygshell.h"
#include "platform/aygshell/InputPanel.h"

#include <atomic>

namespace standin {

namespace {

std::atomic<bool> g_inputPanelShown{false};

// The device's panel is 80 pixels high at 96 dpi.
const int kPanelHeightAt96Dpi = 80;

void FillPanelInfo(SIPINFO& info) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const HDC screen = GetDC(nullptr);
    const int dpiY = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    const int height = MulDiv(kPanelHeightAt96Dpi, dpiY, 96);

    const bool shown = InputPanelShown();
    info.fdwFlags = SIPF_DOCKED | (shown ? SIPF_ON : SIPF_OFF);
    info.rcSipRect = {work.left, work.bottom - height, work.right, work.bottom};
    info.rcVisibleDesktop = work;
    if (shown) info.rcVisibleDesktop.bottom = info.rcSipRect.top;
    info.dwImDataSize = 0;
    info.pvImData = nullptr;
}

}  // namespace

bool InputPanelShown() {
    return g_inputPanelShown.load();
}

void SetInputPanelShown(bool shown) {
    g_inputPanelShown.store(shown);
}

}  // namespace standin

extern "C" BOOL WINAPI SHSipInfo(UINT action, UINT /*param*/, void* data, UINT /*winIni*/) {
    SIPINFO* info = static_cast<SIPINFO*>(data);
    if ((action != SPI_GETSIPINFO && action != SPI_SETSIPINFO) || info == nullptr ||
        info->cbSize != sizeof(SIPINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (action == SPI_GETSIPINFO) {
        standin::FillPanelInfo(*info);
    } else {
        standin::SetInputPanelShown((info->fdwFlags & SIPF_ON) != 0);
    }
    return TRUE;
}

extern "C" BOOL WINAPI SHHandleWMActivate(HWND /*window*/, WPARAM wParam, LPARAM /*lParam*/,
                                          SHACTIVATEINFO* info, DWORD /*flags*/) {
    if (info == nullptr || info->cbSize != sizeof(SHACTIVATEINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (LOWORD(wParam) == WA_INACTIVE) {
        const bool shown = standin::InputPanelShown();
        info->fSipOnDeactivation = shown;
        info->fSipUp = shown;
        info->fActive = 0;
    } else {
        standin::SetInputPanelShown(info->fSipUp != 0);
        info->fActive = 1;
    }
    return TRUE;
}
