// The full-screen modal dialogs of the main page's menu: settings, about and
// help. Each draws its own title bar and closes with the Back key.
#pragma once

#include "ui/HtmlViewHost.h"

#include <windows.h>

#include <cstdint>

// Dialog template ids.
constexpr int32_t IDD_ABOUT = 105;
constexpr int32_t IDD_SETTINGS = 107;
constexpr int32_t IDD_HELP = 108;
constexpr int32_t IDD_SETTINGS_LANDSCAPE = 109;

// The settings dialog's controls.
constexpr int32_t IDC_AUTOUPDATE = 1001;
constexpr int32_t IDC_PERIOD_LABEL = 1002;
constexpr int32_t IDC_ONE_DAY = 1003;
constexpr int32_t IDC_THREE_DAYS = 1004;
constexpr int32_t IDC_SEVEN_DAYS = 1005;
constexpr int32_t IDC_LANGUAGE_LABEL = 1006;
constexpr int32_t IDC_RUSSIAN = 1007;
constexpr int32_t IDC_ENGLISH = 1008;
constexpr int32_t IDC_AUTOIMAGES = 1009;
// The HTML viewer of the about and help dialogs.
constexpr int32_t IDC_INFO_VIEW = 123;

// The about and help dialogs' viewer: a window only while one is open.
extern CHtmlViewHost g_InfoHtmlView;

// The settings dialog ends with 1 after OK (settings saved), 16 after WM_CLOSE.
INT_PTR ShowSettingsDialog();
INT_PTR ShowAboutDialog();
INT_PTR ShowHelpDialog();

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK HelpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The title bar's height: 43 pixels on a high-resolution screen, else 24.
int32_t DialogTitleHeight();
// The drawn title bar over the rectangle; no title draws the bar alone.
void DrawDialogTitle(HDC dc, const RECT& rect, const wchar_t* title);

// Keeps the button's window procedure in a window property and installs
// the new one; 0 when the button has none or the property cannot be set.
int32_t SubclassButton(HWND button, WNDPROC procedure);
LRESULT CallButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
