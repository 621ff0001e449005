/*
 * Checks how CAdvMgr::RecordEvent stores statistics events in the opened stat database. Each
 * pending row carries the banner id, platform, event code, count, UTC time and a digest over id,
 * salt and time. A repeat with the same banner, code and platform raises the first row's count
 * instead of adding a row.
 */
#include "AdvTestSupport.h"
#include "BannerTestSupport.h"

#include "adv/AdvMgr.h"
#include "core/DateTime.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

namespace {

class EventRecordingTest : public AdvMgrTest {
protected:
    EventRecordingTest() {
        CreateDirectoryW(StatFolder().c_str(), nullptr);
        GetDbManager()->OpenStatDatabase(StatFile(L"statdatabase.db"));
    }
    // The salt lives in the shared options, so it is put back for the tests that follow.
    ~EventRecordingTest() override { GetOptions().SetStatSalt(kDefaultStatSalt); }

    // Every event takes this time until clock.Set changes it.
    FixedClock clock{L"2009-3-5T7:8:9Z"};
    CAdvMgr advMgr;
};

// The digests are MD5 of "12" + salt + "2009-3-5T7:8:9Z" in code page 1251,
// worked out outside the program.
TEST_F(EventRecordingTest, TheHashIsOfIdSaltAndUtcTimeInCodePage1251) {
    struct Case {
        const wchar_t* salt;
        LONG bias;  // the local clock shows UTC minus the bias
        const char* hash;
    } cases[] = {
        {nullptr, 0, "7b2d51dedd0eb213eba5b98c49b085c7"},
        // The time is UTC's, not the local clock's (UTC+3 shows 10:08:09).
        {nullptr, -180, "7b2d51dedd0eb213eba5b98c49b085c7"},
        // A Cyrillic salt hashes as 1251 bytes (UTF-8 would give bda19dfb...).
        {L"\x0421\x043E\x043B\x044C" L"1234\x0416", 0, "9a72562519f6a5b187cc470ae1a6b320"},
    };
    for (const Case& c : cases) {
        // A null salt in the table means the default one.
        GetOptions().SetStatSalt(c.salt != nullptr ? c.salt : kDefaultStatSalt);
        clock.Set(L"2009-3-5T7:8:9Z", c.bias);
        advMgr.RecordEvent(12, EventShow, 3);
        EXPECT_EQ(PendingEvents(*GetDbManager()),
                  std::vector<std::string>{"12,3,0,1,2009-3-5T7:8:9Z," + std::string(c.hash)})
            << c.bias;
        // Empties the pending rows so that each case sees exactly one.
        ClearCountedEvents();
    }
}

TEST_F(EventRecordingTest, RepeatsCountOnTheFirstTimeAndHashApartByCodeAndPlatform) {
    advMgr.RecordEvent(12, EventShow, 3);
    clock.Set(L"2009-3-6T0:0:1Z");
    advMgr.RecordEvent(12, EventShow, 3);
    // These have the same banner, code and platform as the first event, so the first row's count
    // rises to 3 and keeps its time and digest.
    advMgr.RecordEvent(12, EventShow, 3);
    advMgr.RecordEvent(12, EventFullScreen, 3);
    advMgr.RecordEvent(12, EventShow, 4);
    const std::string later = WideToBytes(UtcDateText(UtcTextToUnits(L"2009-3-6T0:0:1Z")), CP_UTF8);
    const std::vector<std::string> pending = PendingEvents(*GetDbManager());
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0], "12,3,0,3,2009-3-5T7:8:9Z,7b2d51dedd0eb213eba5b98c49b085c7");
    EXPECT_EQ(pending[1].substr(0, pending[1].rfind(',')), "12,3,10,1," + later);
    EXPECT_EQ(pending[2].substr(0, pending[2].rfind(',')), "12,4,0,1," + later);
    // The digest ignores event code and platform, so two rows with the same id and time share it.
    EXPECT_EQ(pending[1].substr(pending[1].rfind(',') + 1), pending[2].substr(pending[2].rfind(',') + 1));
}

}  // namespace
