/*
 * Keeps one process-wide set of failed picture addresses behind a lock. Callers test it and add to
 * it, and a change of connection empties it together with the shared HTTP session.
 */
#include "service/FailedPictures.h"

#include "core/Lock.h"
#include "service/HttpClient.h"

#include <set>

namespace {

class FailedAddresses {
public:
    bool Holds(const std::wstring& url) {
        CLockHolder hold(lock_);
        // Exact string match: the same picture under a differently written address is asked for
        // again.
        return urls_.count(url) != 0;
    }
    void Add(const std::wstring& url) {
        CLockHolder hold(lock_);
        urls_.insert(url);
    }
    void Clear() {
        CLockHolder hold(lock_);
        urls_.clear();
    }

private:
    CLock lock_;
    std::set<std::wstring> urls_;
};

// Never destroyed: the program may still ask while it exits.
FailedAddresses& Failed() {
    static FailedAddresses* const failed = new FailedAddresses();
    return *failed;
}

}  // namespace

bool IsFailedPicture(const std::wstring& url) {
    return Failed().Holds(url);
}

void RememberFailedPicture(const std::wstring& url) {
    Failed().Add(url);
}

void ForgetFailedPictures() {
    Failed().Clear();
}

void OnConnectionChanged() {
    CloseHttpSession();
    ForgetFailedPictures();
}
