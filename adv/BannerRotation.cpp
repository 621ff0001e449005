// The rotation: which banner of a place's scheme is shown next, its show
// counted, and the chosen banner loaded as the current one.
#include "adv/AdvMgr.h"

#include "adv/BannerMedia.h"
#include "core/DateTime.h"
#include "core/ErrorReport.h"
#include "core/ScreenState.h"
#include "core/TextUtils.h"
#include "store/DbManager.h"
#include "store/StoreGuard.h"

#include <algorithm>

namespace {

const int64_t kUnitsPerSecond = 10000000;
const wchar_t kBannerKindFault[] = L"Ошибка в схеме с рекламой. ошибка в поле BannerKind";

bool IsPixelPlace(int32_t place) {
    return place == 0 || place == 3;
}

bool LessShowCount(const ShortBannerRecord& a, const ShortBannerRecord& b) {
    return a.nShowCount < b.nShowCount;
}

// The banner may be shown now. The spacing is worked out in 64 bits (a
// minimum of more than 214 s overflows 32) and compared unsigned, so a banner
// never shown, or last shown in the future, passes.
bool MayShow(const ShortBannerRecord& banner, int64_t now) {
    const uint64_t sinceLastShow = uint64_t(now) - uint64_t(banner.LastTime);
    const uint64_t spacing = uint64_t(int64_t(banner.DeltaTime) * kUnitsPerSecond);
    return now > banner.ShowBannerBeginDate &&
           (banner.nShowForBanner == -1 || banner.nShowCount < banner.nShowForBanner) &&
           banner.nShowCount < banner.nShowPerCompaign && banner.ShowBannerEndDate >= now &&
           banner.CampaignEndDate >= now && sinceLastShow > spacing;
}

}  // namespace

int32_t CAdvMgr::SelectBanner(int32_t statPage, int32_t place) {
    const int32_t kind = IsPixelPlace(place) ? int32_t(SchemePixel) : place;
    const int64_t now = UtcNowUnits();
    ShortBannerRecord chosen;
    bool found = false;
    const bool read = GuardStore(L"SelectBanner", [&] {
        DbManager& db = *GetDbManager();
        std::vector<ShortBannerRecord> candidates;
        if (db.SelectBanners(kind, statPage, candidates) == 0) return;
        // Equal counts keep the query's order.
        std::stable_sort(candidates.begin(), candidates.end(), LessShowCount);
        const auto first = std::find_if(candidates.begin(), candidates.end(),
                                        [now](const ShortBannerRecord& banner) { return MayShow(banner, now); });
        if (first == candidates.end()) return;
        chosen = *first;
        chosen.LastTime = now;
        db.UpdateBannerShows(chosen.ID_B, chosen.nShowCount + 1, chosen.nShowForSession + 1, now);
        found = true;
    });
    if (!read || !found) return -1;
    if (IsPixelPlace(place)) {
        RecordEvent(chosen.BannerID, EventShow, chosen.BannerPlatformID);
        return -1;
    }
    lastBannerId = chosen.BannerID;
    return chosen.nBannerKind;
}

void CAdvMgr::TrySelectBanner(int32_t statPage, int32_t place) {
    if (bannersReady == 1) SelectBanner(statPage, place);
}

int32_t CAdvMgr::LoadNextBanner(int32_t statPage, int32_t place) {
    if (bannersReady != 1) return 0;
    if (place != SchemeInList && place != SchemeInDoc) {
        ReleaseBanner();
        return 0;
    }
    const int32_t kind = SelectBanner(statPage, place);
    if (kind == -1) {
        ReleaseBanner();
        return 0;
    }
    if (kind != BannerKindHtml && !IsPictureBannerKind(kind)) {
        SendErrorReport(L"BannerID = " + IntToWString(lastBannerId) + L";" + kBannerKindFault);
        ReleaseBanner();
        return 0;
    }
    if (!LoadCurrentBanner(place, lastBannerId)) return 0;
    const BannerRecord& record = currentBanner_->record;
    if (kind == BannerKindHtml) {
        // Its bitmap comes later, drawn by the main page from this HTML,
        // which counts the show once the drawing is in place. A banner
        // without HTML stays current but is not shown.
        return PickBannerHtml(record, 1, IsPortrait() ? 1 : 0).empty() ? 0 : 2;
    }
    if (!MakeBannerBitmaps(statPage, place)) {
        ReleaseBanner();
        return 0;
    }
    CountBannerShow();
    return 1;
}

void CAdvMgr::CountBannerShow() {
    if (currentBanner_ == nullptr) return;
    RecordEvent(currentBanner_->record.BannerID, EventShow, currentBanner_->record.BannerPlatformID);
}

int32_t CAdvMgr::LoadDocBanner(int32_t bannerId) {
    ReleaseBanner();
    if (bannersReady != 1) return 0;
    if (!LoadCurrentBanner(SchemeInDoc, bannerId)) return 0;
    const bool shown = currentBanner_->record.BannerKind == BannerKindHtml
                           ? !PickBannerHtml(currentBanner_->record, 1, IsPortrait() ? 1 : 0).empty()
                           : MakeBannerBitmaps(0, SchemeInDoc);
    if (!shown) ReleaseBanner();
    return shown ? 1 : 0;
}

void CAdvMgr::ReleaseBanner() {
    if (currentBanner_ == nullptr) return;
    if (bannerHost_ != nullptr) bannerHost_->BannerReleasing();
    currentBanner_.reset();
}

bool CAdvMgr::LoadCurrentBanner(int32_t schemeKind, int32_t bannerId) {
    // The old banner's bitmaps go before the new banner's are made.
    ReleaseBanner();
    currentBanner_.reset(new CBanner());
    int32_t found = 0;
    GuardStore(L"LoadBanner", [&] { found = currentBanner_->Load(schemeKind, bannerId); });
    if (found == 0) currentBanner_.reset();
    return found != 0;
}
