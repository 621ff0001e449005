/*
 * Each transfer owns one manual-reset event that Cancel sets. A thread-local pointer names the
 * bound transfer, and each scope restores the one it replaced, so nested bindings unwind in order.
 */
#include "service/HttpTransfer.h"

namespace {

thread_local HttpTransfer* t_Transfer = nullptr;

}  // namespace

HttpTransfer::HttpTransfer() : cancelled_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

HttpTransfer::~HttpTransfer() {
    if (cancelled_ != nullptr) CloseHandle(cancelled_);
}

void HttpTransfer::Cancel() {
    SetEvent(cancelled_);
}

bool HttpTransfer::IsCancelled() const {
    // A zero wait only polls: it neither blocks nor resets the event.
    return WaitForSingleObject(cancelled_, 0) == WAIT_OBJECT_0;
}

HttpTransfer* CallingThreadTransfer() {
    return t_Transfer;
}

ThreadTransferScope::ThreadTransferScope(HttpTransfer& transfer) : previous_(t_Transfer) {
    t_Transfer = &transfer;
}

ThreadTransferScope::~ThreadTransferScope() {
    t_Transfer = previous_;
}
