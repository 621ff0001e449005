/*
 * Supports the banner tests. FixedClock installs FixedLocalTime and FixedZone as the date-time
 * sources, and these read file-scope state that Set and Run write. BannerTest opens both databases
 * and stores banners through DbManager's own methods. The clock's destructor puts back the sources
 * it replaced.
 */
#include "BannerTestSupport.h"

#include "adv/BannerMedia.h"

#include "core/TextUtils.h"
#include "store/DbManager.h"

#include <atomic>

namespace {

// Local time the clock stands at, and the base it runs on from after Run.
SYSTEMTIME g_LocalTime = {};
// Bias FixedZone reports, in minutes: UTC = local + bias.
LONG g_Bias = 0;
std::atomic<ULONGLONG> g_RunningSince{0};  // 0: the clock stands

void WINAPI FixedLocalTime(LPSYSTEMTIME time) {
    *time = g_LocalTime;
    const ULONGLONG since = g_RunningSince;
    if (since == 0) return;
    FILETIME start;
    SystemTimeToFileTime(&g_LocalTime, &start);
    // Tick milliseconds times 10000 give 100 ns units; 1500 ms after Run adds 15000000 units, 1.5
    // s.
    const FILETIME now = UnitsToFileTime(FileTimeUnits(start) + int64_t(GetTickCount64() - since) * 10000);
    FileTimeToSystemTime(&now, time);
}

DWORD WINAPI FixedZone(LPTIME_ZONE_INFORMATION zone) {
    *zone = {};
    zone->Bias = g_Bias;
    return TIME_ZONE_ID_UNKNOWN;
}

}  // namespace

FixedClock::FixedClock(const wchar_t* utcText, LONG biasMinutes)
    : previous_(SetDateTimeSources({&FixedLocalTime, &FixedZone})) {
    Set(utcText, biasMinutes);
}

FixedClock::~FixedClock() {
    SetDateTimeSources(previous_);
}

void FixedClock::Run() {
    g_RunningSince = GetTickCount64();
}

void FixedClock::Set(const wchar_t* utcText, LONG biasMinutes) {
    // Stops a running clock so the new time holds still.
    g_RunningSince = 0;
    // Bias 60 with 12:00 UTC text gives local 11:00: 60*60*10^7 units are subtracted.
    const int64_t localUnits = UtcTextToUnits(utcText) - int64_t(biasMinutes) * 60 * 10000000;
    const FILETIME local = UnitsToFileTime(localUnits);
    FileTimeToSystemTime(&local, &g_LocalTime);
    g_Bias = biasMinutes;
}

ShortBannerRecord OpenRotation() {
    ShortBannerRecord rotation;
    // -1 sets no per-banner limit; the campaign allows 100 shows, so counts below 100 stay
    // eligible.
    rotation.nShowForBanner = -1;
    rotation.nShowPerCompaign = 100;
    rotation.beginDateText = L"2009-1-1T0:0:0Z";
    rotation.endDateText = L"2010-1-1T0:0:0Z";
    rotation.campaignEndDateText = L"2010-1-1T0:0:0Z";
    return rotation;
}

BannerTest::BannerTest() {
    OpenAdvDatabase();
    GetDbManager()->OpenStatDatabase(StatFile(L"statdatabase.db"));
    // Marks banners ready so selection runs; a test sets it to 0 to stand for a scheme pass in
    // progress.
    advMgr.bannersReady = 1;
    advMgr.SetBannerPainter(&painter);
}

int32_t BannerTest::AddShownBanner(int32_t kind, const BannerRecord& banner, const ShortBannerRecord& rotation,
                                   int32_t showCount, const wchar_t* lastShow) {
    DbManager& db = *GetDbManager();
    db.SetSchemeLoaded(kind, 1);
    int32_t rowId = 0;
    if (db.AddBanner(kind, banner, rotation, rowId) != 1) return 0;
    // Page 0 makes the banner a candidate on every page.
    db.AddBannerStatPage(rowId, 0);
    db.SetBannerDownloaded(rowId, std::wstring(), std::wstring(), 1, 1);
    // A last show of 0 when none is given.
    db.UpdateBannerShows(rowId, showCount, 0, lastShow != nullptr ? UtcTextToUnits(lastShow) : 0);
    return rowId;
}

void BannerTest::CacheBannerPicture(const std::string& path) {
    std::wstring name;
    // false caches the picture without decoding a bitmap.
    FetchBannerImage(Url(path), name, false);
    ASSERT_FALSE(name.empty()) << path;
}

std::string BannerTest::ShowState(int32_t bannerRowId) {
    const std::vector<std::string> rows =
        AdvColumn("SELECT nShowCount||','||nShowForSession||','||LastTime FROM ShortBanners WHERE ID_B = " +
                  std::to_string(bannerRowId) + ";");
    // "no row" when the ID matches no ShortBanners row.
    return rows.empty() ? "no row" : rows[0];
}
