// Lets another thread break off the requests of one thread (a worker, the
// document thread, a download thread). Cancelling only marks the transfer
// and wakes the waits on it: the WinInet handles stay with the exchange that
// opened them, which closes them itself (a handle closed by another thread
// does not unblock a call already inside it under Wine, and its number may
// already belong to another transfer).
//
// A thread's requests use the transfer bound to that thread, so that every
// request it makes, however deep down, can be broken off.
#pragma once

#include <windows.h>

class HttpTransfer {
public:
    HttpTransfer();
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // From any thread; lasts (a cancelled transfer cancels every later
    // request at once).
    void Cancel();
    bool IsCancelled() const;
    // Manual-reset, set by Cancel: for waits on a running request.
    HANDLE CancelledEvent() const { return cancelled_; }

private:
    HANDLE cancelled_;
};

// The transfer bound to the calling thread; null when none is.
HttpTransfer* CallingThreadTransfer();

// Binds a transfer to the calling thread for the life of the scope.
class ThreadTransferScope {
public:
    explicit ThreadTransferScope(HttpTransfer& transfer);
    ~ThreadTransferScope();
    ThreadTransferScope(const ThreadTransferScope&) = delete;
    ThreadTransferScope& operator=(const ThreadTransferScope&) = delete;

private:
    HttpTransfer* previous_;
};
