#include "service/DocumentQueue.h"

#include "core/Globals.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "core/Trace.h"
#include "platform/coredll/coredll.h"
#include "service/AppEvents.h"
#include "service/HttpClient.h"
#include "service/HttpTransfer.h"
#include "service/SentMessageWait.h"
#include "service/ServiceAddress.h"
#include "store/DbManager.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

namespace {

const size_t kIdsPerRequest = 5;
const int kRequestTries = 2;
const int kBelowNormalPriority = 4;
// What one list may ask for at once, and what the queue holds: a list of
// thousands of new articles would keep the thread fetching for hours. The
// ids left out stay due; their list asks for them again when it is
// reloaded, and an article opened is fetched at once.
const size_t kMaxIdsPerList = 300;
const size_t kMaxQueuedIds = 600;

std::atomic<HANDLE> g_DocMgrThread{nullptr};
// The document thread's transfer: cancelled at shut-down so that a running
// request returns at once.
std::unique_ptr<HttpTransfer> g_DocMgrTransfer;

bool Stopping() {
    return IsEventSet(g_AppEvents[StopThreadsEvent]);
}

std::wstring RequestPath(const std::vector<int32_t>& ids) {
    std::wstring path = ServicePath(L"GetDocsByDocIdList/");
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) path += L";";
        path += std::to_wstring(ids[i]);
    }
    return path;
}

// How far a download came.
struct Fetched {
    bool stopped = false;  // the program is stopping: nothing more is asked
    bool failed = false;   // a request got no reply or an import refused one
};

// Requests one batch and stores the articles of the reply; the related
// articles that are still due go to linked.
void FetchBatch(const std::vector<int32_t>& batch, std::vector<int32_t>& linked, Fetched& fetched) {
    std::string reply;
    const int result = RequestWithRetries(ServiceHost(), RequestPath(batch), reply, kRequestTries);
    if (Stopping()) {
        fetched.stopped = true;
        return;
    }
    std::vector<int32_t> related;
    if (result != 1 || GetDbManager()->AddFullArticleToDB(AnsiToWide(reply, CP_UTF8), &related) == 0) {
        fetched.failed = true;
    }
    linked.insert(linked.end(), related.begin(), related.end());
}

// Fetches the due ones among the ids, five to a request.
void FetchDueInBatches(const std::vector<int32_t>& ids, std::vector<int32_t>& linked, Fetched& fetched) {
    std::vector<int32_t> batch;
    for (const int32_t id : ids) {
        fetched.stopped = Stopping();
        if (fetched.stopped) return;
        if (GetDbManager()->IsUpdateNeeded(id) == 0) continue;
        batch.push_back(id);
        if (batch.size() == kIdsPerRequest) {
            FetchBatch(batch, linked, fetched);
            if (fetched.stopped) return;
            batch.clear();
        }
    }
    fetched.stopped = Stopping();
    if (!fetched.stopped && !batch.empty()) FetchBatch(batch, linked, fetched);
}

std::vector<int32_t> WithoutRepeats(const std::vector<int32_t>& ids) {
    std::vector<int32_t> unique;
    for (const int32_t id : ids) {
        if (std::find(unique.begin(), unique.end(), id) == unique.end()) unique.push_back(id);
    }
    return unique;
}

}  // namespace

int32_t QueueDocuments(const std::vector<int32_t>& ids) {
    if (g_DocMgrThread.load() == nullptr) return 0;
    if (GetOptions().autoupdate == 0) return 1;
    {
        CLockHolder hold(g_DocQueueLock);
        const size_t taken = std::min(ids.size(), kMaxIdsPerList);
        g_DocQueue.insert(g_DocQueue.begin(), ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(taken));
        // The oldest requests give way.
        if (g_DocQueue.size() > kMaxQueuedIds) g_DocQueue.resize(kMaxQueuedIds);
    }
    SetEvent(g_AppEvents[AddNewDocEvent]);
    return 1;
}

bool FetchDocsByIdList(const std::vector<int32_t>& ids, bool follow) {
    std::vector<int32_t> linked;
    Fetched fetched;
    FetchDueInBatches(ids, linked, fetched);
    if (!fetched.stopped && follow && !linked.empty()) {
        // One level only: what the related articles name is not followed.
        std::vector<int32_t> ignored;
        FetchDueInBatches(WithoutRepeats(linked), ignored, fetched);
    }
    return !fetched.stopped && !fetched.failed;
}

DWORD WINAPI DocMgr(LPVOID parameter) {
    const ThreadTransferScope bound(*static_cast<HttpTransfer*>(parameter));
    // The stop event first: when both are set, the wait reports the first.
    const HANDLE waits[] = {g_AppEvents[StopThreadsEvent], g_AppEvents[AddNewDocEvent]};
    for (;;) {
        const DWORD waited = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_TIMEOUT || waited == WAIT_FAILED) return 0;
        if (waited != WAIT_OBJECT_0 + 1) continue;
        for (;;) {
            if (Stopping()) return 0;
            std::vector<int32_t> batch;
            {
                CLockHolder hold(g_DocQueueLock);
                if (g_DocQueue.empty()) {
                    // Under the lock: ids queued from now on set the event again.
                    ResetEvent(g_AppEvents[AddNewDocEvent]);
                    break;
                }
                const size_t count = std::min(kIdsPerRequest, g_DocQueue.size());
                batch.assign(g_DocQueue.begin(), g_DocQueue.begin() + ptrdiff_t(count));
                g_DocQueue.erase(g_DocQueue.begin(), g_DocQueue.begin() + ptrdiff_t(count));
            }
            try {
                FetchDocsByIdList(batch, true);
            } catch (...) {
                // The batch is dropped; its articles stay due.
                Trace(L"[DocMgr]Exception\r");
            }
        }
        Trace(L"[DocMgr]now sleep\r");
    }
}

bool StartDocMgr() {
    if (g_DocMgrThread.load() != nullptr) return true;
    {
        CLockHolder hold(g_DocQueueLock);
        g_DocQueue.clear();
    }
    g_DocMgrTransfer = std::make_unique<HttpTransfer>();
    const HANDLE thread = CreateThread(nullptr, 0, DocMgr, g_DocMgrTransfer.get(), 0, nullptr);
    if (thread == nullptr) {
        g_DocMgrTransfer.reset();
        return false;
    }
    SetThreadPriority(thread, DesktopThreadPriority(kBelowNormalPriority));
    g_DocMgrThread = thread;
    return true;
}

int32_t StopDocMgr() {
    const HANDLE thread = g_DocMgrThread.exchange(nullptr);
    SetEvent(g_AppEvents[StopThreadsEvent]);
    if (thread == nullptr) return 1;
    g_DocMgrTransfer->Cancel();
    // The thread may be importing a reply whose error report or message box
    // waits for a window of this thread.
    WaitHandlingSentMessages(thread);
    CloseHandle(thread);
    g_DocMgrTransfer.reset();
    return 1;
}
