/*
 * Checks the banner record types: neither record type can be copied, ShortBannerRecord::Reset
 * clears a record but keeps its row and platform ids and stamps every date with the current local
 * time, moving a BannerRecord hands its bitmaps and graphics to the new record and leaves the
 * source empty, and UTC date texts read back without leading zeros. The clock is swapped through
 * SetDateTimeSources around the one call that needs it.
 */
#include "core/BannerRecords.h"
#include "core/DateTime.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Fixed local clock of 2009-03-05 07:08:09; the whole structure is zeroed first, so milliseconds
// and weekday are zero.
void WINAPI FixedLocalTime(LPSYSTEMTIME time) {
    *time = {};
    time->wYear = 2009;
    time->wMonth = 3;
    time->wDay = 5;
    time->wHour = 7;
    time->wMinute = 8;
    time->wSecond = 9;
}

// The copy bans are checked at compile time, so a copy constructor added to either type breaks the
// build rather than a test run.
static_assert(!std::is_copy_constructible<BannerRecord>::value, "a copy would share the bitmaps");
static_assert(!std::is_copy_constructible<GraphicsElement>::value, "a copy would share the surface");

TEST(BannerRecords, ShortRecordResetKeepsRowAndPlatformAndTakesTheLocalTime) {
    // Only the local-time source is replaced. The previous sources are restored straight after
    // Reset and before any expectation, so a failing check cannot leave the fixed clock installed
    // for later tests.
    const DateTimeSources previous = SetDateTimeSources({&FixedLocalTime, nullptr});
    ShortBannerRecord record;
    record.ID_B = 12;
    record.BannerPlatformID = 34;
    record.BannerID = 5;
    record.nShowCount = 9;
    record.UserTargeting = {0, 3};
    record.beginDateText = L"2009-1-1T0:0:0Z";
    record.Reset();
    SetDateTimeSources(previous);
    EXPECT_EQ(record.ID_B, 12);
    EXPECT_EQ(record.BannerPlatformID, 34);
    EXPECT_EQ(record.BannerID, 0);
    EXPECT_EQ(record.nBannerKind, -1);
    EXPECT_EQ(record.nShowCount, 0);
    EXPECT_TRUE(record.UserTargeting.empty());
    EXPECT_TRUE(record.beginDateText.empty());
    // The expected value is the fixed clock's own fields read as UTC text, so Reset must store the
    // local time with no zone shift.
    const int64_t now = UtcTextToUnits(L"2009-3-5T7:8:9Z");
    EXPECT_EQ(record.LastTime, now);
    EXPECT_EQ(record.ShowBannerBeginDate, now);
    EXPECT_EQ(record.ShowBannerEndDate, now);
    EXPECT_EQ(record.CampaignEndDate, now);
}

TEST(BannerRecords, MovingHandsThePicturesOver) {
    BannerRecord source;
    source.BannerID = 7;
    // The made-up handle values only show where each pointer ends up after the move.
    source.portraitBitmap = reinterpret_cast<HBITMAP>(0x10);
    source.landscape.picture = reinterpret_cast<HBITMAP>(0x20);
    GraphicsElement element;
    element.picture = reinterpret_cast<CArgbSurface*>(0x30);
    source.portrait.graphics.push_back(std::move(element));
    // Moving the element into the vector empties the local element's picture, so the surface has
    // one holder.
    EXPECT_EQ(static_cast<CArgbSurface*>(element.picture), nullptr);

    BannerRecord moved = std::move(source);
    EXPECT_EQ(static_cast<HBITMAP>(moved.portraitBitmap), reinterpret_cast<HBITMAP>(0x10));
    EXPECT_EQ(static_cast<HBITMAP>(moved.landscape.picture), reinterpret_cast<HBITMAP>(0x20));
    EXPECT_EQ(static_cast<HBITMAP>(source.portraitBitmap), nullptr);
    EXPECT_EQ(static_cast<HBITMAP>(source.landscape.picture), nullptr);
    ASSERT_EQ(moved.portrait.graphics.size(), 1u);
    EXPECT_EQ(static_cast<CArgbSurface*>(moved.portrait.graphics[0].picture), reinterpret_cast<CArgbSurface*>(0x30));

    moved.bannerhtml2 = L"x";
    moved.portrait.animations.resize(2);
    // Reset keeps BannerID but clears the kind, the html, the graphics, the animations and the
    // portrait bitmap.
    moved.Reset();
    EXPECT_EQ(moved.BannerID, 7);
    EXPECT_EQ(moved.BannerKind, 0);
    EXPECT_TRUE(moved.bannerhtml2.empty());
    EXPECT_TRUE(moved.portrait.graphics.empty());
    EXPECT_TRUE(moved.portrait.animations.empty());
    EXPECT_EQ(static_cast<HBITMAP>(moved.portraitBitmap), nullptr);
}

TEST(AdvertisingDates, UtcTextsHaveNoLeadingZerosAndReadBack) {
    struct Case {
        const wchar_t* text;
        const wchar_t* written;
    };
    const Case cases[] = {
        {L"2009-3-5T7:8:9Z", L"2009-3-5T7:8:9Z"},
        {L"2009-03-05T07:08:09Z", L"2009-3-5T7:8:9Z"},
        {L"2010-12-31T23:59:59Z", L"2010-12-31T23:59:59Z"},
    };
    // Each text is parsed and written back, so padded input loses its zeros: 2009-03-05T07:08:09Z
    // comes back as 2009-3-5T7:8:9Z.
    for (const Case& c : cases) EXPECT_EQ(UtcDateText(UtcTextToUnits(c.text)), c.written) << c.text;
    // Empty or unreadable text gives 0.
    EXPECT_EQ(UtcTextToUnits(L""), 0);
    EXPECT_EQ(UtcTextToUnits(L"never"), 0);
}

}  // namespace
