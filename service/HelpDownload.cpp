#include "service/HelpDownload.h"

#include "core/FileSystem.h"
#include "core/Lock.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/ReplyReading.h"
#include "core/TextUtils.h"
#include "core/Trace.h"
#include "service/Application.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "service/ServiceAddress.h"
#include "service/TextModeFile.h"
#include "service/WorkerThreads.h"

#include <cstdint>
#include <memory>

namespace {

const UINT kFileCodePage = 1251;
// The device's "below normal" thread priority.
const int kDownloadPriority = 4;

// The languages whose help is on its way, so that each is asked once at a
// time.
class PendingHelp {
public:
    bool Claim(int32_t language) {
        CLockHolder hold(lock_);
        if (pending_[Index(language)]) return false;
        pending_[Index(language)] = true;
        return true;
    }
    void Release(int32_t language) {
        CLockHolder hold(lock_);
        pending_[Index(language)] = false;
    }

private:
    static size_t Index(int32_t language) { return language != 0 ? 1 : 0; }

    CLock lock_;
    bool pending_[2] = {false, false};
};

PendingHelp& Pending() {
    static PendingHelp* const pending = new PendingHelp();
    return *pending;
}

// The window told when a help file is written.
struct WrittenWindow {
    CLock lock;
    HWND window = nullptr;
};

// Never destroyed: a download may end while the process exits.
WrittenWindow& HelpWrittenWindow() {
    static WrittenWindow* const written = new WrittenWindow();
    return *written;
}

// The version recorded for the language's file.
std::atomic<int32_t>& RecordedHelpVersion(int32_t language) {
    Options& options = GetOptions();
    return language != 0 ? options.helpverEn : options.helpver;
}

void FetchHelp(const HelpAsked& asked) {
    // Here rather than before the start: the connection manager may keep
    // its caller waiting, and the caller may be the reader's screen.
    if (!IsConnected()) return;
    const std::wstring path = HelpFilePath(asked.language);
    std::string bytes;
    if (RequestWithRetries(ServiceHost(), ServicePath(L"GetHelp"), bytes, 2, LanguageCode(asked.language)) != 1) {
        return;
    }
    const XmlNodeHandle body = ParseReplyOfRequest(bytes, L"GetHelp", L"DownloadHelp").ChildByName(L"Body");
    if (body.IsEmpty()) return;
    const std::wstring text = ElementText(body.ChildByName(L"HelpHTML"));
    // An empty answer would only wipe the help the program has; the version
    // stays unrecorded, so the help is asked for again when next due.
    if (text.empty()) return;
    if (!WriteTextModeFile(path, WideToAnsi(text, kFileCodePage))) return;
    RecordedHelpVersion(asked.language) = asked.version;
    SaveOptions(GetOptions());
    HWND window = nullptr;
    {
        CLockHolder hold(HelpWrittenWindow().lock);
        window = HelpWrittenWindow().window;
    }
    if (window != nullptr) PostMessageW(window, WM_HELP_WRITTEN, static_cast<WPARAM>(asked.language), 0);
}

}  // namespace

void SetHelpWrittenWindow(HWND window) {
    CLockHolder hold(HelpWrittenWindow().lock);
    HelpWrittenWindow().window = window;
}

std::wstring HelpFilePath(int32_t language) {
    return GetOptions().ProgramFolder() + (language != 0 ? L"\\user\\help_en.html" : L"\\user\\help.html");
}

DWORD WINAPI DownloadHelp(LPVOID parameter) {
    const std::unique_ptr<HelpAsked> asked(static_cast<HelpAsked*>(parameter));
    try {
        FetchHelp(*asked);
    } catch (...) {
        // Like every worker: nothing leaves the thread, the help stays as it was.
        Trace(L"[DownloadHelp] Exception!\r");
    }
    Pending().Release(asked->language);
    return 0;
}

void CApplication::OfferHelpVersion(int32_t version) {
    offeredHelpVersion_ = version;
    FetchHelpWhenDue();
}

void CApplication::FetchHelpWhenDue() {
    const int32_t language = GetOptions().language != 0 ? 1 : 0;
    const int32_t offered = offeredHelpVersion_;
    const int32_t recorded = RecordedHelpVersion(language);
    const bool due = !FileExists(HelpFilePath(language)) || (offered != kNoHelpVersion && offered != recorded);
    if (!due || !Pending().Claim(language)) return;
    // Without a version answer yet, a missing file is fetched under the
    // version it has on record.
    auto* asked = new HelpAsked{language, offered != kNoHelpVersion ? offered : recorded};
    if (!StartBackgroundWorker(&DownloadHelp, asked, kDownloadPriority)) {
        delete asked;
        Pending().Release(language);
    }
}
