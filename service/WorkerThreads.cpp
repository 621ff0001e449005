#include "service/WorkerThreads.h"

#include "core/Lock.h"
#include "platform/coredll/coredll.h"
#include "service/AppEvents.h"
#include "service/HttpTransfer.h"
#include "service/ReaderRequest.h"
#include "service/SentMessageWait.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

struct WorkerStart {
    LPTHREAD_START_ROUTINE procedure;
    void* parameter;
    // What the starting thread speaks for, carried on: the reader's request,
    // or nobody (a background download).
    std::shared_ptr<ReaderRequest> asked;
    bool background;
};

// Every worker's thread is kept until it has ended whole: a worker counts
// as running, and a stop waits for it, until its thread handle is
// signalled, after the thread's own exit work (its thread-local data let
// go), not only once its procedure returned.
class WorkerRegistry {
public:
    // Starts the worker's thread suspended and keeps it; null while
    // stopping or when no thread could be made.
    HANDLE Launch(WorkerStart* start) {
        CLockHolder hold(lock_);
        if (stopping_) return nullptr;
        Prune();
        const HANDLE thread = CreateThread(nullptr, 0, WorkerMain, start, CREATE_SUSPENDED, nullptr);
        if (thread != nullptr) threads_.push_back(thread);
        return thread;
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
        // Waited for through handles of its own: the workers stay counted
        // until they ended, and a stop on another thread waits as well.
        std::vector<HANDLE> waits;
        {
            CLockHolder hold(lock_);
            stopping_ = true;
            for (HttpTransfer* transfer : transfers_) transfer->Cancel();
            for (const HANDLE thread : threads_) {
                HANDLE wait = nullptr;
                if (DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &wait, SYNCHRONIZE, FALSE, 0)) {
                    waits.push_back(wait);
                }
            }
        }
        SetEvent(g_AppEvents[StopUpdateAllEvent]);
        for (const HANDLE wait : waits) {
            WaitHandlingSentMessages(wait);
            CloseHandle(wait);
        }
    }

    void Allow() {
        CLockHolder hold(lock_);
        stopping_ = false;
    }

    bool Stopping() const {
        CLockHolder hold(lock_);
        return stopping_;
    }

    size_t Running() {
        CLockHolder hold(lock_);
        Prune();
        return threads_.size();
    }

private:
    static DWORD WINAPI WorkerMain(LPVOID parameter);

    // Lets go of the threads that have ended. Under the lock.
    void Prune() {
        threads_.erase(std::remove_if(threads_.begin(), threads_.end(),
                                      [](HANDLE thread) {
                                          if (WaitForSingleObject(thread, 0) != WAIT_OBJECT_0) return false;
                                          CloseHandle(thread);
                                          return true;
                                      }),
                       threads_.end());
    }

    mutable CLock lock_;
    std::vector<HANDLE> threads_;  // the workers' threads not yet seen ended
    bool stopping_ = false;
    std::set<HttpTransfer*> transfers_;
};

// Never destroyed: a worker that nobody stopped may still end while the
// process exits.
WorkerRegistry& Registry() {
    static WorkerRegistry* const registry = new WorkerRegistry();
    return *registry;
}

DWORD WINAPI WorkerRegistry::WorkerMain(LPVOID parameter) {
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
    return result;
}

bool Start(WorkerStart plan, int cePriority) {
    auto start = std::make_unique<WorkerStart>(std::move(plan));
    // Suspended, so that the priority holds from the first instruction.
    const HANDLE thread = Registry().Launch(start.get());
    if (thread == nullptr) return false;
    start.release();
    SetThreadPriority(thread, DesktopThreadPriority(cePriority));
    ResumeThread(thread);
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
