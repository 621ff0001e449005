/*
 * Tests how CAdvMgr::SelectBanner and TrySelectBanner choose among stored banners, and how the
 * chosen row's show count, session count and last show time change. Each case clears the
 * SchemeInList rows and stores its candidates through AddShownBanner, each with an OpenRotation
 * record the case alters. The case then compares every row's ShowState before and after. The
 * fixture's clock stands at kNow unless a test moves it.
 */
#include "AdvTestSupport.h"
#include "BannerTestSupport.h"

#include "core/TextUtils.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The fixed clock's time in the text form that ShowState gives for LastTime.
const char kNow[] = "2009-3-5T7:8:9Z";
const char kNever[] = "1601-1-1T0:0:0Z";  // LastTime 0 as stored

struct Candidate {
    int32_t id;
    int32_t showCount;
    // Alters the OpenRotation record before the banner is stored.
    std::function<void(ShortBannerRecord&)> change;
    // Last show as UTC text, or null for never shown.
    const wchar_t* lastShow;
};

struct RotationCase {
    const char* name;
    std::vector<Candidate> candidates;
    int32_t chosen;  // 0: none
};

// Sets the seconds that must pass between two shows of the banner.
void Spacing(ShortBannerRecord& rotation, int32_t seconds) {
    rotation.DeltaTime = seconds;
}

class BannerRotationTest : public BannerTest {};

// The clock stands at 2009-3-5T7:8:9Z for every row.
TEST_F(BannerRotationTest, ChoosesTheFirstEligibleBannerByShowCountAndCountsItsShow) {
    auto keep = [](ShortBannerRecord&) {};
    auto every1200 = [](ShortBannerRecord& r) { Spacing(r, 1200); };
    auto every3600 = [](ShortBannerRecord& r) { Spacing(r, 3600); };
    // Traces: 1200 s is 20 minutes, so a show at 6:58:9, 10 minutes before 7:08:9, blocks and one
    // at 6:47:9 allows. 100 shows of a campaign of 100 is excluded and 99 is not. A banner that
    // begins now is not yet eligible, while one that ends now still is.
    const RotationCase cases[] = {
        {"fewer shows first", {{1, 3, keep, nullptr}, {2, 1, keep, nullptr}}, 2},
        {"equal counts in query order", {{3, 2, keep, nullptr}, {4, 2, keep, nullptr}}, 3},
        {"99 of a campaign of 100", {{5, 99, keep, nullptr}}, 5},
        {"100 of a campaign of 100", {{6, 100, keep, nullptr}}, 0},
        {"a campaign limit of 0", {{7, 0, [](ShortBannerRecord& r) { r.nShowPerCompaign = 0; }, nullptr}}, 0},
        {"the banner's own limit reached", {{8, 5, [](ShortBannerRecord& r) { r.nShowForBanner = 5; }, nullptr}}, 0},
        {"below the banner's own limit", {{9, 4, [](ShortBannerRecord& r) { r.nShowForBanner = 5; }, nullptr}}, 9},
        {"1200 s apart, shown 10 minutes ago", {{10, 1, every1200, L"2009-3-5T6:58:9Z"}}, 0},
        {"1200 s apart, shown 21 minutes ago", {{11, 1, every1200, L"2009-3-5T6:47:9Z"}}, 11},
        // 3600 s in 100 ns units overflows 32 bits to about 164 s.
        {"3600 s apart, shown 30 minutes ago", {{12, 1, every3600, L"2009-3-5T6:38:9Z"}}, 0},
        {"3600 s apart, shown 61 minutes ago", {{13, 1, every3600, L"2009-3-5T6:7:9Z"}}, 13},
        {"last shown in the future", {{14, 1, every3600, L"2009-3-5T9:0:0Z"}}, 14},
        {"begins now", {{15, 0, [](ShortBannerRecord& r) { r.beginDateText = L"2009-3-5T7:8:9Z"; }, nullptr}}, 0},
        {"ends now", {{16, 0, [](ShortBannerRecord& r) { r.endDateText = L"2009-3-5T7:8:9Z"; }, nullptr}}, 16},
        {"ended a second ago", {{17, 0, [](ShortBannerRecord& r) { r.endDateText = L"2009-3-5T7:8:8Z"; }, nullptr}},
         0},
        {"campaign ends now",
         {{18, 0, [](ShortBannerRecord& r) { r.campaignEndDateText = L"2009-3-5T7:8:9Z"; }, nullptr}},
         18},
        {"an ended banner with fewer shows is passed over",
         {{19, 0, [](ShortBannerRecord& r) { r.endDateText = L"2009-1-2T0:0:0Z"; }, nullptr}, {20, 7, keep, nullptr}},
         20},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's rows so only this case's candidates compete.
        GetDbManager()->DeleteSchemeBanners(SchemeInList);
        std::vector<int32_t> rows;
        std::vector<std::string> before;
        for (const Candidate& candidate : c.candidates) {
            ShortBannerRecord rotation = OpenRotation();
            candidate.change(rotation);
            rows.push_back(AddShownBanner(SchemeInList, PictureBanner(candidate.id, L"http://h/p", L""), rotation,
                                          candidate.showCount, candidate.lastShow));
            before.push_back(ShowState(rows.back()));
        }
        // Reset so a case that chooses nothing leaves 0 to compare.
        advMgr.lastBannerId = 0;
        // 1 when a banner was chosen and -1 when none; the rows are stored for every page, so page
        // 5 matches them all.
        EXPECT_EQ(advMgr.SelectBanner(5, SchemeInList), c.chosen != 0 ? 1 : -1);
        EXPECT_EQ(advMgr.lastBannerId, c.chosen);
        for (size_t i = 0; i < c.candidates.size(); ++i) {
            const Candidate& candidate = c.candidates[i];
            // Only the chosen row changes: its count rises by one, its session count goes from 0
            // to 1, and its last show becomes kNow.
            const std::string expected = candidate.id == c.chosen
                                             ? std::to_string(candidate.showCount + 1) + ",1," + kNow
                                             : before[i];
            EXPECT_EQ(ShowState(rows[i]), expected) << candidate.id;
        }
    }
    // A place that shows its banner records the show when it is loaded.
    EXPECT_TRUE(CountedEvents().empty());
}

TEST_F(BannerRotationTest, PixelPlacesCountAndRecordTheShowAndLeaveTheCurrentBanner) {
    // A document banner is loaded as the current one to check that pixel places leave it alone.
    const int32_t pixel = AddShownBanner(SchemePixel, PictureBanner(30, L"", L""), OpenRotation());
    AddShownBanner(SchemeInDoc, HtmlBanner(40, L"<b>small</b>", L"", L"", L""), OpenRotation());
    ASSERT_EQ(advMgr.LoadDocBanner(40), 1);
    const CBanner* current = advMgr.CurrentBanner();
    advMgr.lastBannerId = 40;

    // Kind 3 returns -1, yet the pixel row's show is counted.
    EXPECT_EQ(advMgr.SelectBanner(5, 3), -1);
    EXPECT_EQ(ShowState(pixel), std::string("1,1,") + kNow);
    // Shown again at once only a moment later: the spacing test is strict.
    advMgr.TrySelectBanner(5, 0);
    EXPECT_EQ(ShowState(pixel), std::string("1,1,") + kNow);
    clock.Set(L"2009-3-5T7:8:10Z");
    advMgr.TrySelectBanner(5, 0);
    EXPECT_EQ(ShowState(pixel), "2,2,2009-3-5T7:8:10Z");
    // A single counted event is recorded, for banner 30.
    EXPECT_EQ(CountedEvents(), std::vector<std::string>{"30,100,0,2"});
    EXPECT_EQ(advMgr.CurrentBanner(), current);
    EXPECT_EQ(advMgr.lastBannerId, 40);

    // While a scheme pass runs nothing is chosen.
    advMgr.bannersReady = 0;
    clock.Set(L"2009-3-5T7:9:0Z");
    advMgr.TrySelectBanner(5, 3);
    // Neither the row nor the events change, though the spacing would now allow a show.
    EXPECT_EQ(ShowState(pixel), "2,2,2009-3-5T7:8:10Z");
    EXPECT_EQ(CountedEvents(), std::vector<std::string>{"30,100,0,2"});
}

TEST_F(BannerRotationTest, OnlyBannersOfThePageOrOfEveryPageAreCandidates) {
    DbManager& db = *GetDbManager();
    db.SetSchemeLoaded(SchemeInList, 1);
    int32_t otherPage = 0;
    db.AddBanner(SchemeInList, PictureBanner(50, L"http://h/p", L""), OpenRotation(), otherPage);
    // The banner's only page is 9, so page 5 finds nothing and page 9 finds it.
    db.AddBannerStatPage(otherPage, 9);
    // Marks both orientations downloaded, which AddShownBanner otherwise does.
    db.SetBannerDownloaded(otherPage, std::wstring(), std::wstring(), 1, 1);
    EXPECT_EQ(advMgr.SelectBanner(5, SchemeInList), -1);
    EXPECT_EQ(advMgr.SelectBanner(9, SchemeInList), 1);
    EXPECT_EQ(advMgr.lastBannerId, 50);
}

}  // namespace
