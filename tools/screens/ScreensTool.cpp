// Shows the search panel and the settings, about and help dialogs on the run
// command's screen and saves the desktop of each as a PNG:
//
//   norvale_screens.exe <folder> <name>
//
// writes <folder>\<screen>-<name>.png for search, settings, about and help.
// Run from the program folder (scripts/run screens): the options there point
// at the sample service, whose rubrics and publications the search panel
// shows and whose help text the help dialog shows; the about dialog shows
// the installed about page with the device's ID line.
#include "core/Globals.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "platform/support/DeviceSettings.h"
#include "service/Application.h"
#include "service/HelpDownload.h"
#include "service/HttpClient.h"
#include "service/ServiceAddress.h"
#include "store/DbManager.h"
#include "tools/desktop/DesktopCapture.h"
#include "ui/Dialogs.h"
#include "ui/SearchPanel.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

std::wstring g_Folder;
std::wstring g_Name;
int g_Failures = 0;

void Pump(DWORD milliseconds) {
    const DWORD end = GetTickCount() + milliseconds;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(20);
    }
}

void Save(const wchar_t* screen) {
    const std::wstring path = g_Folder + L"\\" + screen + L"-" + g_Name + L".png";
    if (!WritePicture(path, CaptureDesktop(), PictureFormat::Png)) {
        fwprintf(stderr, L"could not write %ls\n", path.c_str());
        ++g_Failures;
        return;
    }
    wprintf(L"saved %ls\n", path.c_str());
}

// The rubrics of the sample service into the database, as the first load does.
void LoadRubrics() {
    std::string reply;
    if (RequestWithRetries(ServiceHost(), ServicePath(L"GetRubrics"), reply, 2) != 1) {
        fwprintf(stderr, L"no rubric list from the service\n");
        ++g_Failures;
        return;
    }
    GetDbManager()->UpdateRubricList(AnsiToWide(reply, CP_UTF8));
}

void ShowSearchPanel() {
    int32_t newList = 0;
    g_SearchItems.clear();
    DeleteFileW((GetOptions().ProgramFolder() + L"\\data\\search.xml").c_str());
    if (BuildSearchItems(newList) != 1) {
        fwprintf(stderr, L"no search options\n");
        ++g_Failures;
    }
    g_SearchText = L"Квиллмарч";
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HWND top = CreateWindowExW(0, L"static", L"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    {
        CSearchPanel panel;
        panel.Create(top, GetModuleHandleW(nullptr), 312);
        panel.CreateChildren();
        panel.Layout(RECT{0, 0, width, height});
        panel.Show();
        panel.RefillList();
        Pump(1500);
        Save(L"search");
    }
    DestroyWindow(top);
}

// A device without a radio: the unique id identifies it, so the about page
// shows its ID line. Browser and phone requests are only recorded.
void PoseAsDeviceWithoutRadio() {
    if (!WriteWholeFile(standin::SettingsFilePath(), "imei = fail\nunique_id = 9f3c2a71d04e5b86a1f7c3e9d2b0486e\n"
                                                     "record = actions.log\n")) {
        fwprintf(stderr, L"could not write the device settings\n");
        ++g_Failures;
    }
}

// The sample service's help text into the help file of the language, as the
// version check's download does.
void DownloadSampleHelp() {
    const std::wstring file = HelpFilePath(GetOptions().language);
    DeleteFileW(file.c_str());
    DownloadHelp(new HelpAsked{GetOptions().language, 1});
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
        fwprintf(stderr, L"no help text from the service\n");
        ++g_Failures;
    }
}

// Saves the dialog's screen once it is up, then ends it the way a user would.
std::function<void(HWND)> g_OnDialog;
bool g_Shown = false;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (wcscmp(name, L"#32770") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK OnDialogTimer(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr || g_Shown) return;
    g_Shown = true;
    g_OnDialog(dialog);
}

void ShowDialog(const wchar_t* screen, INT_PTR (*show)()) {
    g_Shown = false;
    g_OnDialog = [screen](HWND dialog) {
        Pump(2000);
        Save(screen);
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    };
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, &OnDialogTimer);
    show();
    KillTimer(nullptr, timer);
    if (!g_Shown) {
        fwprintf(stderr, L"the %ls dialog did not show\n", screen);
        ++g_Failures;
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        fwprintf(stderr, L"usage: norvale_screens <folder> <name>\n");
        return 2;
    }
    g_Folder = argv[1];
    g_Name = argv[2];
    PoseAsDeviceWithoutRadio();
    CApplication* application = GetApplication();
    application->Init();
    LoadRubrics();
    DownloadSampleHelp();
    ShowSearchPanel();
    ShowDialog(L"settings", &ShowSettingsDialog);
    ShowDialog(L"about", &ShowAboutDialog);
    ShowDialog(L"help", &ShowHelpDialog);
    return g_Failures == 0 ? 0 : 1;
}
