#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "service/HttpTransfer.h"
#include "service/ReaderRequest.h"
#include "service/ReplyFrame.h"
#include "service/ServiceMessageBox.h"
#include "service/ServiceWindow.h"
#include "service/VersionCheckHook.h"

#include <utility>

std::atomic<bool> g_LastRequestOk{true};

namespace {

thread_local bool t_SingleTry = false;

}  // namespace

SingleTryScope::SingleTryScope() : previous_(std::exchange(t_SingleTry, true)) {}

SingleTryScope::~SingleTryScope() {
    t_SingleTry = previous_;
}

int RequestWithRetries(const std::wstring& host, const std::wstring& path, std::string& reply, int tries,
                       const std::wstring& language) {
    const HttpTransfer* transfer = CallingThreadTransfer();
    if (t_SingleTry && tries > 1) tries = 1;
    int result = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        // Read at every try: the forced check below renews the headers.
        std::wstring headers = CurrentRequestHeaders();
        if (!language.empty()) headers = WithHeaderValue(headers, L"langv", language);
        GetOutcome outcome = GetOutcome::NotSent;
        result = HttpGet(host, path, std::wstring(), reply, headers, &outcome);
        // A cancel, or a reply that asking again brings as long: no more
        // tries, and no outage to tell.
        if ((transfer != nullptr && transfer->IsCancelled()) || outcome == GetOutcome::TooLarge) {
            reply.clear();
            return 0;
        }
        if (result != 1) continue;
        if (reply.find(kEmptyErrorsElement) != std::string::npos) break;
        // Error 1: the headers are out of date.
        if (GetServerErrorId(reply) == 1) RunVersionCheck(true);
    }
    const std::shared_ptr<ReaderRequest> asked = CallingThreadReaderRequest();
    if (result == 1) {
        // The service answers again after an outage: what the start could
        // not get is asked for again.
        if (!g_LastRequestOk.exchange(true)) PostServiceBack();
        if (asked) asked->NoteReply();
        return result;
    }
    // A download in the background tells no one and leaves the outage to
    // the next request that finds it.
    if (InBackgroundDownload()) return result;
    // Once the reader is told, background work keeps quiet until a reply.
    const bool outageStarts = g_LastRequestOk.exchange(false);
    if (asked) asked->NoteNoReply();
    if (asked && asked->TakeNotice()) {
        // The reader's own request: told every time, once.
        ShowServiceMessageBox(L"noinet", MB_ICONEXCLAMATION);
    } else if ((!asked || asked->TellsOutage()) && outageStarts) {
        // Only the thread that ends the online state tells the user.
        ShowServiceMessageBox(L"noinet", MB_ICONEXCLAMATION);
    }
    return result;
}
