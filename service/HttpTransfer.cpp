#include "service/HttpTransfer.h"

void HttpTransfer::Cancel() {
    CLockHolder hold(lock_);
    cancelled_ = true;
    for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) InternetCloseHandle(*it);
    handles_.clear();
}

bool HttpTransfer::IsCancelled() const {
    CLockHolder hold(lock_);
    return cancelled_;
}

bool HttpTransfer::Track(HINTERNET handle) {
    if (handle == nullptr) return false;
    CLockHolder hold(lock_);
    if (cancelled_) {
        InternetCloseHandle(handle);
        return false;
    }
    handles_.push_back(handle);
    return true;
}

void HttpTransfer::CloseHandles() {
    CLockHolder hold(lock_);
    for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) InternetCloseHandle(*it);
    handles_.clear();
}
