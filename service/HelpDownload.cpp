#include "service/HelpDownload.h"

#include "core/Options.h"
#include "core/TextUtils.h"
#include "core/Trace.h"
#include "service/HttpClient.h"
#include "core/ReplyReading.h"
#include "service/ServiceAddress.h"
#include "service/TextModeFile.h"
#include "service/WorkerThreads.h"
#include "service/Application.h"

#include <cstdint>

namespace {

const UINT kFileCodePage = 1251;
// The device's "below normal" thread priority.
const int kDownloadPriority = 4;

void FetchHelp(int32_t version) {
    // The language asked in; the reader may choose another meanwhile.
    const std::wstring path = HelpFilePath(GetOptions().language);
    std::string bytes;
    if (RequestWithRetries(ServiceHost(), ServicePath(L"GetHelp"), bytes, 2) != 1) return;
    const XmlNodeHandle body = ParseCleanReplyBytes(bytes).ChildByName(L"Body");
    if (body.IsEmpty()) return;
    const std::wstring text = ElementText(body.ChildByName(L"HelpHTML"));
    // An empty answer would only wipe the help the program has; the version
    // stays unrecorded, so the next full check asks again.
    if (text.empty()) return;
    Options& options = GetOptions();
    if (!WriteTextModeFile(path, WideToAnsi(text, kFileCodePage))) return;
    options.helpver = version;
    SaveOptions(options);
}

}  // namespace

std::wstring HelpFilePath(int32_t language) {
    return GetOptions().ProgramFolder() + (language != 0 ? L"\\user\\help_en.html" : L"\\user\\help.html");
}

DWORD WINAPI DownloadHelp(LPVOID version) {
    try {
        FetchHelp(static_cast<int32_t>(reinterpret_cast<intptr_t>(version)));
    } catch (...) {
        // Like every worker: nothing leaves the thread, the help stays as it was.
        Trace(L"[DownloadHelp] Exception!\r");
    }
    return 0;
}

void CApplication::StartHelpDownload(int32_t version) {
    StartWorker(&DownloadHelp, reinterpret_cast<LPVOID>(static_cast<intptr_t>(version)), kDownloadPriority);
}
