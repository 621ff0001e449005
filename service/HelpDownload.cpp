#include "service/HelpDownload.h"

#include "core/Options.h"
#include "core/TextUtils.h"
#include "platform/coredll/coredll.h"
#include "service/HttpClient.h"
#include "core/ReplyReading.h"
#include "service/ServiceAddress.h"
#include "service/TextModeFile.h"
#include "ui/Application.h"

#include <cstdint>
#include <exception>

namespace {

const wchar_t kHelpFile[] = L"\\user\\help.html";
const UINT kFileCodePage = 1251;
// The device's "below normal" thread priority.
const int kDownloadPriority = 4;

void FetchHelp(int32_t version) {
    std::string bytes;
    if (RequestWithRetries(ServiceHost(), ServicePath(L"GetHelp"), bytes, 2) != 1) return;
    const XmlNodeHandle body = ParseCleanReplyBytes(bytes).ChildByName(L"Body");
    if (body.IsEmpty()) return;
    const std::wstring text = ElementText(body.ChildByName(L"HelpHTML"));
    // An empty answer would only wipe the help the program has; the version
    // stays unrecorded, so the next full check asks again.
    if (text.empty()) return;
    Options& options = GetOptions();
    if (!WriteTextModeFile(options.ProgramFolder() + kHelpFile, WideToAnsi(text, kFileCodePage))) return;
    options.helpver = version;
    SaveOptions(options);
}

}  // namespace

DWORD WINAPI DownloadHelp(LPVOID version) {
    try {
        FetchHelp(static_cast<int32_t>(reinterpret_cast<intptr_t>(version)));
    } catch (const std::exception&) {
        // Out of memory on the way: the help stays as it was.
    }
    return 0;
}

HelpDownloadThreads::~HelpDownloadThreads() {
    WaitAll();
}

bool HelpDownloadThreads::Start(int32_t version) {
    HANDLE thread = CreateThread(nullptr, 0, &DownloadHelp,
                                 reinterpret_cast<LPVOID>(static_cast<intptr_t>(version)), 0, nullptr);
    if (thread == nullptr) return false;
    SetThreadPriority(thread, DesktopThreadPriority(kDownloadPriority));
    CLockHolder hold(lock_);
    CloseEnded();
    threads_.push_back(thread);
    return true;
}

void HelpDownloadThreads::WaitAll() {
    std::vector<HANDLE> running;
    {
        CLockHolder hold(lock_);
        running.swap(threads_);
    }
    // Waited for without the lock: a download may take as long as its
    // requests.
    for (HANDLE thread : running) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

void HelpDownloadThreads::CloseEnded() {
    auto kept = threads_.begin();
    for (HANDLE thread : threads_) {
        if (WaitForSingleObject(thread, 0) == WAIT_OBJECT_0) {
            CloseHandle(thread);
        } else {
            *kept++ = thread;
        }
    }
    threads_.erase(kept, threads_.end());
}

void CApplication::StartHelpDownload(int32_t version) {
    helpDownloads_.Start(version);
}

void CApplication::WaitForHelpDownloads() {
    helpDownloads_.WaitAll();
}
