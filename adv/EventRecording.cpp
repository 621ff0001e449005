// The recording of one statistics event with its hash, which the statistics
// service checks: the MD5 of the code-page-1251 text of the banner id, the
// statistics salt and the event's UTC time without leading zeros.
#include "adv/AdvMgr.h"

#include "core/DateTime.h"
#include "core/Digest.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "store/DbManager.h"

namespace {

const UINT kEventHashCodePage = 1251;

}  // namespace

std::wstring CAdvMgr::EventHash(int32_t bannerId, int64_t utcTime) {
    // The plain conversion: the hash is of the text's own bytes, not of the
    // database's apostrophe escape.
    const std::string text =
        WideToBytes(IntToWString(bannerId) + GetOptions().StatSalt() + UtcDateText(utcTime), kEventHashCodePage);
    const std::string digest = Md5HexText(text.data(), text.size());
    return std::wstring(digest.begin(), digest.end());
}

void CAdvMgr::RecordEvent(int32_t bannerId, int32_t eventId, int32_t platformId) {
    SYSTEMTIME utc = {};
    FILETIME now = {};
    GetUtcTime(utc, now);
    AdvEvent event;
    event.BannerID = bannerId;
    event.EventBeginDate = FileTimeUnits(now);
    event.EventID = eventId;
    event.AdvPlatformID = platformId;
    event.Hash = EventHash(bannerId, event.EventBeginDate);
    GetDbManager()->CountStatEvent(&event);
}
