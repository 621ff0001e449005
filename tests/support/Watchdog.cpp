/*
 * A separate thread waits on a manual-reset event for the time limit. The destructor sets the
 * event and joins the thread. If the wait times out instead, the thread prints current and ends
 * the process with exit code 3.
 */
#include "Watchdog.h"

#include <cstdio>

Watchdog::Watchdog(DWORD milliseconds) : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), limit_(milliseconds) {
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

Watchdog::~Watchdog() {
    SetEvent(done_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(done_);
}

DWORD WINAPI Watchdog::Run(void* self) {
    auto* dog = static_cast<Watchdog*>(self);
    if (WaitForSingleObject(dog->done_, dog->limit_) == WAIT_TIMEOUT) {
        std::fprintf(stderr, "watchdog: no end after %lu ms at %s\n", dog->limit_, dog->current.c_str());
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    return 0;
}
