// A critical section that lives as long as its owner, and a scoped holder.
#pragma once

#include <windows.h>

class CLock {
public:
    CLock() { InitializeCriticalSection(&section); }
    ~CLock() { DeleteCriticalSection(&section); }
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

    void Enter() { EnterCriticalSection(&section); }
    void Leave() { LeaveCriticalSection(&section); }

    CRITICAL_SECTION section;
};

// Holds a lock for the enclosing scope, so that an early return or an
// exception never leaves it entered.
class CLockHolder {
public:
    explicit CLockHolder(CLock& lock) : lock_(lock) { lock_.Enter(); }
    ~CLockHolder() { lock_.Leave(); }
    CLockHolder(const CLockHolder&) = delete;
    CLockHolder& operator=(const CLockHolder&) = delete;

private:
    CLock& lock_;
};
