#include "AdvMgrTestSupport.h"

#include "adv/AdvMgr.h"
#include "core/DateTime.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

namespace {

// The clock: a local time and a zone bias in minutes (UTC = local + bias).
SYSTEMTIME g_LocalTime = {};
LONG g_Bias = 0;

void WINAPI FixedLocalTime(LPSYSTEMTIME time) {
    *time = g_LocalTime;
}

DWORD WINAPI FixedZone(LPTIME_ZONE_INFORMATION zone) {
    *zone = {};
    zone->Bias = g_Bias;
    return TIME_ZONE_ID_UNKNOWN;
}

void SetClock(WORD day, WORD hour, WORD minute, WORD second, LONG bias = 0) {
    g_LocalTime = {};
    g_LocalTime.wYear = 2009;
    g_LocalTime.wMonth = 3;
    g_LocalTime.wDay = day;
    g_LocalTime.wHour = hour;
    g_LocalTime.wMinute = minute;
    g_LocalTime.wSecond = second;
    g_Bias = bias;
}

class EventRecordingTest : public AdvMgrTest {
protected:
    EventRecordingTest() : previousSources_(SetDateTimeSources({&FixedLocalTime, &FixedZone})) {
        CreateDirectoryW(StatFolder().c_str(), nullptr);
        GetDbManager()->OpenStatDatabase(StatFile(L"statdatabase.db"));
    }
    ~EventRecordingTest() override {
        SetDateTimeSources(previousSources_);
        GetOptions().SetStatSalt(kDefaultStatSalt);
    }

    // "banner,platform,event,count,date,hash" per pending event.
    std::vector<std::string> Pending() {
        std::vector<AdvEvent> events;
        GetDbManager()->ReadAdvStatistics(events);
        std::vector<std::string> rows;
        for (const AdvEvent& event : events) {
            rows.push_back(std::to_string(event.BannerID) + "," + std::to_string(event.AdvPlatformID) + "," +
                           std::to_string(event.EventID) + "," + std::to_string(event.Count) + "," +
                           WideToBytes(UtcDateText(event.EventBeginDate), CP_UTF8) + "," +
                           WideToBytes(event.Hash, CP_UTF8));
        }
        return rows;
    }

    CAdvMgr advMgr;

private:
    DateTimeSources previousSources_;
};

// The digests are MD5 of "12" + salt + "2009-3-5T7:8:9Z" in code page 1251,
// worked out outside the program.
TEST_F(EventRecordingTest, TheHashIsOfIdSaltAndUtcTimeInCodePage1251) {
    struct Case {
        const wchar_t* salt;
        LONG bias;  // the local clock shows UTC minus the bias
        WORD localHour;
        const char* hash;
    } cases[] = {
        {nullptr, 0, 7, "7b2d51dedd0eb213eba5b98c49b085c7"},
        // The time is UTC's, not the local clock's (UTC+3 shows 10:08:09).
        {nullptr, -180, 10, "7b2d51dedd0eb213eba5b98c49b085c7"},
        // A Cyrillic salt hashes as 1251 bytes (UTF-8 would give bda19dfb...).
        {L"\x0421\x043E\x043B\x044C" L"1234\x0416", 0, 7, "9a72562519f6a5b187cc470ae1a6b320"},
    };
    for (const Case& c : cases) {
        GetOptions().SetStatSalt(c.salt != nullptr ? c.salt : kDefaultStatSalt);
        SetClock(5, c.localHour, 8, 9, c.bias);
        advMgr.RecordEvent(12, EventShow, 3);
        EXPECT_EQ(Pending(), std::vector<std::string>{"12,3,0,1,2009-3-5T7:8:9Z," + std::string(c.hash)})
            << c.localHour;
        std::vector<AdvEvent> sent;
        GetDbManager()->ReadAdvStatistics(sent);
        GetDbManager()->ClearAdvStatistics(sent);
    }
}

TEST_F(EventRecordingTest, RepeatsCountOnTheFirstTimeAndHashApartByCodeAndPlatform) {
    SetClock(5, 7, 8, 9);
    advMgr.RecordEvent(12, EventShow, 3);
    SetClock(6, 0, 0, 1);
    advMgr.RecordEvent(12, EventShow, 3);
    advMgr.RecordEvent(12, EventShow, 3);
    advMgr.RecordEvent(12, EventFullScreen, 3);
    advMgr.RecordEvent(12, EventShow, 4);
    const std::string later = WideToBytes(UtcDateText(UtcTextToUnits(L"2009-3-6T0:0:1Z")), CP_UTF8);
    const std::vector<std::string> pending = Pending();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0], "12,3,0,3,2009-3-5T7:8:9Z,7b2d51dedd0eb213eba5b98c49b085c7");
    EXPECT_EQ(pending[1].substr(0, pending[1].rfind(',')), "12,3,10,1," + later);
    EXPECT_EQ(pending[2].substr(0, pending[2].rfind(',')), "12,4,0,1," + later);
    EXPECT_EQ(pending[1].substr(pending[1].rfind(',') + 1), pending[2].substr(pending[2].rfind(',') + 1));
}

}  // namespace
