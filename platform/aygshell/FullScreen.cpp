// Full-screen windows and dialogs. On the device a top-level window has no
// frame and covers the work area from its creation; on the desktop the same
// calls take away the frame and resize the window at once, so that client
// rectangles are right while WM_CREATE or WM_INITDIALOG still runs.
#include "platform/aygshell/aygshell.h"
#include "platform/aygshell/DoneButton.h"
#include "platform/aygshell/InputPanel.h"

namespace {

void MakeBorderless(HWND window, const RECT& area) {
    const LONG_PTR frameStyles = WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME | WS_SYSMENU |
                                 WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    const LONG_PTR frameExStyles = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME |
                                   WS_EX_STATICEDGE;
    SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) & ~frameStyles);
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) & ~frameExStyles);
    SetWindowPos(window, nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

RECT WorkArea() {
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
        work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return work;
}

}  // namespace

extern "C" BOOL WINAPI SHFullScreen(HWND window, DWORD flags) {
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const RECT area = (flags & SHFS_HIDETASKBAR) != 0
                          ? RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}
                          : WorkArea();
    MakeBorderless(window, area);
    return TRUE;
}

extern "C" BOOL WINAPI SHInitDialog(SHINITDLGINFO* info) {
    if (info == nullptr || (info->dwMask & SHIDIM_FLAGS) == 0 || !IsWindow(info->hDlg)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if ((info->dwFlags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) != 0) {
        MakeBorderless(info->hDlg, WorkArea());
        // A mouse user closes the full-screen dialog through it.
        if ((info->dwFlags & SHIDIF_DONEBUTTON) != 0) AddDoneButton(info->hDlg);
    }
    if ((info->dwFlags & SHIDIF_SIPDOWN) != 0) standin::SetInputPanelShown(false);
    return TRUE;
}
