// What the advertising side asks of the main page. The main page implements
// it and hands itself to the manager (CAdvMgr::SetBannerHost), so that the
// advertising code never depends on the screens.
#pragma once

#include "core/BannerRecords.h"

#include <cstdint>
#include <string>

class IBannerHost {
public:
    virtual ~IBannerHost() = default;

    // 1 with the link under the point of the banner view (its own
    // coordinates), else 0 with the link emptied.
    virtual int32_t HitTestAdvLink(int32_t x, int32_t y, std::wstring& link) = 0;
    // Opens the banner full screen: a picture banner in the big banner, an
    // HTML one in the full-screen viewer. 1 shown, 0 not. The record stays
    // the manager's.
    virtual int32_t ShowFullScreenBanner(BannerRecord& record) = 0;
    // The big banner was closed: the page shown refreshes its list (when it
    // shows one and no banners are ready) and takes the focus back.
    virtual void BannerClosed() = 0;
    // The big banner hid itself after its full-screen action: the page takes
    // the focus back without a refresh.
    virtual void BannerHidden() = 0;
    // The manager is about to free its current banner: whatever shows it or
    // holds one of its pictures lets go first, so nothing reads or paints
    // what is freed.
    virtual void BannerReleasing() = 0;
};
