// The help text's download: a thread of its own per download, started by the
// version check, which does not wait for it. The threads are kept so that
// shut-down can wait for them instead of leaving them running past the
// options they save.
#pragma once

#include "core/Lock.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// Thread procedure; the parameter is the help version (a pointer-sized
// integer). Fetches "GetHelp", writes "\user\help.html" whole and, when that
// worked, records the version in the options and saves them. Exit code 0.
DWORD WINAPI DownloadHelp(LPVOID version);

class HelpDownloadThreads {
public:
    HelpDownloadThreads() = default;
    // Waits for the downloads still running.
    ~HelpDownloadThreads();
    HelpDownloadThreads(const HelpDownloadThreads&) = delete;
    HelpDownloadThreads& operator=(const HelpDownloadThreads&) = delete;

    // Starts DownloadHelp for the version below normal priority; false when
    // the thread cannot be created.
    bool Start(int32_t version);
    // Waits for every download started so far.
    void WaitAll();

private:
    // Closes the handles of the threads that have ended; the lock is held.
    void CloseEnded();

    CLock lock_;
    std::vector<HANDLE> threads_;
};
