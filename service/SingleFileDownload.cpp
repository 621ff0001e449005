/*
 * FetchSingleFile fills a shared request block, then runs GetSingleFileProc through
 * RunAbandonable. It waits until that ends, StopThreadsEvent is set, the caller's transfer is
 * cancelled or the time runs out, and turns that end into a GetOutcome. The request and the exit
 * code are held by shared pointers captured in the work, so a thread that was given up still has
 * them after the caller returns. GetSingleFile reduces the outcome to 1 or 0.
 */
#include "service/SingleFileDownload.h"

#include "core/Trace.h"
#include "service/AbandonableWork.h"
#include "service/AppEvents.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"

#include <atomic>
#include <memory>

namespace {

// Used when the caller passes a timeout of 0.
const DWORD kDefaultTimeoutMs = 600000;

}  // namespace

GetOutcome FetchSingleFile(const std::wstring& host, const std::wstring& path, const std::wstring& file,
                           DWORD timeoutMs) {
    auto request = std::make_shared<SingleFileRequest>();
    request->host = host;
    request->path = path;
    request->file = file;
    // The headers are read here, on the calling thread, before the work starts.
    request->headers = CurrentRequestHeaders();
    auto exitCode = std::make_shared<std::atomic<DWORD>>(0);
    const HttpTransfer* caller = CallingThreadTransfer();
    const WorkWait waited = RunAbandonable([request, exitCode] { *exitCode = GetSingleFileProc(request.get()); },
                                           {g_AppEvents[StopThreadsEvent], caller != nullptr ? caller->CancelledEvent() : nullptr},
                                           timeoutMs != 0 ? timeoutMs : kDefaultTimeoutMs);
    // A nonzero exit code means HttpGet returned nonzero. Otherwise the result is the outcome the
    // thread recorded, which stays NotSent when the host was empty.
    if (waited == WorkWait::Finished) return exitCode->load() != 0 ? GetOutcome::Succeeded : request->outcome.load();
    // The download stops waiting for WinInet and moves nothing into place.
    request->transfer.Cancel();
    // A time-out counts as Failed. A stop or a cancel counts as NotSent.
    return waited == WorkWait::TimedOut ? GetOutcome::Failed : GetOutcome::NotSent;
}

int GetSingleFile(const std::wstring& host, const std::wstring& path, const std::wstring& file,
                  DWORD timeoutMs) {
    return FetchSingleFile(host, path, file, timeoutMs) == GetOutcome::Succeeded ? 1 : 0;
}

DWORD WINAPI GetSingleFileProc(LPVOID parameter) {
    try {
        Trace(L"[GetSingleFileProc] enter to thread\r");
        auto* request = static_cast<SingleFileRequest*>(parameter);
        if (request->host.empty()) return 0;
        // This binds the request's transfer to this thread for the GET below, and that transfer is
        // the one FetchSingleFile cancels.
        const ThreadTransferScope bound(request->transfer);
        std::string reply;
        GetOutcome outcome = GetOutcome::NotSent;
        const int result = HttpGet(request->host, request->path, request->file, reply, request->headers, &outcome);
        // The outcome is stored before the thread returns, so a caller whose wait Finished reads
        // the value from this GET.
        request->outcome = outcome;
        Trace(L"[GetSingleFileProc] req: %s res:%d\r", request->path.c_str(), result);
        return static_cast<DWORD>(result);
    } catch (...) {
        Trace(L"[GetSingleFileProc] Exception\r");
        return 0;
    }
}
