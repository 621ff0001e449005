// Ends the test process when the guarded work outlives its time: a hang must
// fail the run, not stall it.
#pragma once

#include <windows.h>

#include <string>

class Watchdog {
public:
    explicit Watchdog(DWORD milliseconds);
    // Called off: the guarded work ended in time.
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    std::string current;  // what is being worked on, for the report

private:
    static DWORD WINAPI Run(void* self);

    HANDLE done_;
    DWORD limit_;
    HANDLE thread_;
};
