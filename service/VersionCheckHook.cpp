#include "service/VersionCheckHook.h"

#include "core/Lock.h"

#include <utility>

namespace {

CLock& CheckLock() {
    static CLock lock;
    return lock;
}

VersionCheckFunction& RegisteredCheck() {
    static VersionCheckFunction check;
    return check;
}

}  // namespace

VersionCheckFunction SetVersionCheckFunction(VersionCheckFunction check) {
    CLockHolder hold(CheckLock());
    std::swap(RegisteredCheck(), check);
    return check;
}

int32_t RunVersionCheck(bool forced) {
    VersionCheckFunction check;
    {
        CLockHolder hold(CheckLock());
        check = RegisteredCheck();
    }
    // Run outside the lock: the check waits on the network and may show boxes.
    return check ? check(forced) : 0;
}
