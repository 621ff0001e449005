// The Windows Mobile shell library as the program sees it on the device:
// full screen, activation handling, dialog initialisation, the input panel
// and the picture loaders. The calls that the program imports by ordinal
// are imported that way here too (see aygshell.def).
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Full-screen flags.
#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020

// Makes a top-level window borderless and as large as the screen (less the
// task bar while that is shown), at once, so that its client rectangle is
// right already inside WM_CREATE.
BOOL WINAPI SHFullScreen(HWND window, DWORD flags);

// The shell's activation record of a window.
typedef struct SHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
} SHACTIVATEINFO;

// Keeps the input panel's state per window: remembered when the window is
// deactivated and restored when it is activated again.
BOOL WINAPI SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info,
                               DWORD flags);

// Dialog initialisation (ordinal 56).
#define SHIDIM_FLAGS 0x0001
#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010

typedef struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
} SHINITDLGINFO;

// Sizing flags make the dialog borderless and as large as the work area;
// SHIDIF_SIPDOWN lowers the input panel. The Done button of the device's
// title bar is the dialog's IDOK: with SHIDIF_DONEBUTTON a sized dialog gets
// an "OK" button (id IDOK) in its top-right corner, and the desktop's dialog
// manager gives IDOK to the Enter key.
BOOL WINAPI SHInitDialog(SHINITDLGINFO* info);

// Input panel information (ordinal 4).
#define SPI_SETSIPINFO 224
#define SPI_GETSIPINFO 225
#define SIPF_OFF 0x00000000
#define SIPF_ON 0x00000001
#define SIPF_DOCKED 0x00000002

typedef struct SIPINFO {
    DWORD cbSize;  // sizeof(SIPINFO)
    DWORD fdwFlags;
    RECT rcVisibleDesktop;
    RECT rcSipRect;
    DWORD dwImDataSize;
    void* pvImData;
} SIPINFO;

BOOL WINAPI SHSipInfo(UINT action, UINT param, void* info, UINT winIni);

// Picture loaders: a BMP, PNG, JPEG or GIF picture at its own size as a
// bitmap that the caller deletes, or none. Transparent parts come out
// white. The resource loader (ordinal 64) reads resources of the type
// "GIF", whatever their format; the file loader is ordinal 75.
HBITMAP WINAPI SHLoadImageResource(HINSTANCE module, UINT id);
HBITMAP WINAPI SHLoadImageFile(const wchar_t* path);

#ifdef __cplusplus
}
#endif
