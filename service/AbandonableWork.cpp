/*
 * Runs a callable on a fresh thread and waits on that thread's handle together with the caller's
 * stop events, turning the wait's result into a WorkWait. StartWork moves the callable to the heap
 * and hands it to RunWork, which owns and frees it. The waiting side keeps only the thread handle,
 * which it closes whatever the outcome. RunAbandonableWhileActive repeats bounded waits and
 * re-reads the work's activity stamp after each time-out.
 */
#include "service/AbandonableWork.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

DWORD WINAPI RunWork(LPVOID parameter) {
    // Taking ownership here frees the callable when the work returns, also on a thread the caller
    // has given up on.
    const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(parameter));
    (*work)();
    return 0;
}

}  // namespace

namespace {

// The work's thread, or null when none could be created (the work then
// never runs).
HANDLE StartWork(std::function<void()> work) {
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    const HANDLE thread = CreateThread(nullptr, 0, RunWork, owned.get(), 0, nullptr);
    // When no thread was made, owned still deletes the callable, so nothing leaks.
    if (thread != nullptr) owned.release();  // the thread's now
    return thread;
}

std::vector<HANDLE> Waits(HANDLE thread, std::initializer_list<HANDLE> stopEvents) {
    std::vector<HANDLE> waits{thread};
    for (const HANDLE event : stopEvents) {
        if (event != nullptr) waits.push_back(event);
    }
    return waits;
}

// Index 0 is the thread, so only its end gives Finished; a stop event's index, or any other
// result, gives Stopped.
WorkWait Outcome(DWORD waited) {
    if (waited == WAIT_OBJECT_0) return WorkWait::Finished;
    if (waited == WAIT_TIMEOUT) return WorkWait::TimedOut;
    return WorkWait::Stopped;
}

}  // namespace

WorkWait RunAbandonable(std::function<void()> work, std::initializer_list<HANDLE> stopEvents, DWORD timeoutMs) {
    const HANDLE thread = StartWork(std::move(work));
    if (thread == nullptr) return WorkWait::NotStarted;
    const std::vector<HANDLE> waits = Waits(thread, stopEvents);
    const DWORD waited = WaitForMultipleObjects(DWORD(waits.size()), waits.data(), FALSE, timeoutMs);
    // Closing the handle does not end the thread; one given up on runs on and frees its own work.
    CloseHandle(thread);
    return Outcome(waited);
}

WorkWait RunAbandonableWhileActive(std::function<void()> work, std::initializer_list<HANDLE> stopEvents,
                                   const std::atomic<ULONGLONG>& lastActivity, DWORD quietLimitMs,
                                   DWORD wholeLimitMs) {
    const ULONGLONG started = GetTickCount64();
    const HANDLE thread = StartWork(std::move(work));
    if (thread == nullptr) return WorkWait::NotStarted;
    const std::vector<HANDLE> waits = Waits(thread, stopEvents);
    DWORD waited = WAIT_TIMEOUT;
    for (;;) {
        const ULONGLONG since = lastActivity.load();
        const ULONGLONG now = GetTickCount64();
        // A stamp newer than the tick just read counts as no quiet. Example: quietLimitMs 5000,
        // last activity 2000 ms ago, 8000 ms run of a 10000 limit: the wait is min(3000, 2000) =
        // 2000 ms.
        const ULONGLONG quiet = now > since ? now - since : 0;
        if (quiet >= quietLimitMs) break;
        ULONGLONG wait = quietLimitMs - quiet;
        if (wholeLimitMs != INFINITE) {
            const ULONGLONG run = now - started;
            if (run >= wholeLimitMs) break;
            wait = std::min<ULONGLONG>(wait, wholeLimitMs - run);
        }
        waited = WaitForMultipleObjects(DWORD(waits.size()), waits.data(), FALSE, DWORD(wait));
        if (waited != WAIT_TIMEOUT) break;
    }
    CloseHandle(thread);
    return Outcome(waited);
}
