#include "service/AbandonableWork.h"

#include <memory>
#include <vector>

namespace {

DWORD WINAPI RunWork(LPVOID parameter) {
    const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(parameter));
    (*work)();
    return 0;
}

}  // namespace

WorkWait RunAbandonable(std::function<void()> work, std::initializer_list<HANDLE> stopEvents, DWORD timeoutMs) {
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    const HANDLE thread = CreateThread(nullptr, 0, RunWork, owned.get(), 0, nullptr);
    if (thread == nullptr) return WorkWait::NotStarted;
    owned.release();  // the thread's now

    std::vector<HANDLE> waits{thread};
    for (const HANDLE event : stopEvents) {
        if (event != nullptr) waits.push_back(event);
    }
    const DWORD waited = WaitForMultipleObjects(DWORD(waits.size()), waits.data(), FALSE, timeoutMs);
    CloseHandle(thread);
    if (waited == WAIT_OBJECT_0) return WorkWait::Finished;
    if (waited == WAIT_TIMEOUT) return WorkWait::TimedOut;
    return WorkWait::Stopped;
}
