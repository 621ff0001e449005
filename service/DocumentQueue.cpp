#include "service/DocumentQueue.h"

#include "core/Globals.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "core/Trace.h"
#include "platform/coredll/coredll.h"
#include "service/AppEvents.h"
#include "service/HttpClient.h"
#include "service/HttpTransfer.h"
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
// What the document thread may need to finish a request that runs into its
// time-outs; past it the wait goes on, but is traced.
const DWORD kStopWarningMs = 180000;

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

// Requests one batch and stores the articles of the reply; the related
// articles that are still due go to linked. False when the program is
// stopping.
bool FetchBatch(const std::vector<int32_t>& batch, std::vector<int32_t>& linked, HttpTransfer* transfer) {
    std::string reply;
    const int result = RequestWithRetries(ServiceHost(), RequestPath(batch), reply, kRequestTries, transfer);
    if (Stopping()) return false;
    if (result != 1) return true;
    std::vector<int32_t> related;
    GetDbManager()->AddFullArticleToDB(AnsiToWide(reply, CP_UTF8), &related);
    linked.insert(linked.end(), related.begin(), related.end());
    return true;
}

// Fetches the due ones among the ids, five to a request. False when the
// program is stopping.
bool FetchDueInBatches(const std::vector<int32_t>& ids, std::vector<int32_t>& linked, HttpTransfer* transfer) {
    std::vector<int32_t> batch;
    for (const int32_t id : ids) {
        if (Stopping()) return false;
        if (GetDbManager()->IsUpdateNeeded(id) == 0) continue;
        batch.push_back(id);
        if (batch.size() == kIdsPerRequest) {
            if (!FetchBatch(batch, linked, transfer)) return false;
            batch.clear();
        }
    }
    if (Stopping()) return false;
    return batch.empty() || FetchBatch(batch, linked, transfer);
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
        g_DocQueue.insert(g_DocQueue.begin(), ids.begin(), ids.end());
    }
    SetEvent(g_AppEvents[AddNewDocEvent]);
    return 1;
}

void FetchDocsByIdList(const std::vector<int32_t>& ids, bool follow, HttpTransfer* transfer) {
    std::vector<int32_t> linked;
    if (!FetchDueInBatches(ids, linked, transfer)) return;
    if (!follow || linked.empty()) return;
    // One level only: what the related articles name is not followed.
    std::vector<int32_t> ignored;
    FetchDueInBatches(WithoutRepeats(linked), ignored, transfer);
}

DWORD WINAPI DocMgr(LPVOID parameter) {
    auto* transfer = static_cast<HttpTransfer*>(parameter);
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
                FetchDocsByIdList(batch, true, transfer);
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
    if (WaitForSingleObject(thread, kStopWarningMs) != WAIT_OBJECT_0) {
        Trace(L"[DocMgr]still stopping\r");
        WaitForSingleObject(thread, INFINITE);
    }
    CloseHandle(thread);
    g_DocMgrTransfer.reset();
    return 1;
}
