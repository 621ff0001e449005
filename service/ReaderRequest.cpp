#include "service/ReaderRequest.h"

#include <utility>

namespace {

// The innermost scope's request. Only trivially destructible data lives in
// thread-local storage: a destructor there would run at the thread's end
// under the runtime's locks, which the process's exit can then wait on for
// good. The scope owns the request and is gone before its thread ends.
thread_local const std::shared_ptr<ReaderRequest>* t_ReaderRequest = nullptr;
thread_local bool t_BackgroundDownload = false;

}  // namespace

std::shared_ptr<ReaderRequest> CallingThreadReaderRequest() {
    return t_ReaderRequest != nullptr ? *t_ReaderRequest : nullptr;
}

ReaderRequestScope::ReaderRequestScope(std::shared_ptr<ReaderRequest> request)
    : request_(std::move(request)), previous_(std::exchange(t_ReaderRequest, &request_)) {}

ReaderRequestScope::~ReaderRequestScope() {
    t_ReaderRequest = previous_;
}

bool InBackgroundDownload() {
    return t_BackgroundDownload;
}

BackgroundDownloadScope::BackgroundDownloadScope(bool background)
    : previous_(std::exchange(t_BackgroundDownload, background)) {}

BackgroundDownloadScope::~BackgroundDownloadScope() {
    t_BackgroundDownload = previous_;
}
