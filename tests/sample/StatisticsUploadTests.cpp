// The statistics upload against the sample service's checking statistics
// address: failed and cut posts keep the events, what is resent is counted
// once, events recorded during a post survive its clearing, and the
// statistics thread's wake-ups and shut-down.
#include "AdvMgrTestSupport.h"
#include "BannerTestSupport.h"
#include "SampleTestSupport.h"
#include "sample/SampleService.h"

#include "adv/AdvMgr.h"
#include "core/AdvEventHash.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Posts() counts every request the sample service recorded on this path, whatever answer it gave.
const char kStatPath[] = "/adv/stat";
// Every event in these tests is recorded with this platform, so it fills the second place of each
// totals key.
const int32_t kPlatform = 1;

// (banner, platform, event) -> count.
StatisticsTotalsMap Totals(std::initializer_list<std::pair<std::tuple<int32_t, int32_t, int32_t>, int64_t>> rows) {
    // Each row maps a (banner, platform, event) key to the count the service holds for it.
    return StatisticsTotalsMap(rows.begin(), rows.end());
}

// Members are built in declaration order, so service exists before world takes its address, and
// folder exists before the constructor body opens the statistics database inside it.
class SampleStatisticsTest : public ::testing::Test {
protected:
    SampleStatisticsTest() {
        // The result is not checked, but the database file below lives in this folder, so the
        // folder must be created first.
        CreateDirectoryW((folder.Path() + L"\\stat").c_str(), nullptr);
        GetDbManager()->OpenStatDatabase(folder.Path() + L"\\stat\\statdatabase.db");
    }

    // Reads the rows still in the statistics database, that is, the events no successful post has
    // cleared yet.
    std::vector<AdvEvent> Pending() {
        std::vector<AdvEvent> events;
        GetDbManager()->ReadAdvStatistics(events);
        return events;
    }
    size_t Posts() const { return service.RequestsTo(kStatPath).size(); }

    MessageBoxRecorder boxes;
    ProgramFolder folder;
    ErrorReportRecorder reports;
    SampleService service;
    AdvWorld world{service.Address()};
};

// Uploads by the pass itself, on this thread.
class SampleStatisticsPass : public SampleStatisticsTest {
protected:
    // Runs once per fixture, before any test body calls UploadStatistics.
    SampleStatisticsPass() { manager.LoadAdvUrls(); }

    CAdvMgr manager;
};

TEST_F(SampleStatisticsPass, FailedAndUnansweredPostsKeepTheEventsAndTheResendCountsOnce) {
    // With nothing recorded, the pass returns 0 and makes no request at all.
    EXPECT_EQ(manager.UploadStatistics(), 0);
    EXPECT_EQ(Posts(), 0u);

    // Two shows of banner 101 share one row, so three records leave two pending rows.
    manager.RecordEvent(101, EventShow, kPlatform);
    manager.RecordEvent(101, EventShow, kPlatform);
    manager.RecordEvent(201, EventCall, kPlatform);
    // A server error makes the pass return 0 and keeps both rows.
    service.SetStatisticsAnswer(SampleService::StatisticsAnswer::ServerError);
    EXPECT_EQ(manager.UploadStatistics(), 0);
    ASSERT_EQ(Pending().size(), 2u);

    // This adds to the existing row, so 101's show count becomes 3.
    manager.RecordEvent(101, EventShow, kPlatform);
    // The service counts this upload (AcceptedStatistics becomes 1) but the reply never arrives,
    // so the pass returns 0 and nothing is cleared.
    service.SetStatisticsAnswer(SampleService::StatisticsAnswer::CountAndDrop);
    EXPECT_EQ(manager.UploadStatistics(), 0);
    EXPECT_EQ(service.AcceptedStatistics(), 1);
    EXPECT_EQ(service.StatisticsTotals(), Totals({{{101, kPlatform, EventShow}, 3}, {{201, kPlatform, EventCall}, 1}}));
    ASSERT_EQ(Pending().size(), 2u);

    // The same keys again, one count grown: the service counts each event once.
    manager.RecordEvent(101, EventShow, kPlatform);
    service.SetStatisticsAnswer(SampleService::StatisticsAnswer::Ok);
    EXPECT_EQ(manager.UploadStatistics(), 1);
    EXPECT_EQ(Posts(), 3u);
    // The totals show 4 rather than 3 + 4 = 7, so the service replaces the count of a key it has
    // seen. There were three posts in all: failed, cut and accepted.
    EXPECT_EQ(service.AcceptedStatistics(), 2);
    EXPECT_EQ(service.StatisticsTotals(), Totals({{{101, kPlatform, EventShow}, 4}, {{201, kPlatform, EventCall}, 1}}));
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(manager.UploadStatistics(), 0);
    EXPECT_EQ(Posts(), 3u);
}

TEST_F(SampleStatisticsPass, EventsRecordedWhileThePostRunsArriveNextTimeUnderANewKey) {
    manager.RecordEvent(101, EventShow, kPlatform);
    manager.RecordEvent(101, EventShow, kPlatform);
    // The begin date of the only pending row. Rows recorded after the clearing must carry a later
    // one.
    const int64_t firstTime = Pending().at(0).EventBeginDate;
    // The second argument keeps the service from answering at once, which leaves the window in
    // which the recorder thread adds events.
    service.SetStatisticsAnswer(SampleService::StatisticsAnswer::Ok, 1500);
    std::thread recorder([this] {
        // Once the service holds the upload, before it answers.
        const ULONGLONG deadline = GetTickCount64() + 20000;
        while (service.AcceptedStatistics() == 0 && GetTickCount64() < deadline) Sleep(10);
        manager.RecordEvent(101, EventShow, kPlatform);
        manager.RecordEvent(101, EventShow, kPlatform);
        manager.RecordEvent(202, EventShow, kPlatform);
    });
    EXPECT_EQ(manager.UploadStatistics(), 1);
    recorder.join();
    const std::vector<AdvEvent> left = Pending();
    // The clearing removed only the row that was sent. What remains is 101 with count 2 under a
    // new begin date, and 202.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].BannerID, 101);
    EXPECT_EQ(left[0].Count, 2);
    EXPECT_GT(left[0].EventBeginDate, firstTime);
    // The row's hash comes from the banner and the new begin date, so the service treats it as a
    // new key.
    EXPECT_EQ(left[0].Hash, AdvEventHash(101, left[0].EventBeginDate));

    service.SetStatisticsAnswer(SampleService::StatisticsAnswer::Ok);
    EXPECT_EQ(manager.UploadStatistics(), 1);
    EXPECT_EQ(service.AcceptedStatistics(), 2);
    // 101 shows 2 + 2 = 4 because the second key is added to the first rather than replacing it.
    EXPECT_EQ(service.StatisticsTotals(),
              Totals({{{101, kPlatform, EventShow}, 4}, {{202, kPlatform, EventShow}, 1}}));
    EXPECT_TRUE(Pending().empty());
}

// An event counted anew right after a clearing must not fall in the second
// of the key just sent: the clock here starts at a second's beginning, so
// the post and the next event happen within that second.
TEST_F(SampleStatisticsPass, AnEventRightAfterTheClearingGetsAKeyOfItsOwn) {
    // Stopping the clock on a whole second puts the post and the next event in the same second.
    FixedClock clock{L"2009-3-5T7:8:9Z"};
    clock.Run();
    manager.RecordEvent(101, EventShow, kPlatform);
    EXPECT_EQ(manager.UploadStatistics(), 1);
    manager.RecordEvent(101, EventShow, kPlatform);
    EXPECT_EQ(manager.UploadStatistics(), 1);
    // A total of 2 proves the second event got its own key. Had it reused the sent key, the
    // service would have replaced the count and kept 1.
    EXPECT_EQ(service.StatisticsTotals(), Totals({{{101, kPlatform, EventShow}, 2}}));
}

TEST_F(SampleStatisticsPass, ABodyThatFailsACheckIsRefusedAndCountedNowhere) {
    manager.RecordEvent(101, EventShow, kPlatform);
    // LoadEvents must come first, so that the built list holds the recorded event.
    manager.LoadEvents();
    // This is the exact body the service accepts below, once the salt is back to the default.
    const std::string body = "p=" + WideToBytes(manager.BuildStatPlist(), CP_UTF8);
    std::string otherHash = body;
    const size_t hash = otherHash.find("<key>Hash</key>");
    // Adding 8, the length of "<string>", reaches the first character of the hash value; flipping
    // its low bit changes the hash but not the form.
    otherHash[otherHash.find("<string>", hash) + 8] ^= 1;
    const struct {
        const char* name;
        std::string body;
    } refused[] = {
        {"cut short", body.substr(0, body.size() / 2)},
        {"without its end", body.substr(0, body.size() - 4)},
        {"without p=", body.substr(2)},
        {"another header", "p=<?xml version=\"1.0\"?>" + body.substr(body.find('\n'))},
        {"a hash changed", otherHash},
    };
    // Each altered body is posted straight to the service and must get status 400.
    for (const auto& c : refused) EXPECT_EQ(HttpExchange(service.Port(), "POST", kStatPath, c.body).status, 400) << c.name;
    service.SetStatisticsSalt(L"Other5alt");
    // The unchanged body fails under another salt, so the hash check depends on the salt.
    EXPECT_EQ(HttpExchange(service.Port(), "POST", kStatPath, body).status, 400) << "another salt";
    EXPECT_EQ(service.AcceptedStatistics(), 0);
    EXPECT_TRUE(service.StatisticsTotals().empty());

    service.SetStatisticsSalt(kDefaultStatSalt);
    // The same body passes once the salt is restored, so each refusal above came from its change
    // alone.
    EXPECT_EQ(HttpExchange(service.Port(), "POST", kStatPath, body).status, 200);
    EXPECT_EQ(service.StatisticsTotals(), Totals({{{101, kPlatform, EventShow}, 1}}));
}

// The statistics thread of a started manager.
class SampleStatisticsThread : public SampleStatisticsTest {
protected:
    // Starts the manager and waits for its first scheme pass.
    CAdvMgr* Start() {
        CAdvMgr* manager = GetAdvMgr();
        manager->Start();
        // The wait for the main window's first ready notice is bounded at 30000 ms.
        EXPECT_TRUE(PumpUntil([this] { return world.mainWindow.Seen().readyCount > 0; }, 30000));
        return manager;
    }
};

TEST_F(SampleStatisticsThread, AfterAFailedPostTheSchemeDownloadWakesAnotherPost) {
    CAdvMgr* manager = Start();
    manager->RecordEvent(101, EventShow, kPlatform);
    service.SetStatisticsAnswer(SampleService::StatisticsAnswer::ServerError);
    // Wakes the statistics thread directly for its first post, which fails.
    SetEvent(manager->statWakeEvent2);
    ASSERT_TRUE(PumpUntil([this] { return Posts() == 1; }, 60000));
    // After the failed post the event is still pending.
    ASSERT_TRUE(PumpUntil([manager] { return manager->HasPendingEvents(); }, 60000));

    manager->RecordEvent(101, EventShow, kPlatform);
    service.SetStatisticsAnswer(SampleService::StatisticsAnswer::Ok);
    ASSERT_TRUE(service.UseVariant(L"adv-changed"));
    // Switching the variant makes the scheme download return 1, and that download wakes another
    // post. This one succeeds with both events counted.
    EXPECT_EQ(manager->UpdateScheme(SchemeInList), 1);
    EXPECT_TRUE(PumpUntil([this] { return service.AcceptedStatistics() == 1; }, 60000));
    EXPECT_EQ(service.StatisticsTotals(), Totals({{{101, kPlatform, EventShow}, 2}}));
    EXPECT_TRUE(PumpUntil([this] { return Pending().empty(); }, 60000));
}

TEST_F(SampleStatisticsThread, ShutDownRunsTheLastPass) {
    CAdvMgr* manager = Start();
    manager->RecordEvent(101, EventShow, kPlatform);
    manager->RecordEvent(201, EventOpenLink, kPlatform);
    // The last pass runs within the destruction, so the totals and the empty store hold as soon as
    // it returns.
    DestroyAdvMgr();
    EXPECT_EQ(service.AcceptedStatistics(), 1);
    EXPECT_EQ(service.StatisticsTotals(),
              Totals({{{101, kPlatform, EventShow}, 1}, {{201, kPlatform, EventOpenLink}, 1}}));
    EXPECT_TRUE(Pending().empty());
}

TEST_F(SampleStatisticsThread, AHangingStatisticsServerDoesNotHoldShutDown) {
    CAdvMgr* manager = Start();
    manager->RecordEvent(101, EventShow, kPlatform);
    service.SetStatisticsAnswer(SampleService::StatisticsAnswer::Ok, 60000);
    const ULONGLONG start = GetTickCount64();
    DestroyAdvMgr();
    // Destruction must return within 8000 ms even though the service would hold its answer for
    // 60000.
    EXPECT_LT(GetTickCount64() - start, 8000u);
    // The post was broken off, so nothing was cleared.
    EXPECT_EQ(Pending().size(), 1u);
}

}  // namespace
