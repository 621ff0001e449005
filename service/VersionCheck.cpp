// The service's version answer: a new version offered or announced and its
// installation, or renewed request headers and downloads of a changed help
// text and style sheet.
#include "service/Application.h"

#include "core/ErrorReport.h"
#include "core/Options.h"
#include "core/ShellActions.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "service/RegistryHelper.h"
#include "core/ReplyReading.h"
#include "service/ServiceAddress.h"
#include "service/ServiceMessageBox.h"
#include "service/VersionCheckHook.h"

#include <windows.h>

namespace {

const int32_t kNoCommand = 0;
const int32_t kVersionOffered = 1;    // the user chooses
const int32_t kVersionAnnounced = 2;  // the user is told

const wchar_t kCheckName[] = L"CheckVersion";

// A version answer: a clean reply named after its request, whose Body, when
// it has one, holds one of its elements. Another kind of reply, or an empty
// Body, would give help and style version 0 and an empty checksum and start
// their downloads; it is reported and counts as no answer.
bool IsVersionReply(const XmlNodeHandle& top) {
    if (top.IsEmpty()) {
        SendErrorReport(std::wstring(L"Ошибка в xml в ф-ии ") + kCheckName);
        return false;
    }
    if (!IsReplyOfRequest(top, L"version", kCheckName)) return false;
    const XmlNodeHandle body = top.ChildByName(L"Body");
    if (body.IsEmpty()) return true;
    for (const wchar_t* name : {L"HelpVersion", L"CssVersion", L"CmdSignal", L"ProgramVersion", L"ProgramCheckSum"}) {
        if (!body.ChildByName(name).IsEmpty()) return true;
    }
    ReportReplyOfOtherKind(kCheckName);
    return false;
}

}  // namespace

int32_t CApplication::CheckVersion(bool forced) {
    Options& options = GetOptions();
    int32_t helpVersion = options.language != 0 ? options.helpverEn : options.helpver;
    int32_t styleVersion = options.cssver;
    if (!IsConnected()) return 0;
    std::string bytes;
    if (HttpGet(ServiceHost(), ServicePath(L"version"), std::wstring(), bytes, CurrentRequestHeaders()) != 1) {
        return 0;
    }

    int32_t result = 0;
    const XmlNodeHandle top = ParseCleanReplyBytes(bytes);
    if (IsVersionReply(top)) {
        const XmlNodeHandle body = top.ChildByName(L"Body");
        int32_t command = kNoCommand;
        if (!body.IsEmpty()) {
            helpVersion = ElementNumber(body.ChildByName(L"HelpVersion"));
            styleVersion = ElementNumber(body.ChildByName(L"CssVersion"));
            command = ElementNumber(body.ChildByName(L"CmdSignal"));
        }
        if (command == kNoCommand) {
            // The next header text carries the version the service names.
            const std::wstring version = ElementText(body.ChildByName(L"ProgramVersion"));
            if (!version.empty()) options.SetProgver(version);
        }
        // After the service's error 1 only the headers are renewed.
        if (forced) command = kNoCommand;

        if (command == kVersionOffered) {
            if (ShowServiceMessageBox(L"need_update1", MB_YESNO | MB_ICONQUESTION) == IDYES) {
                result = InstallNewVersion();
            } else {
                command = kNoCommand;
            }
        } else if (command == kVersionAnnounced) {
            ShowServiceMessageBox(L"need_update2", MB_ICONEXCLAMATION);
            InstallNewVersion();
            result = kVersionAnnounced;
        } else if (command != kNoCommand) {
            result = command;
        }

        if (command == kNoCommand) {
            BuildRequestHeaders(ElementText(body.ChildByName(L"ProgramCheckSum")));
            if (!forced) {
                OfferHelpVersion(helpVersion);
                if (styleVersion != options.cssver) DownloadStyles(styleVersion);
            }
        }
    }
    if (!forced) SaveOptions(options);
    return result;
}

int32_t CApplication::InstallNewVersion() {
    // Tells the new installation that it replaces this one; the key is not
    // created when the program's own does not exist.
    CRegistryHelper::Instance().SetDword(HKEY_CURRENT_USER, L"\\Software\\Quillmarch", L"QI", 1);
    OpenInBrowser(L"http://" + ServiceHost() + L"/services/windistr/QuillmarchInstall.CAB");
    return 1;
}

void CApplication::RegisterVersionCheck() {
    SetVersionCheckFunction([this](bool forced) { return CheckVersion(forced); });
}
