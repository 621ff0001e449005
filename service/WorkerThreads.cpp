#include "service/WorkerThreads.h"

#include "core/Lock.h"
#include "platform/coredll/coredll.h"
#include "service/AppEvents.h"
#include "service/HttpTransfer.h"
#include "service/ReaderRequest.h"
#include "service/SentMessageWait.h"

#include <memory>
#include <set>
#include <utility>

namespace {

struct WorkerStart {
    LPTHREAD_START_ROUTINE procedure;
    void* parameter;
    // What the starting thread speaks for, carried on: the reader's request,
    // or nobody (a background download).
    std::shared_ptr<ReaderRequest> asked;
    bool background;
};

class WorkerRegistry {
public:
    WorkerRegistry() : allEnded_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

    // Counts a worker that is about to start; false while stopping.
    bool Admit() {
        CLockHolder hold(lock_);
        if (stopping_) return false;
        if (running_++ == 0) ResetEvent(allEnded_);
        return true;
    }

    void Leave() {
        CLockHolder hold(lock_);
        if (--running_ == 0) SetEvent(allEnded_);
    }

    void Track(HttpTransfer* transfer) {
        CLockHolder hold(lock_);
        transfers_.insert(transfer);
        if (stopping_) transfer->Cancel();
    }

    void Untrack(HttpTransfer* transfer) {
        CLockHolder hold(lock_);
        transfers_.erase(transfer);
    }

    void Stop() {
        {
            CLockHolder hold(lock_);
            stopping_ = true;
            for (HttpTransfer* transfer : transfers_) transfer->Cancel();
        }
        SetEvent(g_AppEvents[StopUpdateAllEvent]);
        WaitHandlingSentMessages(allEnded_);
    }

    void Allow() {
        CLockHolder hold(lock_);
        stopping_ = false;
    }

    bool Stopping() const {
        CLockHolder hold(lock_);
        return stopping_;
    }

    size_t Running() const {
        CLockHolder hold(lock_);
        return running_;
    }

private:
    mutable CLock lock_;
    HANDLE allEnded_;  // manual-reset, set while no worker runs
    size_t running_ = 0;
    bool stopping_ = false;
    std::set<HttpTransfer*> transfers_;
};

// Never destroyed: a worker that nobody stopped may still end while the
// process exits.
WorkerRegistry& Registry() {
    static WorkerRegistry* const registry = new WorkerRegistry();
    return *registry;
}

DWORD WINAPI WorkerMain(LPVOID parameter) {
    const std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(parameter));
    DWORD result = 0;
    {
        HttpTransfer transfer;
        Registry().Track(&transfer);
        {
            const ThreadTransferScope bound(transfer);
            const ReaderRequestScope asked(start->asked);
            const BackgroundDownloadScope background(start->background);
            result = start->procedure(start->parameter);
        }
        Registry().Untrack(&transfer);
    }
    Registry().Leave();
    return result;
}

bool Start(WorkerStart plan, int cePriority) {
    if (!Registry().Admit()) return false;
    auto start = std::make_unique<WorkerStart>(std::move(plan));
    // Suspended, so that the priority holds from the first instruction.
    const HANDLE thread = CreateThread(nullptr, 0, WorkerMain, start.get(), CREATE_SUSPENDED, nullptr);
    if (thread == nullptr) {
        Registry().Leave();
        return false;
    }
    start.release();
    SetThreadPriority(thread, DesktopThreadPriority(cePriority));
    ResumeThread(thread);
    CloseHandle(thread);
    return true;
}

}  // namespace

bool StartWorker(LPTHREAD_START_ROUTINE procedure, void* parameter, int cePriority) {
    return Start(WorkerStart{procedure, parameter, CallingThreadReaderRequest(), InBackgroundDownload()}, cePriority);
}

bool StartBackgroundWorker(LPTHREAD_START_ROUTINE procedure, void* parameter, int cePriority) {
    return Start(WorkerStart{procedure, parameter, nullptr, true}, cePriority);
}

bool WorkersStopping() {
    return Registry().Stopping();
}

void StopWorkers() {
    Registry().Stop();
}

void AllowWorkers() {
    Registry().Allow();
}

size_t RunningWorkerCount() {
    return Registry().Running();
}
