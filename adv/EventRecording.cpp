// The recording of one statistics event with its hash.
#include "adv/AdvMgr.h"

#include "core/AdvEventHash.h"
#include "core/DateTime.h"
#include "store/DbManager.h"

void CAdvMgr::RecordEvent(int32_t bannerId, int32_t eventId, int32_t platformId) {
    SYSTEMTIME utc = {};
    FILETIME now = {};
    GetUtcTime(utc, now);
    AdvEvent event;
    event.BannerID = bannerId;
    event.EventBeginDate = FileTimeUnits(now);
    event.EventID = eventId;
    event.AdvPlatformID = platformId;
    event.Hash = AdvEventHash(bannerId, event.EventBeginDate);
    GetDbManager()->CountStatEvent(&event);
}
