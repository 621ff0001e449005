// Fixtures of the banner tests: a fixed clock, and the manager's world with
// both databases open, the banners ready and banners stored through the
// store's own methods.
#pragma once

#include "AdvMgrTestSupport.h"

#include "adv/AdvMgr.h"
#include "core/DateTime.h"
#include "ui/banners/BannerBitmap.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// While it lives the clock stands at the time: the local clock shows it
// minus the zone's bias in minutes (UTC = local + bias).
class FixedClock {
public:
    explicit FixedClock(const wchar_t* utcText, LONG biasMinutes = 0);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void Set(const wchar_t* utcText, LONG biasMinutes = 0);
    // From now on the clock runs on from the time set, with the real
    // milliseconds; Set stops it again.
    void Run();

private:
    DateTimeSources previous_;
};

// A rotation record that any page may show now: begun, not ended, no limits
// reached, no spacing.
ShortBannerRecord OpenRotation();

class BannerTest : public AdvMgrTest {
protected:
    BannerTest();

    // Stores the banner in the kind (marked loaded) for every page with both
    // orientations downloaded, with the show count and last show; its ID_B.
    int32_t AddShownBanner(int32_t kind, const BannerRecord& banner, const ShortBannerRecord& rotation,
                           int32_t showCount = 0, const wchar_t* lastShow = nullptr);
    // "count,session,last show" of the banner row.
    std::string ShowState(int32_t bannerRowId);
    // Caches the picture of the service's path as the scheme thread does:
    // the screens take banner pictures only from the cache.
    void CacheBannerPicture(const std::string& path);

    FixedClock clock{L"2009-3-5T7:8:9Z"};
    // Draws the picture banners as the main page has them drawn.
    CScreenBannerPainter painter;
    CAdvMgr advMgr;
};
