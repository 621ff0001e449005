/*
 * Keeps one installed BannerMedia in a lock-guarded static. SetBannerMedia swaps in the given set,
 * or an empty one when it is incomplete, and returns the old set; InstalledBannerMedia returns a
 * copy.
 */
#include "store/BannerMedia.h"

#include "core/Lock.h"

#include <utility>

namespace {

CLock& MediaLock() {
    static CLock lock;
    return lock;
}

BannerMedia& Installed() {
    static BannerMedia media;
    return media;
}

}  // namespace

BannerMedia SetBannerMedia(BannerMedia media) {
    if (!media.Complete()) media = BannerMedia();
    CLockHolder hold(MediaLock());
    std::swap(Installed(), media);
    return media;
}

BannerMedia InstalledBannerMedia() {
    CLockHolder hold(MediaLock());
    return Installed();
}
