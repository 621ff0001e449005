/*
 * Tests the statistics counting and the read, upload and clear cycle of DbManager. CountStatEvent
 * merges repeated events into one Stats and Events pair per banner, platform and event, keeping
 * the first time and hash. ReadAdvStatistics hands out what is pending. ClearAdvStatistics later
 * subtracts what was sent; whatever was counted in between gets the clearing time and a new hash.
 * Further tests show that failures roll back whole and leave g_StatDbLock free.
 */
#include "AdvTestSupport.h"

#include "core/AdvEventHash.h"
#include "core/DateTime.h"
#include "core/Globals.h"
#include "core/SqliteException.h"
#include "core/TextUtils.h"

#include <thread>

namespace {

AdvEvent Event(int32_t bannerId, int32_t eventId, int32_t platformId, const wchar_t* time, const std::wstring& hash) {
    AdvEvent event;
    event.BannerID = bannerId;
    event.EventID = eventId;
    event.AdvPlatformID = platformId;
    event.EventBeginDate = UtcTextToUnits(time);
    event.Hash = hash;
    return event;
}

// The hashes differ by their fill, so the expectations show which event's hash was kept.
const std::wstring kHashA(32, L'a');
const std::wstring kHashB(32, L'b');

TEST_F(AdvTest, RepeatedEventsCountInOnePairWithTheFirstTimeAndHash) {
    const AdvEvent first = Event(5, 0, 7, L"2009-3-5T7:8:9Z", kHashA);
    manager.CountStatEvent(&first);
    for (const wchar_t* later : {L"2009-3-5T8:0:0Z", L"2009-3-6T0:0:0Z"}) {
        const AdvEvent again = Event(5, 0, 7, later, kHashB);
        manager.CountStatEvent(&again);
    }
    const AdvEvent tap = Event(5, 3, 7, L"2010-1-1T0:0:0Z", kHashB);
    manager.CountStatEvent(&tap);
    const AdvEvent otherPlatform = Event(5, 0, 8, L"2010-1-1T0:0:0Z", kHashB);
    manager.CountStatEvent(&otherPlatform);
    // Shown as banner, platform, event, count, time, hash. Three shows with hash a, then hash b,
    // give one row with count 3, the first time and hash a. The tap and the other platform each
    // start their own pair.
    EXPECT_EQ(PendingEvents(manager), (std::vector<std::string>{"5,7,0,3,2009-3-5T7:8:9Z," + std::string(32, 'a'),
                                                                "5,7,3,1,2010-1-1T0:0:0Z," + std::string(32, 'b'),
                                                                "5,8,0,1,2010-1-1T0:0:0Z," + std::string(32, 'b')}));
    EXPECT_EQ(Column(stat, "SELECT count(*) FROM Stats;"), std::vector<std::string>{"3"});
    EXPECT_EQ(Column(stat, "SELECT count(*) FROM Events;"), std::vector<std::string>{"3"});
}

TEST_F(AdvTest, ReadingWithoutEventsLeavesTheListAlone) {
    std::vector<AdvEvent> events(1);
    events[0].BannerID = 42;
    // No events gives 0, and the caller's list is not changed.
    EXPECT_EQ(manager.ReadAdvStatistics(events), 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].BannerID, 42);
}

TEST_F(AdvTest, EventsCountedBetweenReadAndClearReachTheNextUploadUnderANewKey) {
    const AdvEvent show = Event(5, 0, 7, L"2009-3-5T7:8:9Z", kHashA);
    const AdvEvent tap = Event(5, 3, 7, L"2009-3-5T7:8:9Z", kHashA);
    manager.CountStatEvent(&show);
    manager.CountStatEvent(&show);
    manager.CountStatEvent(&tap);
    std::vector<AdvEvent> sent;
    ASSERT_EQ(manager.ReadAdvStatistics(sent), 1);
    // While the upload runs.
    manager.CountStatEvent(&show);
    const AdvEvent newBanner = Event(6, 0, 7, L"2009-3-5T9:0:0Z", kHashB);
    manager.CountStatEvent(&newBanner);
    const int64_t cleared = UtcTextToUnits(L"2009-3-5T7:8:11Z");
    // The show pair had 2 sent and 3 counted, so 1 remains and is rekeyed. The tap had 1 sent and
    // 1 counted, so it is removed.
    manager.ClearAdvStatistics(sent, cleared);
    // The remainder starts at the clearing with that time's hash; the pair
    // that was never sent keeps its own.
    EXPECT_EQ(PendingEvents(manager), (std::vector<std::string>{"5,7,0,1,2009-3-5T7:8:11Z," +
                                                                    WideToBytes(AdvEventHash(5, cleared), CP_UTF8),
                                                                "6,7,0,1,2009-3-5T9:0:0Z," + std::string(32, 'b')}));
    EXPECT_EQ(Column(stat, "SELECT count(*) FROM Stats;"), std::vector<std::string>{"2"});

    ASSERT_EQ(manager.ReadAdvStatistics(sent), 1);
    manager.ClearAdvStatistics(sent, UtcTextToUnits(L"2009-3-5T9:0:5Z"));
    // Clearing everything that was sent empties both tables.
    EXPECT_EQ(Column(stat, "SELECT count(*) FROM Stats;"), std::vector<std::string>{"0"});
    EXPECT_EQ(Column(stat, "SELECT count(*) FROM Events;"), std::vector<std::string>{"0"});
    manager.CountStatEvent(&show);
    // A fresh count after that starts with the event's own time and hash again.
    EXPECT_EQ(PendingEvents(manager), std::vector<std::string>{"5,7,0,1,2009-3-5T7:8:9Z," + std::string(32, 'a')});
}

// Another thread holds g_StatDbLock. A null event returns at once without the lock, while a read
// waits until the lock is released.
TEST_F(AdvTest, NullEventReturnsWhileAnotherThreadHoldsTheLock) {
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        CLockHolder hold(g_StatDbLock);
        SetEvent(held);
        WaitForSingleObject(release, 10000);
    });
    WaitForSingleObject(held, 10000);
    {
        BackgroundCall counting([this] { manager.CountStatEvent(nullptr); });
        EXPECT_TRUE(counting.EndsAtOnce());
        // A read takes the lock that the writers hold.
        BackgroundCall reading([this] {
            std::vector<AdvEvent> events;
            manager.ReadAdvStatistics(events);
        });
        EXPECT_FALSE(reading.EndsWithin(300));
        SetEvent(release);
        EXPECT_TRUE(reading.EndsAtOnce());
    }
    holder.join();
    CloseHandle(release);
    CloseHandle(held);
    // The null event counted nothing.
    EXPECT_EQ(Column(stat, "SELECT count(*) FROM Stats;"), std::vector<std::string>{"0"});
}

TEST_F(AdvTest, ARemainderThatCannotTakeItsNewKeyKeepsItsWholeCount) {
    const AdvEvent show = Event(5, 0, 7, L"2009-3-5T7:8:9Z", kHashA);
    manager.CountStatEvent(&show);
    std::vector<AdvEvent> sent;
    manager.ReadAdvStatistics(sent);
    manager.CountStatEvent(&show);
    // The trigger refuses the rekeying update, so the clear fails after its subtraction.
    stat.Execute("CREATE TRIGGER NoRekey BEFORE UPDATE OF EventBeginDate ON Stats BEGIN SELECT RAISE(ABORT, 'x'); END;");
    EXPECT_THROW(manager.ClearAdvStatistics(sent, UtcTextToUnits(L"2009-3-5T7:8:11Z")), CppSQLite3Exception);
    // The subtraction went back with it: both events are still to be sent.
    EXPECT_EQ(PendingEvents(manager), std::vector<std::string>{"5,7,0,2,2009-3-5T7:8:9Z," + std::string(32, 'a')});
}

// Triggers refuse every delete and insert on Events. The clear fails, and a later count fails
// without an exception, yet the lock is free and the transaction depth is 0 after each.
TEST_F(AdvTest, FailuresLeaveTheStatisticsLockFree) {
    const AdvEvent show = Event(5, 0, 7, L"2009-3-5T7:8:9Z", kHashA);
    manager.CountStatEvent(&show);
    std::vector<AdvEvent> sent;
    manager.ReadAdvStatistics(sent);
    stat.Execute("CREATE TRIGGER NoDelete BEFORE DELETE ON Events BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                 "CREATE TRIGGER NoInsert BEFORE INSERT ON Events BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_THROW(manager.ClearAdvStatistics(sent, 0), CppSQLite3Exception);
    EXPECT_TRUE(LockIsFree(g_StatDbLock));
    EXPECT_EQ(manager.StatTransDepth(), 0);
    // A count that fails is lost whole, without an exception.
    const AdvEvent other = Event(6, 0, 7, L"2009-3-5T7:8:9Z", kHashA);
    manager.CountStatEvent(&other);
    EXPECT_TRUE(LockIsFree(g_StatDbLock));
    // Banner 6 left no Stats row, so its failed count was rolled back together with the Stats
    // insert.
    EXPECT_EQ(Column(stat, "SELECT BannerID FROM Stats;"), std::vector<std::string>{"5"});
    EXPECT_EQ(PendingEvents(manager), std::vector<std::string>{"5,7,0,1,2009-3-5T7:8:9Z," + std::string(32, 'a')});
}

}  // namespace
