// The WinInet handles of one transfer, kept so that another thread can
// break the transfer off: closing a handle makes a WinInet call blocked on
// it return with an error, and every later step of the transfer fails.
#pragma once

#include "core/Lock.h"

#include <windows.h>
#include <wininet.h>

#include <vector>

class HttpTransfer {
public:
    HttpTransfer() = default;
    ~HttpTransfer() { CloseHandles(); }
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // From any thread: closes the handles now and those opened later.
    void Cancel();
    bool IsCancelled() const;

    // Keeps a handle that was just opened (null is refused). On a cancelled
    // transfer the handle is closed at once and the answer is false.
    bool Track(HINTERNET handle);
    // Closes the kept handles, the last opened first.
    void CloseHandles();

private:
    mutable CLock lock_;
    bool cancelled_ = false;
    std::vector<HINTERNET> handles_;
};
