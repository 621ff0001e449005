// The manager's start, its two threads and its shut-down.
#include "AdvMgrTestSupport.h"

#include "DeviceSettingsFile.h"
#include "MessagePump.h"
#include "adv/AdvMgr.h"
#include "adv/AdvPeriods.h"
#include "core/SqliteDb.h"
#include "core/SqliteException.h"
#include "core/TextUtils.h"
#include "service/AppEvents.h"
#include "service/Application.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

// The next allocation of exactly this many bytes, on whatever thread, fails
// with std::bad_alloc (0: none), as a full heap would fail it.
std::atomic<size_t> g_FailingAllocationSize{0};
// Counts the allocations that the replacement operator new refused; the statistics test reads it
// to show that exactly one armed allocation failed.
std::atomic<int> g_FailedAllocations{0};

}  // namespace

// Replaces the global allocator for the whole test program, so that one allocation of an armed
// size can fail on whichever thread makes it. The compare-exchange succeeds only when the armed
// size equals this request, and it sets the size back to 0 in the same step, so only one
// allocation fails even when threads race. The size != 0 guard keeps a zero-byte request from
// matching the unarmed value 0.
void* operator new(size_t size) {
    size_t armed = size;
    if (size != 0 && g_FailingAllocationSize.compare_exchange_strong(armed, 0)) {
        ++g_FailedAllocations;
        throw std::bad_alloc();
    }
    // A zero-byte request still gets its own one-byte block. A real malloc failure throws, as the
    // standard operator new does.
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    throw std::bad_alloc();
}

// Blocks come from malloc in the replacement operator new, so both the plain delete and the sized
// delete must return them with free.
void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, size_t) noexcept {
    std::free(block);
}

namespace {

// Path of the scripted configuration request. Every pass is expected to ask for it first.
const char kAdvUrlsPath[] = "/services/WinMobile.svc/GetAdvUrls";

// Checks the period helpers against a table. SchemeWaitMs tells whether the scheme thread goes on
// and how long it waits; whenever the loaded flag is 0, it waits the unloaded wait instead.
// Periods of 0 or less stop the thread. 71582 minutes is 4294920000 ms, the largest count that
// fits a DWORD, while 2000000000 minutes is clamped to INFINITE - 1. In these cases
// StatPeriodMinutes takes 15, but keeps the previous 60 for 120, for larger periods, for zero and
// for negative periods.
TEST(AdvPeriods, WaitsFollowTheConfiguredPeriod) {
    const struct {
        int32_t updatePeriod;
        bool schemeGoesOn;
        DWORD schemeWaitMs;  // configuration loaded
        int32_t statPeriod;  // after a previous period of 60
    } cases[] = {
        {0, false, 0, 60},
        {15, true, 15 * 60000, 15},
        {120, true, 120 * 60000, 60},
        {-5, false, 0, 60},
        {2000000000, true, INFINITE - 1, 60},
        {71582, true, 71582u * 60000u, 60},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.updatePeriod);
        DWORD waitMs = 0;
        EXPECT_EQ(SchemeWaitMs(item.updatePeriod, 1, waitMs), item.schemeGoesOn);
        if (item.schemeGoesOn) {
            EXPECT_EQ(waitMs, item.schemeWaitMs);
            EXPECT_TRUE(SchemeWaitMs(item.updatePeriod, 0, waitMs));
            EXPECT_EQ(waitMs, kUnloadedAdvWaitMs);
        }
        EXPECT_EQ(StatPeriodMinutes(60, item.updatePeriod), item.statPeriod);
        EXPECT_EQ(StatWaitMs(item.statPeriod, 1), DWORD(item.statPeriod) * 60000u);
        EXPECT_EQ(StatWaitMs(item.statPeriod, 0), kUnloadedAdvWaitMs);
    }
    // A period of 0 keeps the last one.
    EXPECT_EQ(StatPeriodMinutes(15, 0), 15);
    // Even the largest minute count must not turn into INFINITE, which would mean waiting forever.
    EXPECT_NE(MinutesToWaitMs(INT64_MAX), INFINITE);
}

// Fixture for the manager's threads, built on AdvMgrTest's scripted service, main window and
// database.
class AdvThreads : public AdvMgrTest {
protected:
    // A configuration whose three kinds have hash and scheme addresses here.
    void ServeConfiguration(int32_t updatePeriod) {
        std::wstring body = L"<UpdatePeriod>" + std::to_wstring(updatePeriod) + L"</UpdatePeriod>";
        const struct {
            const wchar_t* scheme;
            const wchar_t* hash;
            const char* name;
        } kinds[] = {{L"PixselSourceURL", L"PixselSourceHashURL", "pixel"},
                     {L"AdvForListSourceURL", L"AdvForListSourceHashURL", "list"},
                     {L"AdvSource", L"AdvHashURL", "doc"}};
        // Ids go up in the order pixel, list, doc, so those banners are 1, 2 and 3, as the stored
        // Banners rows are later checked.
        int32_t bannerId = 1;
        for (const auto& kind : kinds) {
            const std::string path = std::string("/") + kind.name;
            // Each kind gets a scheme address and a hash address on the scripted service. Both get
            // a reply below, and the hash text names its kind.
            body += std::wstring(L"<") + kind.scheme + L">" + Url(path + ".plist") + L"</" + kind.scheme + L">";
            body += std::wstring(L"<") + kind.hash + L">" + Url(path + ".hash") + L"</" + kind.hash + L">";
            service.Script(path + ".plist", ScriptedReply::Ok(SchemePlist({BannerDict(bannerId++)})));
            service.Script(path + ".hash", ScriptedReply::Ok(std::string("<hash>") + kind.name + "-1</hash>"));
        }
        service.Script(kAdvUrlsPath, ScriptedReply::Ok(AdvUrlsReply(body)));
    }

    // A handle of the thread of its own, which outlives the manager's.
    static HANDLE Duplicate(HANDLE thread) {
        HANDLE copy = nullptr;
        // SYNCHRONIZE access is all that waiting needs. The copy stays valid after the manager
        // closes its own handle.
        DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0);
        return copy;
    }

    // Polls with a zero timeout, so it never blocks.
    static bool Ended(HANDLE thread) { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }

    // Handles this thread's messages until the thread ends.
    static bool WaitForEnd(HANDLE thread, DWORD timeoutMs) {
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        while (GetTickCount64() < deadline) {
            // Wakes when the thread ends or when input arrives, and at least every 50 ms. Messages
            // are dispatched so that whatever the manager's threads send or post to this thread's
            // windows is handled during the wait. Returns false once the deadline passes.
            if (MsgWaitForMultipleObjects(1, &thread, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0) return true;
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
        return false;
    }
};

TEST_F(AdvThreads, PeriodZeroRunsOnePassAndTheSchemeThreadEnds) {
    ServeConfiguration(0);
    CAdvMgr* manager = GetAdvMgr();
    manager->Start();
    ASSERT_NE(manager->schemeThread, nullptr);
    ASSERT_NE(manager->statThread, nullptr);
    // With period 0 the scheme thread runs one pass and ends, while the statistics thread keeps
    // running.
    ASSERT_TRUE(WaitForEnd(manager->schemeThread, 20000));
    EXPECT_FALSE(Ended(manager->statThread));
    EXPECT_EQ(manager->advUrlsLoaded, 1);
    EXPECT_EQ(manager->bannersReady, 1);
    EXPECT_EQ(mainWindow.Seen().readyCount, 1);
    for (int32_t kind : {SchemePixel, SchemeInList, SchemeInDoc}) EXPECT_EQ(GetDbManager()->IsSchemeLoaded(kind), 1);
    // Pairs each stored banner with its scheme type, one banner per kind.
    EXPECT_EQ(AdvColumn("SELECT BannerID || ':' || nSchemeType FROM Banners ORDER BY BannerID"),
              (std::vector<std::string>{"1:0", "2:1", "3:2"}));
    // The pass asks for the kinds in the order pixel, article, list.
    std::vector<std::string> order;
    for (const RecordedRequest& request : service.Requests()) order.push_back(request.Path());
    // Within each kind, the hash is asked for before the plist.
    EXPECT_EQ(order, (std::vector<std::string>{kAdvUrlsPath, "/pixel.hash", "/pixel.plist", "/doc.hash", "/doc.plist",
                                               "/list.hash", "/list.plist"}));
}

TEST_F(AdvThreads, EventNamesCarryTheApplicationSuffix) {
    ServeConfiguration(0);
    GetAdvMgr()->Start();
    // Each role's event must exist only under the application's suffix; the bare name opens
    // nothing.
    for (const wchar_t* role : {L"exit", L"exit_stat", L"1", L"2"}) {
        SCOPED_TRACE(role);
        EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, role), nullptr);
        const HANDLE named = OpenEventW(SYNCHRONIZE, FALSE, (role + AppEventSuffix()).c_str());
        EXPECT_NE(named, nullptr);
        if (named != nullptr) CloseHandle(named);
    }
}

// Offline without a configuration, the first pass clears every scheme and
// posts nothing; the scheme thread then waits for the service to answer
// again, and asks for the configuration, its schemes and banners at once.
TEST_F(AdvThreads, WithoutConfigurationTheSchemesGoUntilTheServiceAnswersAgain) {
    // The offline settings apply for as long as device holds them.
    auto device = std::make_unique<DeviceSettingsFile>(L"connection = offline");
    OpenAdvDatabase();
    // Marks the article scheme as loaded beforehand, so the test can see the offline pass clear
    // it.
    GetDbManager()->SetSchemeLoaded(SchemeInDoc, 1);
    CAdvMgr* manager = GetAdvMgr();
    manager->Start();
    ASSERT_TRUE(PumpMessagesUntil([&] {
        return manager->bannersReady == 1 && GetDbManager()->IsSchemeLoaded(SchemeInDoc) == 0;
    }, 20000));
    EXPECT_EQ(manager->advUrlsLoaded, 0);
    EXPECT_EQ(mainWindow.Seen().readyCount, 0);
    // While offline, no request reaches the service.
    EXPECT_TRUE(service.Requests().empty());
    EXPECT_FALSE(Ended(manager->schemeThread));

    // The offline settings go before the connected ones are written.
    device.reset();
    device = std::make_unique<DeviceSettingsFile>(L"connection = connected");
    ServeConfiguration(0);
    // Wakes the waiting scheme thread for its next pass.
    manager->ServiceBack();
    // With the configuration's period of 0, the pass is its last.
    ASSERT_TRUE(WaitForEnd(manager->schemeThread, 20000));
    EXPECT_EQ(manager->advUrlsLoaded, 1);
    EXPECT_EQ(RequestCount(kAdvUrlsPath), 1u);
    for (int32_t kind : {SchemePixel, SchemeInList, SchemeInDoc}) EXPECT_EQ(GetDbManager()->IsSchemeLoaded(kind), 1);
    EXPECT_TRUE(PumpMessagesUntil([&] { return mainWindow.Seen().readyCount == 1; }, 20000));
}

TEST_F(AdvThreads, ShutDownBreaksOffAHangingHashRequestAndEndsBothThreads) {
    ServeConfiguration(15);
    ScriptedReply hanging = ScriptedReply::Ok("<hash>late</hash>");
    // A pixel hash reply held back for a minute keeps the pass stuck in that request.
    hanging.delayBeforeReplyMs = 60000;
    service.Script("/pixel.hash", hanging);
    CAdvMgr* manager = GetAdvMgr();
    manager->Start();
    // Two requests, the configuration and the pixel hash, mean the pass is now waiting on the
    // hanging reply.
    ASSERT_TRUE(service.WaitForRequests(2, 60000));
    // The test takes its own handles, since the manager's handles go away with it.
    const HANDLE scheme = Duplicate(manager->schemeThread);
    const HANDLE stat = Duplicate(manager->statThread);
    const ULONGLONG start = GetTickCount64();
    DestroyAdvMgr();
    const ULONGLONG elapsed = GetTickCount64() - start;
    EXPECT_TRUE(Ended(scheme));
    EXPECT_TRUE(Ended(stat));
    // Far below the 60 s delay, so shut-down broke the request off rather than waiting it out.
    EXPECT_LT(elapsed, 8000u);
    CloseHandle(scheme);
    CloseHandle(stat);
}

TEST_F(AdvThreads, ShutDownLeavesNoTimerBehind) {
    ServeConfiguration(15);
    GetAdvMgr()->Start();
    DestroyAdvMgr();
    // Gives any leftover timer time to fire before the count is read.
    Sleep(800);
    EXPECT_EQ(mainWindow.Seen().shutdownTimerCount, 0);
}

TEST_F(AdvThreads, AFailingSchemePassLeavesBannersShownAndTheThreadWaitingForItsNext) {
    ServeConfiguration(15);
    OpenAdvDatabase();
    // A scheme already stored from an earlier run, and a statement that now fails.
    GetDbManager()->SetSchemeLoaded(SchemeInDoc, 1);
    {
        SqliteDb db;
        db.Open(StatFile(L"advdatabase.db"));
        // Any update of SchemeLoaded now aborts, so the pass fails when it tries to record a
        // scheme.
        db.Execute("CREATE TRIGGER NoChange BEFORE UPDATE ON SchemeLoaded BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        db.Close();
    }
    CAdvMgr* manager = GetAdvMgr();
    manager->Start();
    // Banners are still reported ready once, despite the failed pass.
    ASSERT_TRUE(PumpUntil([&] { return mainWindow.Seen().readyCount == 1; }, 60000));
    EXPECT_EQ(manager->bannersReady, 1);
    // The stored flag survives because its update was refused.
    EXPECT_EQ(GetDbManager()->IsSchemeLoaded(SchemeInDoc), 1);
    // Still waiting for its next wake-up rather than ended by the failure.
    Sleep(300);
    EXPECT_FALSE(Ended(manager->schemeThread));
}

// The statistics thread copies the device's fields before its first wait.
// A failure there ends that thread by itself, and nothing else.
TEST_F(AdvThreads, AFailureCopyingTheDeviceFieldsEndsOnlyTheStatisticsThread) {
    // A device type of a length that nothing else allocates.
    const std::wstring type(12345, L'T');
    {
        // The long platform type is read through GetDeviceInfo while the settings file exists.
        const DeviceSettingsFile device(L"platform_type = " + type);
        GetApplication()->GetDeviceInfo();
    }
    ServeConfiguration(15);
    CAdvMgr* manager = GetAdvMgr();
    g_FailedAllocations = 0;
    // Arms the failure for the size of the type's copy with its terminator: (12345 + 1) x 2 =
    // 24692 bytes, with the two-byte wchar_t of Windows.
    g_FailingAllocationSize = (type.size() + 1) * sizeof(wchar_t);
    manager->Start();
    ASSERT_NE(manager->statThread, nullptr);
    const bool ended = WaitForEnd(manager->statThread, 10000);
    // Disarmed as soon as the wait ends, before anything else can allocate that size.
    g_FailingAllocationSize = 0;
    GetApplication()->GetDeviceInfo();
    ASSERT_TRUE(ended);
    // Exactly one allocation was refused.
    EXPECT_EQ(g_FailedAllocations.load(), 1);
    DWORD code = 1;
    EXPECT_TRUE(GetExitCodeThread(manager->statThread, &code));
    // The statistics thread's exit code is 0.
    EXPECT_EQ(code, 0u);
    // The scheme thread is still running.
    EXPECT_FALSE(Ended(manager->schemeThread));
}

// RunAdvPass gives true for a pass that returns, and false for one that throws, whether a standard
// exception or a SQLite one. It catches the exception, so the exception does not leave the pass.
TEST(AdvPass, AnythingThrownEndsOnlyThePass) {
    EXPECT_TRUE(RunAdvPass(L"test", [] {}));
    EXPECT_FALSE(RunAdvPass(L"test", [] { throw std::bad_alloc(); }));
    EXPECT_FALSE(RunAdvPass(L"test", [] { throw CppSQLite3Exception(1, "refused"); }));
}

// Destroying before any manager exists must return within 3 s, and GetAdvMgr still gives a manager
// afterwards.
TEST_F(AdvThreads, DestroyWithoutAManagerMakesAndEndsOne) {
    const ULONGLONG start = GetTickCount64();
    DestroyAdvMgr();
    EXPECT_LT(GetTickCount64() - start, 3000u);
    EXPECT_NE(GetAdvMgr(), nullptr);
}

}  // namespace
