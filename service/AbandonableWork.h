// Work on a thread of its own that the waiting caller may give up on, so
// that a wait on WinInet ends at a cancel or a time-out even where WinInet
// itself cannot be interrupted (closing a handle under Wine does not unblock
// a call already inside it).
//
// The work must own everything it touches (shared blocks captured by
// shared_ptr, copies of the caller's texts): a thread given up on ends by
// itself later, once its blocking calls return, when nothing of the
// caller's may be left. No thread is ever terminated.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <initializer_list>

enum class WorkWait {
    Finished,    // the work ended within the wait
    Stopped,     // one of the stop events was set first
    TimedOut,    // the time-out passed first
    NotStarted,  // no thread could be created: the work never ran
};

// Runs the work on a new thread at the normal priority and waits for it,
// for at most timeoutMs (INFINITE for no limit) and only until one of the
// stop events (null ones are skipped) is set.
WorkWait RunAbandonable(std::function<void()> work, std::initializer_list<HANDLE> stopEvents, DWORD timeoutMs);
// As RunAbandonable, but the time-out counts from the work's last sign of
// life, the tick count (GetTickCount64) that it keeps in lastActivity: a
// work that stays quiet for quietLimitMs is given up on (TimedOut), and so
// is one that runs for wholeLimitMs (INFINITE: no such limit) however
// active it stays.
WorkWait RunAbandonableWhileActive(std::function<void()> work, std::initializer_list<HANDLE> stopEvents,
                                   const std::atomic<ULONGLONG>& lastActivity, DWORD quietLimitMs,
                                   DWORD wholeLimitMs = INFINITE);
