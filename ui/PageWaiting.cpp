/*
 * Each of a content page's waits has one slot here. Each Take method hands its item out once and
 * clears it, so a repeated or stale message finds nothing.
 */
#include "ui/PageWaiting.h"

#include "service/ReaderRequest.h"

std::shared_ptr<ReaderRequest> PageWaiting::NewRequest() {
    data_.reset();
    counters_.reset();
    // The quiet flag lasts for one request only, because reading it also clears it.
    const bool quiet = std::exchange(quiet_, false);
    // A quiet request gets the Outage teller and any other request gets the FirstFailure teller.
    return std::make_shared<ReaderRequest>(quiet ? ReaderRequest::Teller::Outage : ReaderRequest::Teller::FirstFailure);
}

void PageWaiting::AwaitCounters(int32_t ticket, std::shared_ptr<ReaderRequest> request) {
    counters_ = AwaitedCounters{ticket, std::move(request)};
}

std::shared_ptr<ReaderRequest> PageWaiting::TakeCounters(int32_t ticket) {
    // A ticket from an older refresh finds nothing, so only the latest refresh gets its request
    // back.
    if (!counters_ || counters_->ticket != ticket) return nullptr;
    std::shared_ptr<ReaderRequest> request = std::move(counters_->request);
    counters_.reset();
    return request;
}

void PageWaiting::Settle(int32_t state) {
    counters_.reset();
    // Data awaited at the level just shown stay awaited; data awaited at any other level are
    // dropped together with their request.
    if (data_ && data_->level != state) {
        data_.reset();
        request_.reset();
    }
    quiet_ = false;
}

PageWaiting::Arrival PageWaiting::Arrive(int32_t level, int32_t id, int32_t state, bool shown) {
    // If the page's state differs from the data's level, the page has moved on, so the data are
    // dropped even when level and id match.
    if (!data_ || data_->level != level || data_->id != id || state != level) return Arrival::Drop;
    if (!shown) {
        data_->came = true;
        return Arrival::Keep;
    }
    data_.reset();
    return Arrival::Fill;
}

bool PageWaiting::TakeKeptArrival(int32_t state) {
    // Kept data only count once the page is back at their level.
    if (!data_ || !data_->came || data_->level != state) return false;
    data_.reset();
    return true;
}

std::shared_ptr<ReaderRequest> PageWaiting::TakeRequestOfFill(bool levelShown) {
    if (!levelShown) return nullptr;
    return std::move(request_);
}

bool PageWaiting::TakeNotice() {
    return std::exchange(noticeDue_, false);
}
