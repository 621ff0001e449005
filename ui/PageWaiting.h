// What a content page waits for, in one record: the reader's request of the
// page's state until its data fill the page, the article or gallery that a
// worker brings for it (kept when it comes while the page is hidden), the
// refresh that waits for the service's change counters, whether
// the next request is to tell the reader nothing, and a no-connection notice
// that a fill found due.
//
// Everything here runs on the UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class ReaderRequest;

class PageWaiting {
public:
    // What a worker's WM_DATA_READY of an article or gallery does.
    enum class Arrival {
        Drop,  // not waited for (left, asked for again, or already come)
        Keep,  // waited for, but the page is hidden: filled at its next show
        Fill,  // waited for, and the page is shown: filled now
    };

    // The next request tells the reader nothing: the program's own (the
    // first load opening the news), or a list asked for again, whose page
    // says already that it could not come.
    void QuietNextRequest() { quiet_ = true; }

    // A new request for the page's state: nothing asked for before is
    // waited for any longer. The request, which learns whether its data
    // could not come.
    std::shared_ptr<ReaderRequest> NewRequest();
    // The page keeps the request until its data fill it.
    void Hold(std::shared_ptr<ReaderRequest> request) { request_ = std::move(request); }
    // A worker brings the article or gallery (level PS_DOCUMENT or
    // PS_PHOTO) with the id.
    void AwaitData(int32_t level, int32_t id) { data_ = AwaitedData{level, id, false}; }
    // The data were at hand: nothing more comes for the request.
    void Answered() { request_.reset(); }
    // The reader's refresh (named by its ticket) waits for the service's
    // change counters before it asks for the page's data; a new request
    // or another state of the page ends the wait.
    void AwaitCounters(int32_t ticket, std::shared_ptr<ReaderRequest> request);
    // The refresh's request once its counters came, when the page still
    // waits for them (once); null otherwise.
    std::shared_ptr<ReaderRequest> TakeCounters(int32_t ticket);
    bool AwaitsCounters() const { return counters_.has_value(); }
    // The page now shows state: what it waited for at another level is no
    // longer its own, nor is the request that asked for it; a quiet request
    // not made by now is spent, and a refresh waits no longer.
    void Settle(int32_t state);

    // The worker's data of level and id while the page is in state.
    Arrival Arrive(int32_t level, int32_t id, int32_t state, bool shown);
    // True once when the data of state came while the page was hidden.
    bool TakeKeptArrival(int32_t state);

    // The reader's request of the level's fill, which ends with it (null
    // when another level is filled, or none is kept).
    std::shared_ptr<ReaderRequest> TakeRequestOfFill(bool levelShown);


    // A fill found that nothing could come: the next view update says so.
    void NoticeDue() { noticeDue_ = true; }
    bool TakeNotice();

private:
    struct AwaitedData {
        int32_t level;
        int32_t id;
        bool came;  // while the page was hidden
    };
    struct AwaitedCounters {
        int32_t ticket;
        std::shared_ptr<ReaderRequest> request;
    };
    std::optional<AwaitedData> data_;
    std::optional<AwaitedCounters> counters_;
    std::shared_ptr<ReaderRequest> request_;
    bool quiet_ = false;
    bool noticeDue_ = false;
};
