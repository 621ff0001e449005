// The about and help dialogs: a page in the process's one information
// viewer below the drawn title bar. The viewer has a window only while one
// of them is open.
#include "core/FileSystem.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/ScreenState.h"
#include "core/StringTable.h"
#include "core/WholeFile.h"
#include "platform/htmlview/htmlview.h"
#include "service/Application.h"
#include "service/HelpDownload.h"
#include "ui/BitmapCache.h"
#include "ui/ControlDpi.h"
#include "ui/DialogSupport.h"
#include "ui/Dialogs.h"
#include "ui/InfoPages.h"

#include <string>

CHtmlViewHost g_InfoHtmlView;

namespace {

constexpr DWORD kViewerStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
// While the help page waits for its text, it is asked for again this often:
// nothing else tells an open dialog that the service answers again.
constexpr UINT_PTR kHelpRetryTimer = 1;
constexpr UINT kHelpRetryMs = 5000;
constexpr int32_t kMakersMark = 332;
const wchar_t kLogoSource[] = L"tlvlogo";

struct InfoDialog {
    const wchar_t* titleKey;
    const wchar_t* titleFallback;
    void (*showPage)();
    // The about page's logo; help pages get no pictures.
    bool suppliesLogo;
    // Help keeps the input panel and its button down after a link, and
    // shows the help that a download brings while it is open.
    bool isHelp;
};

std::wstring DeviceIdHex() {
    const CApplication* application = GetApplication();
    return application != nullptr ? application->Device().deviceIdHex : std::wstring();
}

void ShowAboutPage() {
    const std::wstring path =
        GetOptions().ProgramFolder() + (GetOptions().language == 1 ? L"\\user\\about_en.html" : L"\\user\\about_ru.html");
    std::string bytes;
    const bool haveFile = ReadWholeFile(path, bytes);
    g_InfoHtmlView.SetHtml(AboutPageHtml(haveFile, bytes, DeviceIdHex()).c_str(), 1);
}

bool HelpTextMissing() {
    return !FileExists(HelpFilePath(GetOptions().language));
}

// The reader's help is due while its file is missing: it is asked for in
// the background and shows once it came (WM_HELP_WRITTEN).
void AskForMissingHelp() {
    CApplication* application = GetApplication();
    if (application != nullptr && HelpTextMissing()) application->FetchHelpWhenDue();
}

void ShowHelpPage() {
    const int32_t language = GetOptions().language;
    AskForMissingHelp();
    g_InfoHtmlView.SetHtml(HelpPageHtml(language, GetStringTable().GetString(L"help_needs_connection")).c_str(), 1);
    HideSip();
    HideSipButton();
}

const InfoDialog kAbout{L"menu2", L"About", &ShowAboutPage, true, false};
const InfoDialog kHelp{L"menu4", L"", &ShowHelpPage, false, true};

// The client area below the title bar, one scaled pixel wider on the right.
void LayOutViewer(HWND dialog) {
    if (g_InfoHtmlView.GetHwnd() == nullptr) return;
    RECT area{};
    GetClientRect(dialog, &area);
    area.top = DialogTitleHeight();
    area.right += DialogDpi().PxX(1);
    g_InfoHtmlView.SetRect(area);
    g_InfoHtmlView.Resize();
    g_InfoHtmlView.Show();
}

void OnInitDialog(HWND dialog, const InfoDialog& kind) {
    InitFullScreenDialog(dialog);
    ShowWaitCursor(true);
    g_InfoHtmlView.Create(dialog, 0, IDC_INFO_VIEW, kViewerStyle);
    LayOutViewer(dialog);
    if (kind.isHelp) SetHelpWrittenWindow(dialog);
    kind.showPage();
    if (kind.isHelp && HelpTextMissing()) SetTimer(dialog, kHelpRetryTimer, kHelpRetryMs, nullptr);
    ShowWaitCursor(false);
}

// The maker's mark, kept by the bitmap cache; resource pictures go to the
// viewer in 96-dpi units, so a high-resolution picture at half its size.
INT_PTR SupplyLogo(HWND dialog, const HtmlViewNotify& notify) {
    HBITMAP logo = GetBitmapCache().GetBitmap(kMakersMark, 1);
    if (logo == nullptr) return 0;
    BITMAP size{};
    GetObjectW(logo, sizeof(size), &size);
    const int32_t scale = GetOptions().highResolution != 0 ? 2 : 1;
    HtmlViewImage image{notify.cookie, size.bmHeight / scale, size.bmWidth / scale, logo, 0};
    SendMessageW(notify.hdr.hwndFrom, DTM_SETIMAGE, 0, reinterpret_cast<LPARAM>(&image));
    return AnswerDialog(dialog, 1);
}

INT_PTR OnNotify(HWND dialog, const InfoDialog& kind, const HtmlViewNotify& notify) {
    if (notify.hdr.idFrom != static_cast<UINT_PTR>(IDC_INFO_VIEW) || notify.target == nullptr) return 0;
    if (notify.hdr.code == NM_HOTSPOT) {
        OpenInfoLink(notify.target);
        if (kind.isHelp) HideSipButton();
        return AnswerDialog(dialog, 1);
    }
    if (notify.hdr.code == NM_INLINE_IMAGE && kind.suppliesLogo && wcsstr(notify.target, kLogoSource) != nullptr) {
        return SupplyLogo(dialog, notify);
    }
    return 0;
}

INT_PTR InfoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const InfoDialog& kind) {
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(dialog, kind);
            return 1;
        case WM_NOTIFY:
            return OnNotify(dialog, kind, *reinterpret_cast<const HtmlViewNotify*>(lParam));
        case WM_COMMAND:
            if (LOWORD(wParam) != IDOK) return 0;
            EndDialog(dialog, 1);
            return 1;
        // Back, Escape, Left and Right in the page.
        case WM_NAVIGATE:
            EndDialog(dialog, 1);
            return 1;
        case WM_CLOSE:
            EndDialog(dialog, 16);
            return 1;
        case WM_SIZE:
            LayOutViewer(dialog);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) HideSipButton();
            return 0;
        case WM_PAINT:
            PaintDialogTitle(dialog, kind.titleKey, kind.titleFallback);
            return 1;
        case WM_HELP_WRITTEN:
            // The help of the language shown came: it replaces what stood in.
            if (!kind.isHelp || static_cast<int32_t>(wParam) != (GetOptions().language != 0 ? 1 : 0)) return 0;
            KillTimer(dialog, kHelpRetryTimer);
            g_InfoHtmlView.SetHtml(L"", 0);
            kind.showPage();
            return 1;
        case WM_TIMER:
            if (wParam != kHelpRetryTimer) return 0;
            AskForMissingHelp();
            return 1;
        case WM_DESTROY:
            if (kind.isHelp) {
                KillTimer(dialog, kHelpRetryTimer);
                SetHelpWrittenWindow(nullptr);
            }
            g_InfoHtmlView.Destroy();
            return 0;
        default:
            return 0;
    }
}

}  // namespace

INT_PTR ShowAboutDialog() {
    return ShowDialogTemplate(IDD_ABOUT, AboutDialogProc);
}

INT_PTR ShowHelpDialog() {
    return ShowDialogTemplate(IDD_HELP, HelpDialogProc);
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return InfoDialogProc(dialog, message, wParam, lParam, kAbout);
}

INT_PTR CALLBACK HelpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return InfoDialogProc(dialog, message, wParam, lParam, kHelp);
}
