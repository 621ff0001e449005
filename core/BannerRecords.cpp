/*
 * Resets the banner records' fields; BannerRecord::Reset clears both orientation slots through
 * ClearSlot, and ShortBannerRecord::Reset stamps its times with the current local time.
 */
#include "core/BannerRecords.h"

#include "core/DateTime.h"

namespace {

// Assigning nullptr only overwrites the handle, and clearing the vectors drops the elements'
// pictures unfreed, so any picture must be handed over first.
void ClearSlot(BannerImageSlot& slot) {
    slot.ImageURL.clear();
    slot.awaitsDownload = false;
    slot.picture = nullptr;
    slot.graphics.clear();
    slot.animations.clear();
}

}  // namespace

void BannerRecord::Reset() {
    BannerKind = 0;
    BannerPlatformID = 0;
    BackgroundColor.clear();
    ClearSlot(portrait);
    ClearSlot(landscape);
    bannerhtml1.clear();
    portraitBitmap = nullptr;
    bannerhtml2.clear();
    bannerhtml1_L.clear();
    landscapeBitmap = nullptr;
    bannerhtml2_L.clear();
    tapX = 0;
    tapY = 0;
}

void ShortBannerRecord::Reset() {
    BannerID = 0;
    nBannerKind = -1;
    DeltaTime = 0;
    nShowForBanner = 0;
    nShowForSession = 0;
    nShowCount = 0;
    nShowPerCompaign = 0;
    UserTargeting.clear();
    // GetCurrentLocalTime follows the installed date sources; the local time becomes file-time
    // units without any zone shift.
    SYSTEMTIME local = {};
    GetCurrentLocalTime(local);
    FILETIME now = {};
    SystemTimeToFileTime(&local, &now);
    LastTime = ShowBannerBeginDate = ShowBannerEndDate = CampaignEndDate = FileTimeUnits(now);
    beginDateText.clear();
    endDateText.clear();
    campaignEndDateText.clear();
}
