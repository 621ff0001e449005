#include "service/ReaderRequest.h"

#include <utility>

namespace {

thread_local std::shared_ptr<ReaderRequest> t_ReaderRequest;
thread_local bool t_BackgroundDownload = false;

}  // namespace

std::shared_ptr<ReaderRequest> CallingThreadReaderRequest() {
    return t_ReaderRequest;
}

ReaderRequestScope::ReaderRequestScope(std::shared_ptr<ReaderRequest> request)
    : previous_(std::exchange(t_ReaderRequest, std::move(request))) {}

ReaderRequestScope::~ReaderRequestScope() {
    t_ReaderRequest = std::move(previous_);
}

bool InBackgroundDownload() {
    return t_BackgroundDownload;
}

BackgroundDownloadScope::BackgroundDownloadScope(bool background)
    : previous_(std::exchange(t_BackgroundDownload, background)) {}

BackgroundDownloadScope::~BackgroundDownloadScope() {
    t_BackgroundDownload = previous_;
}
