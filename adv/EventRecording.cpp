// The recording of one statistics event with its hash.
#include "adv/AdvMgr.h"

#include "core/AdvEventHash.h"
#include "core/DateTime.h"
#include "store/DbManager.h"

void CAdvMgr::RecordEvent(int32_t bannerId, int32_t eventId, int32_t platformId) {
    AdvEvent event;
    event.BannerID = bannerId;
    event.EventBeginDate = UtcNowUnits();
    event.EventID = eventId;
    event.AdvPlatformID = platformId;
    // The hash covers the banner and the same timestamp that is stored in EventBeginDate, so both
    // come from a single UtcNowUnits call.
    event.Hash = AdvEventHash(bannerId, event.EventBeginDate);
    GetDbManager()->CountStatEvent(&event);
}
