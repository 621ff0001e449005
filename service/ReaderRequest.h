// A request that the reader made (Refresh, opening a list, catalogue,
// article or gallery, update all) is told apart from background work (the
// document thread, pictures, advertising, the first load): when it finds no
// reply the reader is told every time, once, with the no-connection notice,
// while background work tells once per outage (RequestWithRetries).
//
// The request is bound to the thread that makes it for the life of a scope,
// and the workers started meanwhile (StartWorker) carry it on, so that the
// refresh's change-counter request on the UI thread and the list worker it
// starts tell the reader once between them. The page that asked keeps it
// until its data arrive: to learn whether they could not come (a list never
// loaded does not claim to be empty) and to give the notice itself when it
// is the first to know (offline, nothing stored).
#pragma once

#include <atomic>
#include <memory>

class ReaderRequest {
public:
    // Who tells the reader: the first of its requests that finds no reply
    // (or the page), its caller at its end (the update-all pass, which says
    // in one box what happened), or no one but the request that ends the
    // online state, as for background work (a page's request that its page
    // answers with a line of its own).
    enum class Teller { FirstFailure, Caller, Outage };

    explicit ReaderRequest(Teller teller = Teller::FirstFailure)
        : told_(teller != Teller::FirstFailure), tellsOutage_(teller == Teller::Outage) {}
    ReaderRequest(const ReaderRequest&) = delete;
    ReaderRequest& operator=(const ReaderRequest&) = delete;

    // True for the first caller only, who then tells the reader.
    bool TakeNotice() { return !told_.exchange(true); }
    // Its request that ends the online state tells the reader, as
    // background work does.
    bool TellsOutage() const { return tellsOutage_; }

    // What its requests found: a reply, and a request without one.
    void NoteReply() { gotReply_ = true; }
    void NoteNoReply() { foundNoReply_ = true; }
    bool GotReply() const { return gotReply_.load(); }
    bool FoundNoReply() const { return foundNoReply_.load(); }

private:
    std::atomic<bool> told_;
    const bool tellsOutage_;
    std::atomic<bool> gotReply_{false};
    std::atomic<bool> foundNoReply_{false};
};

// The reader's request bound to the calling thread; null for background work.
std::shared_ptr<ReaderRequest> CallingThreadReaderRequest();

// Binds a reader's request (null: none, background work) to the calling
// thread for the life of the scope.
class ReaderRequestScope {
public:
    explicit ReaderRequestScope(std::shared_ptr<ReaderRequest> request);
    ~ReaderRequestScope();
    ReaderRequestScope(const ReaderRequestScope&) = delete;
    ReaderRequestScope& operator=(const ReaderRequestScope&) = delete;

private:
    std::shared_ptr<ReaderRequest> request_;
    const std::shared_ptr<ReaderRequest>* previous_;  // the scope it hides
};

// A download in the background that no one asked for (help, an archived
// gallery's photos) speaks for nobody: its failure shows no box, not even
// the one that starts an outage (the next request that finds no reply gives
// it), and marks no request failed. Bound to the calling thread for the life
// of the scope when background is true; the workers started meanwhile carry
// it on.
bool InBackgroundDownload();

class BackgroundDownloadScope {
public:
    explicit BackgroundDownloadScope(bool background);
    ~BackgroundDownloadScope();
    BackgroundDownloadScope(const BackgroundDownloadScope&) = delete;
    BackgroundDownloadScope& operator=(const BackgroundDownloadScope&) = delete;

private:
    bool previous_;
};
