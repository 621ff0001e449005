/*
 * Checks the date helpers against a fixed clock and zone. The FixedClock fixture installs
 * FixedLocalTime and FixedTimeZone, which read the g_ globals, so each test sets g_Now, g_Bias,
 * g_DaylightBias or g_ZoneState before calling the code under test, and TearDown puts the previous
 * sources back. The tests cover showing service dates in local time, reading ISO text as UTC,
 * deriving UTC from the zone biases, printing dates, building search ranges and stamping log
 * lines.
 */
#include "core/DateTime.h"
#include "core/LogFile.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

// The fixed clock and zone that the tests install.
SYSTEMTIME g_Now;
// Minutes, as in TIME_ZONE_INFORMATION: UTC equals local time plus Bias, so UTC+3 is -180.
LONG g_Bias;
LONG g_DaylightBias;
DWORD g_ZoneState;

void WINAPI FixedLocalTime(LPSYSTEMTIME time) { *time = g_Now; }

// Only the two biases are set. g_ZoneState is returned as the function's result, as
// GetTimeZoneInformation returns the zone state.
DWORD WINAPI FixedTimeZone(LPTIME_ZONE_INFORMATION zone) {
    *zone = TIME_ZONE_INFORMATION{};
    zone->Bias = g_Bias;
    zone->DaylightBias = g_DaylightBias;
    return g_ZoneState;
}

// Time of day defaults to noon.
SYSTEMTIME Date(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    SYSTEMTIME time = {};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return time;
}

class FixedClock : public ::testing::Test {
protected:
    void SetUp() override {
        // Default state: 2010-05-14 at noon in a UTC zone on standard time.
        g_Now = Date(2010, 5, 14);
        g_Bias = 0;
        g_DaylightBias = 0;
        g_ZoneState = TIME_ZONE_ID_STANDARD;
        previous_ = SetDateTimeSources({&FixedLocalTime, &FixedTimeZone});
    }
    void TearDown() override { SetDateTimeSources(previous_); }

private:
    DateTimeSources previous_{};
};

struct ServerDateCase {
    const wchar_t* text;
    LONG bias;
    const wchar_t* shown;
};

// The texts behave as service times at UTC+3, shifted to the device zone: at bias 0, 12:30 becomes
// 09:30, and at bias 300 (UTC-5) it becomes 04:30. A text whose time is 00:00:00 shows only the
// date, even when the shift moves it to the day before. Fractional seconds are dropped, the shift
// crosses year ends and 29 February, and non-ISO or empty text comes back unchanged.
TEST_F(FixedClock, FormatServerDateShowsServiceTimeInLocalTime) {
    const ServerDateCase cases[] = {
        {L"2010-05-14T12:30:00", -180, L"14.05.2010 12:30"},  // device at UTC+3
        {L"2010-05-14T12:30:00", 0, L"14.05.2010 09:30"},     // device at UTC
        {L"2010-05-14T12:30:00", 300, L"14.05.2010 04:30"},   // device at UTC-5
        {L"2010-05-14T00:00:00", -180, L"14.05.2010"},        // no time of day
        {L"2010-05-14T00:00:00", 0, L"13.05.2010"},           // 21:00 the day before
        {L"2010-05-14T12:30:45.1234567", -180, L"14.05.2010 12:30"},
        {L"2011-01-01T01:00:00", 0, L"31.12.2010 22:00"},
        {L"2012-03-01T02:15:00", 0, L"29.02.2012 23:15"},
        {L"14.05.2010", 0, L"14.05.2010"},  // a plain date comes back as it is
        {L"", 0, L""},
    };
    for (const ServerDateCase& c : cases) {
        g_Bias = c.bias;
        EXPECT_EQ(FormatServerDate(c.text), c.shown) << c.text << " bias " << c.bias;
    }
}

// DaylightBias and the daylight state are ignored here, so bias 0 still gives 09:30.
TEST_F(FixedClock, FormatServerDateIgnoresDaylightSaving) {
    g_Bias = 0;
    g_DaylightBias = -60;
    g_ZoneState = TIME_ZONE_ID_DAYLIGHT;
    EXPECT_EQ(FormatServerDate(L"2010-05-14T12:30:00"), L"14.05.2010 09:30");
}

TEST_F(FixedClock, FormatServerDateKeepsTextWithoutValidDate) {
    EXPECT_EQ(FormatServerDate(L"Tuesday"), L"Tuesday");
}

// No fixed clock is needed. The text is taken as UTC and must equal SystemTimeToFileTime of the
// same fields.
TEST(IsoTextToFileTime, ReadsUtcWithoutShift) {
    FILETIME expected;
    const SYSTEMTIME time = Date(2010, 5, 14, 12, 30, 15);
    ASSERT_TRUE(SystemTimeToFileTime(&time, &expected));
    FILETIME read = {};
    ASSERT_TRUE(IsoTextToFileTime(L"2010-05-14T12:30:15", read));
    EXPECT_EQ(read.dwLowDateTime, expected.dwLowDateTime);
    EXPECT_EQ(read.dwHighDateTime, expected.dwHighDateTime);
}

TEST(IsoTextToFileTime, FailsWithoutDate) {
    FILETIME read = {};
    EXPECT_FALSE(IsoTextToFileTime(L"", read));
    EXPECT_FALSE(IsoTextToFileTime(L"banner", read));
    // A month of 13 and a day of 40 are refused as well as text with no date.
    EXPECT_FALSE(IsoTextToFileTime(L"2010-13-40T00:00:00", read));
}

// UTC is local time plus Bias, plus DaylightBias only in the daylight state. 12:30 at -180 gives
// 09:30, and in daylight 08:30. At -780 in the unknown state it gives 23:30 on the 13th. The
// FILETIME output must match the SYSTEMTIME output.
TEST_F(FixedClock, GetUtcTimeAddsBiasAndDaylightBias) {
    g_Now = Date(2010, 5, 14, 12, 30);
    struct {
        LONG bias;
        LONG daylightBias;
        DWORD state;
        int utcDay;
        int utcHour;
    } cases[] = {
        {-180, -60, TIME_ZONE_ID_STANDARD, 14, 9},
        {-180, -60, TIME_ZONE_ID_DAYLIGHT, 14, 8},
        {-780, 0, TIME_ZONE_ID_UNKNOWN, 13, 23},
    };
    for (const auto& c : cases) {
        g_Bias = c.bias;
        g_DaylightBias = c.daylightBias;
        g_ZoneState = c.state;
        SYSTEMTIME utc = {};
        FILETIME utcFileTime = {};
        GetUtcTime(utc, utcFileTime);
        EXPECT_EQ(utc.wDay, c.utcDay) << c.bias << " " << c.state;
        EXPECT_EQ(utc.wHour, c.utcHour) << c.bias << " " << c.state;
        EXPECT_EQ(utc.wMinute, 30);
        SYSTEMTIME fromFileTime = {};
        ASSERT_TRUE(FileTimeToSystemTime(&utcFileTime, &fromFileTime));
        EXPECT_EQ(fromFileTime.wHour, utc.wHour);
        EXPECT_EQ(fromFileTime.wDay, utc.wDay);
    }
}

// Day, month, hour and minute are zero-padded; there are no seconds.
TEST(FormatDateTime, PrintsDaySlashMonthSlashYearAndTime) {
    EXPECT_EQ(FormatDateTime(Date(2010, 5, 4, 9, 5)), L"04/05/2010 09:05");
    EXPECT_EQ(FormatDateTime(Date(2009, 12, 31, 23, 59)), L"31/12/2009 23:59");
}

struct RangeCase {
    SYSTEMTIME today;
    int period;
    const wchar_t* range;
};

// The range is start/end as yyyymmdd. Periods 30 and 365 step back one calendar month or year with
// the day clamped to the shorter month, so 31 March gives 28 February and 29 February 2012 gives
// 28 February 2011. Periods 1 and 7 count that many days including today: 7 from 10 May starts on
// 4 May, and 1 gives today twice.
TEST_F(FixedClock, SearchDateRangeCountsBackFromToday) {
    const RangeCase cases[] = {
        {Date(2010, 3, 31), 30, L"20100228/20100331"},  // February has 28 days here
        {Date(2012, 3, 31), 30, L"20120228/20120331"},  // also in a leap year
        {Date(2010, 5, 31), 30, L"20100430/20100531"},
        {Date(2010, 1, 15), 30, L"20091215/20100115"},  // year change
        {Date(2012, 2, 29), 365, L"20110228/20120229"},
        {Date(2010, 5, 10), 365, L"20090510/20100510"},
        {Date(2010, 5, 10), 1, L"20100510/20100510"},
        {Date(2010, 5, 10), 7, L"20100504/20100510"},
        {Date(2010, 1, 3), 7, L"20091228/20100103"},
        {Date(2012, 3, 2), 7, L"20120225/20120302"},  // counts 29 February
    };
    for (const RangeCase& c : cases) {
        g_Now = c.today;
        EXPECT_EQ(SearchDateRange(c.period), c.range)
            << c.today.wYear << "-" << c.today.wMonth << "-" << c.today.wDay << " / " << c.period;
    }
}

// Each line is prefixed with the local HH:MM:SS and "| " and ends in CRLF, appended in call order.
TEST_F(FixedClock, AppendLogLineStampsEachLineWithLocalTime) {
    ScratchFolder folder;
    LogFile log;
    log.path = folder.Path() + L"\\trace.log";
    g_Now = Date(2010, 5, 14, 7, 3, 9);
    AppendLogLine(log, "first");
    g_Now = Date(2010, 5, 14, 23, 59, 0);
    AppendLogLine(log, "second");
    EXPECT_EQ(folder.ReadBytes(L"trace.log"), "07:03:09| first\r\n23:59:00| second\r\n");
}

}  // namespace
