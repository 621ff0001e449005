/*
 * Keeps one installed BannerDownloadSeam in a function-local static guarded by its own lock.
 * Setting swaps in a complete set, or an empty one, and returns the previous set; reading returns
 * a copy.
 */
#include "store/BannerDownloadSeam.h"

#include "core/Lock.h"

#include <utility>

namespace {

CLock& MediaLock() {
    static CLock lock;
    return lock;
}

BannerDownloadSeam& Installed() {
    static BannerDownloadSeam media;
    return media;
}

}  // namespace

BannerDownloadSeam SetBannerDownloadSeam(BannerDownloadSeam media) {
    if (!media.Complete()) media = BannerDownloadSeam();
    CLockHolder hold(MediaLock());
    std::swap(Installed(), media);
    return media;
}

BannerDownloadSeam InstalledBannerDownloadSeam() {
    CLockHolder hold(MediaLock());
    return Installed();
}
