// The update dispatcher, its starters and the list workers: when a list is
// fetched, what a worker stores and rebuilds, and that the page is always
// told with WM_DATA_READY.
#include "UpdateTestSupport.h"
#include "ServiceReplyName.h"

#include "core/Globals.h"
#include "core/Options.h"
#include "core/Sections.h"
#include "core/TextUtils.h"
#include "service/ChangeCounters.h"
#include "service/ListWorkers.h"
#include "service/PictureCache.h"
#include "service/ServiceWindow.h"
#include "service/UpdateDispatcher.h"
#include "service/WorkerThreads.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Exercises the update starters, the list worker procedures and the list reloads against a
// scripted service, a test database and a recorded main window supplied by UpdateTest. Each test
// sets the stored and the service's change counters and the autoupdate and forceUpdate options,
// calls a starter or a worker, then waits for workers to end or for WM_DATA_READY before checking
// the requests made, the messages posted, the counters stored and the shared lists rebuilt. The
// recorded requests and messages build up across starts, so table-driven tests clear both before
// each row. A starter returns -1 when it launched a worker and 0 when it answered from the
// database. Some tests call a worker procedure directly, so it runs to its end on the test thread
// before the checks.
std::wstring Wide(const std::string& utf8) {
    return AnsiToWide(utf8, CP_UTF8);
}

// A plain linear search. It checks that a request was among those recorded, because a worker may
// make other requests as well, such as the news worker's counters request.
bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Scripts a reply for every list request the starters can make, keyed by the ids the cases use:
// rubric 3, theme 4, issue 5 and gallery 7. A test that fetches therefore always finds an answer
// unless it scripts its own.
class UpdateDispatcher : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        Reply("GetNewsAllShort/1", DocumentListReply({1, 2}));
        Reply("GetRubrics", RubricListReply({3}));
        Reply("GetActiveTemes", ThemeListReply({{4, 40}}));
        Reply("GetCurrentIssues", IssueListReply({5}));
        Reply("GetEventGallery", GalleryListReply({7}));
        Reply("GetDocsByRubric/3", DocumentListReply({10, 11}));
        Reply("GetDocsForTheme/4", DocumentListReply({12}, "Documents", 44));
        Reply("GetDocsByIssue/5", DocumentListReply({13}));
        // The later photo gallery test expects the stored and service counter to become 321 and
        // the gallery to hold 3 photos, so these arguments are the reply's counter and its photo
        // count.
        Reply("GetPhotoGallery/7", PhotoGalleryReply(321, 3));
    }

    // The WM_DATA_READY messages seen, as (wParam, lParam).
    std::vector<std::pair<uintptr_t, intptr_t>> DataReady() const {
        // Messages are kept in arrival order. Comparing the whole vector also checks the count, so
        // an extra or repeated WM_DATA_READY fails a test.
        std::vector<std::pair<uintptr_t, intptr_t>> seen;
        for (const SeenMessage& message : mainWindow.Seen(WM_DATA_READY)) {
            seen.emplace_back(message.wParam, message.lParam);
        }
        return seen;
    }
};

// One row of the starter table. autoupdate and forceUpdate are set in the options before the
// start, stored and service are the list's two counters, result is the starter's return value,
// forceAfter is the forceUpdate expected afterwards, and dataId is the expected lParam.
struct StarterCase {
    const char* name;
    std::function<int32_t()> start;
    // Sets the stored (first) and the service's counter of the list.
    std::function<void(CounterValues&, int32_t)> counter;
    int32_t autoupdate;
    int32_t forceUpdate;
    int32_t stored;
    int32_t service;
    int32_t result;
    const char* request;  // the list request made, or nullptr
    int32_t forceAfter;
    uintptr_t dataReady;  // wParam of WM_DATA_READY when a worker ran
    intptr_t dataId;
};

TEST_F(UpdateDispatcher, StartersFetchOnlyWhatTheCountersSayAndHandleForceUpdateAsTheListRequires) {
    const auto news = [](CounterValues& values, int32_t value) { values.newsoneday = value; };
    const auto rubrics = [](CounterValues& values, int32_t value) { values.allrubrics = value; };
    const auto themes = [](CounterValues& values, int32_t value) { values.activethemes = value; };
    const auto issues = [](CounterValues& values, int32_t value) { values.allissues = value; };
    const auto gallery = [](CounterValues& values, int32_t value) { values.eventgallery = value; };
    // 0 stands for a missing map entry.
    const auto rubricMap = [](CounterValues& values, int32_t value) { if (value) values.rubrics[3] = value; };
    const auto themeMap = [](CounterValues& values, int32_t value) { if (value) values.themes[4] = value; };
    const auto issueMap = [](CounterValues& values, int32_t value) { if (value) values.issues[5] = value; };
    const auto photoMap = [](CounterValues& values, int32_t value) { if (value) values.galleries[7] = value; };
    // Each starter is wrapped with its arguments fixed, so every row calls it the same way. The
    // catalogue starters are given true, the shown (asynchronous) case.
    const auto newsStart = [] { return StartNewsUpdate(); };
    const auto rubricList = [] { return StartRubricListUpdate(true); };
    const auto themeList = [] { return StartThemeListUpdate(true); };
    const auto issueList = [] { return StartIssueListUpdate(true, true); };
    const auto galleryList = [] { return StartEventGalleryUpdate(true); };
    const auto rubricDocs = [] { return StartRubricDocsUpdate(3); };
    const auto themeDocs = [] { return StartThemeDocsUpdate(4); };
    const auto issueDocs = [] { return StartIssueDocsUpdate(5); };
    const auto photos = [] { return StartPhotoGalleryUpdate(SEC_PHOTO, 7); };

    // Worked rows: "news, differs" has autoupdate 1 and counters 1 and 2, so the starter returns
    // -1, asks GetNewsAllShort/1 and posts wParam 0x00001. "news, forced but equal" has equal
    // counters 2 and 2, so nothing is asked and forceUpdate ends at 0. "rubric list, forced but
    // equal" leaves forceUpdate at 1, while the issue list clears it. Photos are fetched when the
    // counters differ even without autoupdate.
    const StarterCase cases[] = {
        {"news, no autoupdate", newsStart, news, 0, 0, 1, 2, 0, nullptr, 0, 0, 0},
        {"news, equal", newsStart, news, 1, 0, 1, 1, 0, nullptr, 0, 0, 0},
        {"news, differs", newsStart, news, 1, 0, 1, 2, -1, "GetNewsAllShort/1", 0, 0x00001, 0},
        {"news, forced", newsStart, news, 0, 1, 1, 2, -1, "GetNewsAllShort/1", 0, 0x00001, 0},
        {"news, forced but equal", newsStart, news, 0, 1, 2, 2, 0, nullptr, 0, 0, 0},
        {"rubric list, forced but equal", rubricList, rubrics, 0, 1, 2, 2, 0, nullptr, 1, 0, 0},
        {"rubric list, forced", rubricList, rubrics, 0, 1, 1, 2, -1, "GetRubrics", 1, 0x10000, 0},
        {"rubric list, no autoupdate", rubricList, rubrics, 0, 0, 1, 2, 0, nullptr, 0, 0, 0},
        {"theme list, forced", themeList, themes, 0, 1, 1, 2, -1, "GetActiveTemes", 1, 0x30000, 0},
        {"theme list, forced but equal", themeList, themes, 0, 1, 2, 2, 0, nullptr, 1, 0, 0},
        {"issue list, forced", issueList, issues, 0, 1, 1, 2, -1, "GetCurrentIssues", 0, 0x20000, 0},
        {"issue list, equal", issueList, issues, 1, 1, 2, 2, 0, nullptr, 0, 0, 0},
        {"event gallery, differs", galleryList, gallery, 1, 0, 1, 2, -1, "GetEventGallery", 0, 0x40001, 0},
        {"event gallery, no autoupdate", galleryList, gallery, 0, 0, 1, 2, 0, nullptr, 0, 0, 0},
        {"rubric docs, equal", rubricDocs, rubricMap, 1, 1, 5, 5, 0, nullptr, 0, 0, 0},
        {"rubric docs, service lacks it", rubricDocs, rubricMap, 1, 0, 5, 0, -1, "GetDocsByRubric/3", 0, 0x10001, 3},
        {"rubric docs, no autoupdate", rubricDocs, rubricMap, 0, 0, 5, 6, 0, nullptr, 0, 0, 0},
        {"theme docs, never stored", themeDocs, themeMap, 1, 0, 0, 40, -1, "GetDocsForTheme/4", 0, 0x30001, 4},
        {"issue docs, differs", issueDocs, issueMap, 1, 1, 5, 6, -1, "GetDocsByIssue/5", 0, 0x20001, 5},
        {"photos, differ without autoupdate", photos, photoMap, 0, 0, 2, 3, -1, "GetPhotoGallery/7", 0, 0x40003, 7},
        {"photos, equal", photos, photoMap, 0, 1, 2, 2, 0, nullptr, 0, 0, 0},
    };
    for (const StarterCase& test : cases) {
        SCOPED_TRACE(test.name);
        CounterValues stored;
        CounterValues current;
        // Both counter sets are built from fresh CounterValues holding only this row's list, so no
        // value from an earlier row is carried into this comparison.
        test.counter(stored, test.stored);
        test.counter(current, test.service);
        SetCounters(Stored(), stored);
        SetCounters(Service(), current);
        // The counters reply mirrors the service's values, so a worker that asks for counters
        // again sees the same numbers the starter compared.
        Reply("GetCurrentHashes", CountersReply(current));
        GetOptions().autoupdate = test.autoupdate;
        GetOptions().forceUpdate = test.forceUpdate;
        // Earlier rows' requests and messages are dropped, so this row's expectations see only its
        // own start.
        ClearRequests();
        mainWindow.Clear();

        EXPECT_EQ(test.start(), test.result);
        // Waiting first means the request list and forceUpdate are read only after any worker this
        // row started has ended.
        ASSERT_TRUE(WaitForWorkersToEnd());
        EXPECT_EQ(GetOptions().forceUpdate, test.forceAfter);
        if (test.request != nullptr) {
            EXPECT_TRUE(Contains(Requests(), test.request));
            // A worker posts its message after its request, so the message is awaited rather than
            // assumed present.
            ASSERT_TRUE(WaitForMain(WM_DATA_READY));
            EXPECT_EQ(DataReady(), (std::vector<std::pair<uintptr_t, intptr_t>>{{test.dataReady, test.dataId}}));
        } else {
            EXPECT_TRUE(Requests().empty());
            EXPECT_TRUE(mainWindow.Seen(WM_DATA_READY).empty());
        }
    }
}

// Before the service's counters came (a first start without the service),
// the stored and the service's list counters are both 0: a catalogue is
// not known to be unchanged, so its show asks the service instead of
// reading an empty store; the first load's run on the caller's thread does
// not wait for the service again. Once they came, equal counters ask
// nothing.
TEST_F(UpdateDispatcher, UntilTheServicesCountersCameEachCatalogueIsAskedForAtItsShow) {
    const struct {
        const char* name;
        std::function<int32_t(bool async)> start;
        const char* request;
        uintptr_t dataReady;
    } lists[] = {
        {"rubric list", [](bool async) { return StartRubricListUpdate(async); }, "GetRubrics", 0x10000},
        {"theme list", [](bool async) { return StartThemeListUpdate(async); }, "GetActiveTemes", 0x30000},
        {"issue list", [](bool async) { return StartIssueListUpdate(async, true); }, "GetCurrentIssues", 0x20000},
        {"event gallery", [](bool async) { return StartEventGalleryUpdate(async); }, "GetEventGallery", 0x40001},
    };
    for (const auto& list : lists) {
        // Every list is tried with the counters known and unknown, and with the shown (async) and
        // first-load runs, four rows in all.
        for (const bool known : {false, true}) {
            for (const bool async : {true, false}) {
                SCOPED_TRACE(std::string(list.name) + (known ? ", counters came" : ", no counters yet") +
                             (async ? ", shown" : ", first load"));
                g_ServiceCountersKnown = known;
                ClearRequests();
                mainWindow.Clear();
                // Worked: known false and async true gives kUpdateStarted and a request. Known
                // false with async false gives kUpdateReady and no request. With known true,
                // counters of 0 and 0 compare equal and nothing is asked.
                const bool asks = !known && async;
                EXPECT_EQ(list.start(async), asks ? kUpdateStarted : kUpdateReady);
                ASSERT_TRUE(WaitForWorkersToEnd());
                if (asks) {
                    EXPECT_TRUE(Contains(Requests(), list.request));
                    ASSERT_TRUE(WaitForMain(WM_DATA_READY));
                    EXPECT_EQ(DataReady(), (std::vector<std::pair<uintptr_t, intptr_t>>{{list.dataReady, 0}}));
                } else {
                    EXPECT_TRUE(Requests().empty());
                }
                // Each row compares 0 with 0, whatever a fetch stored.
                SetCounters(Stored(), {});
            }
        }
    }
}

TEST_F(UpdateDispatcher, AForcedIssueListWithNothingNewSaysItselfThatItsDataAreThereUnlessQuiet) {
    // Two issues are stored first, so the rebuilt list can be checked at size 2 without any fetch.
    ASSERT_EQ(GetDbManager()->UpdateIssueList(ReplyOf(L"GetCurrentIssues", Wide(IssueListReply({5, 6})))), 1);
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        mainWindow.Clear();
        // forceUpdate is set again on each pass because the starter clears it on both passes.
        GetOptions().forceUpdate = 1;

        // The counters are equal, so even a forced start returns 0 and makes no request.
        EXPECT_EQ(StartIssueListUpdate(true, quiet), 0);
        // The result is not checked because the quiet pass times out by design. The short 300 ms
        // limit keeps that wait brief, while the loud pass gets 15 s for its message.
        WaitForMain(WM_DATA_READY, 1, quiet ? 300 : 15000);

        using Messages = std::vector<std::pair<uintptr_t, intptr_t>>;
        const Messages expected = quiet ? Messages() : Messages{{0x20000, 0}};
        EXPECT_EQ(DataReady(), expected);
        EXPECT_EQ(g_IssueList.Size(), 2u);
        EXPECT_EQ(GetOptions().forceUpdate, 0);
    }
    EXPECT_TRUE(Requests().empty());
}

TEST_F(UpdateDispatcher, AWorkerStoresTheServicesCounterAndRebuildsItsList) {
    // The rubric list is stored so the rubric id 3 is known before its documents are fetched.
    ASSERT_EQ(GetDbManager()->UpdateRubricList(ReplyOf(L"GetRubrics", Wide(RubricListReply({3})))), 1);
    SetCounters(Service(), [] { CounterValues values; values.rubrics[3] = 8; return values; }());

    // No counter is stored for rubric 3 and the service has 8, so the starter launches a worker.
    ASSERT_EQ(StartRubricDocsUpdate(3), -1);
    ASSERT_TRUE(WaitForMain(WM_DATA_READY));

    EXPECT_EQ(Stored().Counter(HashMap::Rubrics, 3), 8);
    EXPECT_EQ(g_RubricDocs.Size(), 2u);
    // The rubric-documents worker reports progress 30, 70 and 100. It skips the counters step that
    // the news worker reports at 10.
    EXPECT_EQ(Progress(), (std::vector<int32_t>{30, 70, 100}));
    // Nothing new now: the next visit reads the database.
    ClearRequests();
    // After the worker stored 8, the stored and service counters are equal, so the starter reads
    // the database and returns 0.
    EXPECT_EQ(StartRubricDocsUpdate(3), 0);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(UpdateDispatcher, ARefusedReplyLeavesTheStoredCounterSoTheNextVisitFetchesAgain) {
    SetCounters(Service(), [] { CounterValues values; values.rubrics[3] = 8; return values; }());
    // The refused reply is scripted only for this test and replaces the fixture's document list.
    Reply("GetDocsByRubric/3", ErrorReply(5));

    ASSERT_EQ(StartRubricDocsUpdate(3), -1);
    ASSERT_TRUE(WaitForMain(WM_DATA_READY));
    ASSERT_TRUE(WaitForWorkersToEnd());
    // The counter is stored only after a successful reply, so the refused one leaves rubric 3
    // without a counter.
    EXPECT_FALSE(Stored().HasCounter(HashMap::Rubrics, 3));

    EXPECT_EQ(StartRubricDocsUpdate(3), -1);
    // Messages were not cleared, so the second start is confirmed by a second WM_DATA_READY,
    // counted as 2.
    ASSERT_TRUE(WaitForMain(WM_DATA_READY, 2));
}

// A change-counter reply may renew the service's counters while a worker's
// request runs: the worker stores the counter it compared before the
// request, never one for data it did not fetch.
// Without the dispatcher's scripted replies, so the service's answers can
// act during the request.
class WorkerCounters : public UpdateTest {};

// Each case calls the worker procedure directly on the test thread, passing the list id as the
// thread parameter. When it returns, its stores are complete.
TEST_F(WorkerCounters, AWorkerStoresTheServiceCounterItComparedBeforeItsRequest) {
    const struct {
        const char* name;
        LPTHREAD_START_ROUTINE worker;
        intptr_t id;
        std::string request;
        std::string reply;
        std::function<void(Hashes&, int32_t)> set;  // the counter of the case
        std::function<int32_t(Hashes&)> get;
    } cases[] = {
        {"news", NewsUpdateThread, 0, "GetNewsAllShort/1", DocumentListReply({1}),
         [](Hashes& h, int32_t v) { h.newsoneday = v; }, [](Hashes& h) { return h.newsoneday.load(); }},
        {"rubric list", RubricListUpdateThread, 0, "GetRubrics", RubricListReply({3}),
         [](Hashes& h, int32_t v) { h.allrubrics = v; }, [](Hashes& h) { return h.allrubrics.load(); }},
        {"rubric documents", RubricDocsUpdateThread, 3, "GetDocsByRubric/3", DocumentListReply({2}),
         [](Hashes& h, int32_t v) { h.SetCounter(HashMap::Rubrics, 3, v); },
         [](Hashes& h) { return h.Counter(HashMap::Rubrics, 3); }},
        {"issue list", IssueListUpdateThread, 0, "GetCurrentIssues", IssueListReply({5}),
         [](Hashes& h, int32_t v) { h.allissues = v; }, [](Hashes& h) { return h.allissues.load(); }},
        {"issue documents", IssueDocsUpdateThread, 5, "GetDocsByIssue/5", DocumentListReply({6}),
         [](Hashes& h, int32_t v) { h.SetCounter(HashMap::Issues, 5, v); },
         [](Hashes& h) { return h.Counter(HashMap::Issues, 5); }},
        {"theme list", ThemeListUpdateThread, 0, "GetActiveTemes", ThemeListReply({{4, 40}}),
         [](Hashes& h, int32_t v) { h.activethemes = v; }, [](Hashes& h) { return h.activethemes.load(); }},
        {"event galleries", EventGalleryUpdateThread, 0, "GetEventGallery", GalleryListReply({9}),
         [](Hashes& h, int32_t v) { h.eventgallery = v; }, [](Hashes& h) { return h.eventgallery.load(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The service holds 30 when the worker compares. The handler below raises it to 31 while
        // the request is being answered, and the stored value must stay 30.
        c.set(Service(), 30);
        // The news worker asks for the counters first.
        CounterValues counters;
        counters.newsoneday = 30;
        Reply("GetCurrentHashes", CountersReply(counters));
        const std::string target = "/services/WinMobile.svc/" + c.request;
        // The handler answers only the case's own request path and gives 404 to any other, then
        // renews the service's counter before replying.
        service.SetHandler([&](const RecordedRequest& request) {
            if (request.target != target) return ScriptedReply::Status(404);
            c.set(Service(), 31);  // renewed meanwhile
            return ScriptedReply::Ok(c.reply);
        });
        c.worker(reinterpret_cast<LPVOID>(c.id));
        EXPECT_EQ(c.get(Stored()), 30);
        // Both counter sets are reset so the next case starts from zero in the store and at the
        // service.
        SetCounters(Stored(), CounterValues());
        SetCounters(Service(), CounterValues());
    }
}

TEST_F(UpdateDispatcher, ANewsWorkerOfflineWithEqualCountersOnlyRebuildsTheListAndSaysSo) {
    // Three news items are stored first, so an offline worker has a list to rebuild with no fetch.
    ASSERT_EQ(GetDbManager()->UpdateNews(ReplyOf(L"GetNewsAllShort", Wide(DocumentListReply({1, 2, 3}))), nullptr), 1);
    SetOffline(true);
    // Setting the last counters tick 200 s back makes the starter launch the worker instead of
    // treating the counters as fresh.
    g_LastHashesTick = GetTickCount() - 200000;  // stale: the starter starts the worker

    ASSERT_EQ(StartNewsUpdate(), -1);
    ASSERT_TRUE(WaitForMain(WM_DATA_READY));
    ASSERT_TRUE(WaitForWorkersToEnd());

    // Offline with equal counters, the worker asks nothing and reports no progress, yet it still
    // posts the news message and rebuilds three items.
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(Progress().empty());
    EXPECT_EQ(DataReady(), (std::vector<std::pair<uintptr_t, intptr_t>>{{0x00001, 0}}));
    EXPECT_EQ(g_NewsItems.Size(), 3u);
}

TEST_F(UpdateDispatcher, ANewsPeriodOtherThanOneOrThreeDaysIsFetchedAndStoredAsSevenDays) {
    // A period of 2 is neither 1 nor 3, so the worker requests the seven-day list, stores the
    // seven-day counter 77 and rewrites newstimeout to 7.
    GetOptions().newstimeout = 2;
    CounterValues current;
    current.newssevenday = 77;
    Reply("GetCurrentHashes", CountersReply(current));
    Reply("GetNewsAllShort/7", DocumentListReply({1, 2}));

    NewsUpdateThread(nullptr);

    EXPECT_EQ(Requests(), (std::vector<std::string>{"GetCurrentHashes", "GetNewsAllShort/7"}));
    EXPECT_EQ(GetOptions().newstimeout, 7);
    EXPECT_EQ(Stored().newssevenday, 77);
    EXPECT_EQ(g_NewsItems.Size(), 2u);
    ASSERT_TRUE(WaitForMain(WM_DATA_READY));
    // The extra 10 at the start is the counters request that precedes the news list.
    EXPECT_EQ(Progress(), (std::vector<int32_t>{10, 30, 70, 100}));
}

TEST_F(UpdateDispatcher, APhotoGalleryWorkerEndsItsProgressAtFiftyAndStoresTheRepliesCounterTwice) {
    // The service's 300 differs from nothing stored, so a worker is started. The reply itself
    // carries 321.
    SetCounters(Service(), [] { CounterValues values; values.galleries[7] = 300; return values; }());

    ASSERT_EQ(StartPhotoGalleryUpdate(SEC_PHOTO, 7), -1);
    ASSERT_TRUE(WaitForMain(WM_DATA_READY));

    // Unlike the other workers shown, this one's progress stops at 50 rather than 100.
    EXPECT_EQ(Progress(), (std::vector<int32_t>{25, 35, 50}));
    EXPECT_EQ(Stored().Counter(HashMap::PhotoGalleries, 7), 321);
    // The reply's counter 321 replaces the compared 300 in both the store and the service's set.
    EXPECT_EQ(Service().Counter(HashMap::PhotoGalleries, 7), 321);
    EXPECT_EQ(g_GalleryPhotos.Size(), 3u);
    EXPECT_EQ(DataReady(), (std::vector<std::pair<uintptr_t, intptr_t>>{{0x40003, 7}}));
}

// A gallery or an article may be asked for by any section's page, and the
// reader may move to another section before it comes: its data message
// names the section that asked, not whichever is shown when it ends.
TEST_F(UpdateDispatcher, AGalleryOrArticleWorkerAnswersTheSectionThatAsked) {
    // Rubric 3's documents 30 and 31 are stored so OpenDocument can find the articles the document
    // cases open.
    ASSERT_EQ(GetDbManager()->UpdateRubric(ReplyOf(L"GetDocsByRubric", Wide(DocumentListReply({30, 31}))), 3, nullptr), 1);
    SetCounters(Service(), [] { CounterValues values; values.galleries[7] = 300; return values; }());
    const struct {
        int32_t section;
        int32_t level;
        int32_t id;
    } cases[] = {
        {SEC_RUBRICS, PS_DOCUMENT, 30},
        {SEC_SEARCH, PS_DOCUMENT, 31},
        {SEC_NEWS, PS_PHOTO, 7},
        {SEC_ARCHIVE, PS_PHOTO, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << "/" << c.level);
        // Stored counters are reset on each case so gallery 7 differs again (nothing stored
        // against 300) and is fetched each time.
        SetCounters(Stored(), CounterValues());
        mainWindow.Clear();
        // A photo level goes through the gallery starter and a document level through
        // OpenDocument. Both must launch a worker and return -1.
        ASSERT_EQ(c.level == PS_PHOTO ? StartPhotoGalleryUpdate(c.section, c.id) : OpenDocument(c.section, c.id), -1);
        ASSERT_TRUE(WaitForMain(WM_DATA_READY));
        // DataReadyParam builds the expected wParam from the asking section and level, and lParam
        // carries the opened id.
        EXPECT_EQ(DataReady(), (std::vector<std::pair<uintptr_t, intptr_t>>{{DataReadyParam(c.section, c.level), c.id}}));
    }
}

TEST_F(UpdateDispatcher, AThemeListWorkerGivesTheServiceTheThemesTimestampsAsCountersEvenOffline) {
    // Themes 4 and 6 are stored with timestamps 40 and 60, the values the worker must give the
    // service's per-theme counters.
    ASSERT_EQ(GetDbManager()->UpdateThemeList(ReplyOf(L"GetActiveTemes", Wide(ThemeListReply({{4, 40}, {6, 60}})))), 1);
    SetOffline(true);

    // Called directly and offline, the worker makes no request and rebuilds the two-theme list.
    ThemeListUpdateThread(nullptr);

    EXPECT_EQ(Service().Counter(HashMap::Themes, 4), 40);
    EXPECT_EQ(Service().Counter(HashMap::Themes, 6), 60);
    EXPECT_EQ(g_ThemeList.Size(), 2u);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(UpdateDispatcher, ASearchWhoseReplyCarriesAnErrorIsReportedAndEndsWithNoResults) {
    g_SearchPath = L"?words=x";
    Reply("SearchDocs?words=x", ErrorReply(3));
    // One result is put in the list first, so an empty list afterwards shows that the error path
    // cleared it.
    g_SearchResults.Replace(std::vector<ListItem>(1));

    ASSERT_EQ(StartSearch(), -1);
    ASSERT_TRUE(WaitForMain(WM_DATA_READY));
    ASSERT_TRUE(WaitForWorkersToEnd());

    EXPECT_EQ(g_SearchResults.Size(), 0u);
    // The search message is posted even though the reply carried an error.
    EXPECT_EQ(DataReady(), (std::vector<std::pair<uintptr_t, intptr_t>>{{0x60001, 0}}));
    const std::vector<RecordedRequest> reports = service.RequestsTo("/services/WinMobile.svc/SendErrors");
    ASSERT_EQ(reports.size(), 1u);
    // Exactly one error report is sent, and its first form field contains the service's error code
    // 3.
    EXPECT_NE(DecodeForm(reports[0].body).at(0).second.find("Server error: 3"), std::string::npos);
}

TEST_F(UpdateDispatcher, ASearchFillsTheResultsFromItsOwnCopyOfTheQuery) {
    g_SearchPath = L"?words=y";
    Reply("SearchDocs?words=y", DocumentListReply({21, 22}));

    ASSERT_EQ(StartSearch(), -1);
    // The request made was still for y, so the starter took its own copy of the query before
    // returning.
    g_SearchPath = L"?words=changed";  // the panel may go on editing
    ASSERT_TRUE(WaitForMain(WM_DATA_READY));

    EXPECT_EQ(g_SearchResults.Size(), 2u);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"SearchDocs?words=y"}));
}

TEST_F(UpdateDispatcher, AnImporterExceptionStillEndsWithTheDataMessageAndLeavesTheList) {
    // The trigger aborts every insert into ThemeList, so the importer fails part-way through the
    // worker.
    db.Execute("CREATE TRIGGER fail BEFORE INSERT ON ThemeList BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    // The service's 2 differs from the stored 0, so the starter launches a worker.
    Service().activethemes = 2;
    std::vector<ThemeRecord> shown(1);
    shown[0].id = 99;
    // A row with id 99 is shown first. It must survive the failed import unchanged.
    g_ThemeList.Replace(std::move(shown));

    ASSERT_EQ(StartThemeListUpdate(true), -1);
    ASSERT_TRUE(WaitForMain(WM_DATA_READY));

    EXPECT_EQ(DataReady(), (std::vector<std::pair<uintptr_t, intptr_t>>{{0x30000, 0}}));
    // A failed import stores no counter, so the next start fetches again.
    EXPECT_EQ(Stored().activethemes, 0);
    EXPECT_EQ(g_ThemeList.Read([](const std::vector<ThemeRecord>& themes) { return themes.at(0).id; }), 99);
}

TEST_F(UpdateDispatcher, WithoutAWorkerThreadEveryStarterAnswersFromTheDatabase) {
    ASSERT_EQ(GetDbManager()->UpdateRubricList(ReplyOf(L"GetRubrics", Wide(RubricListReply({3})))), 1);
    ASSERT_EQ(GetDbManager()->UpdateRubric(ReplyOf(L"GetDocsByRubric", Wide(DocumentListReply({30, 31}))), 3, nullptr), 1);
    SetCounters(Service(), [] { CounterValues values; values.rubrics[3] = 8; return values; }());
    // The shared lists hold other contents before the starters run, so the later sizes prove each
    // was rebuilt from the database.
    std::vector<ListItem> otherList(5);
    g_RubricDocs.Replace(std::move(otherList));
    g_SearchResults.Replace(std::vector<ListItem>(2));
    // With the workers stopped, each starter below reads the database and returns 0, even though
    // rubric 3's counters differ.
    StopWorkers();

    EXPECT_EQ(StartRubricDocsUpdate(3), 0);
    EXPECT_EQ(g_RubricDocs.Size(), 2u);
    EXPECT_EQ(StartSearch(), 0);
    // The search starter without a worker empties the results instead of fetching.
    EXPECT_EQ(g_SearchResults.Size(), 0u);
    EXPECT_EQ(OpenDocument(SEC_RUBRICS, 30), 0);
    EXPECT_EQ(g_CurrentArticle.Get().id, 30);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(UpdateDispatcher, StopWorkersWaitsForTheRunningWorkersAndRefusesNewOnes) {
    Service().allrubrics = 2;
    ScriptedReply slow = ScriptedReply::Ok(RubricListReply({3}));
    // The 500 ms delay keeps the request in flight long enough for StopWorkers to meet a running
    // worker.
    slow.delayBeforeReplyMs = 500;
    Reply("GetRubrics", slow);

    ASSERT_EQ(StartRubricListUpdate(true), -1);
    // Waits until the service has actually received the request, so StopWorkers acts on a worker
    // that is mid-request.
    ASSERT_TRUE(service.WaitForRequests(1, 60000));
    StopWorkers();

    EXPECT_EQ(RunningWorkerCount(), 0u);
    EXPECT_TRUE(WorkersStopping());
    // The cancelled request stored nothing; the worker still said it ended.
    EXPECT_EQ(Stored().allrubrics, 0);
    ASSERT_TRUE(WaitForMain(WM_DATA_READY));
    // After StopWorkers no new worker is started, so the starter returns 0.
    EXPECT_EQ(StartRubricListUpdate(true), 0);
}

// A worker's thread, after its procedure returned, says that it is ending
// and is held there until the test lets it go: a fiber-local value's
// callback runs as the thread ends, as thread-local data are let go of.
struct HeldAtThreadExit {
    // Manual-reset events (created below): ending is set by the callback, and release is set by
    // the test to let the thread finish.
    static HANDLE ending;
    static HANDLE release;
    // FLS_OUT_OF_INDEXES marks the slot as not yet allocated.
    static DWORD slot;
    // Only a thread that stored a non-null value in the slot is held. A null value returns at
    // once.
    static void WINAPI Hold(void* value) {
        if (value == nullptr) return;
        SetEvent(ending);
        WaitForSingleObject(release, INFINITE);
    }
};
HANDLE HeldAtThreadExit::ending = nullptr;
HANDLE HeldAtThreadExit::release = nullptr;
DWORD HeldAtThreadExit::slot = FLS_OUT_OF_INDEXES;

// Stores a non-null value and returns at once, so the thread's end runs Hold and blocks there
// until release is set.
DWORD WINAPI HoldAtThreadExit(LPVOID) {
    FlsSetValue(HeldAtThreadExit::slot, &HeldAtThreadExit::slot);
    return 0;
}

// A worker runs until its thread has ended whole: a process that exits
// while a worker's thread still lets go of its thread-local data waits for
// it for good.
TEST_F(UpdateDispatcher, AWorkerCountsAsRunningUntilItsThreadHasEndedWhole) {
    // The events are manual-reset, so once set they stay signalled for every later wait.
    HeldAtThreadExit::ending = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HeldAtThreadExit::release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HeldAtThreadExit::slot = FlsAlloc(&HeldAtThreadExit::Hold);
    ASSERT_NE(HeldAtThreadExit::slot, FLS_OUT_OF_INDEXES);
    ASSERT_TRUE(StartBackgroundWorker(&HoldAtThreadExit, nullptr, 251));
    // Its procedure has returned; its thread's end is held.
    ASSERT_EQ(WaitForSingleObject(HeldAtThreadExit::ending, 60000), WAIT_OBJECT_0);
    // The procedure has returned but its thread is still ending, and the worker is still counted
    // as running.
    EXPECT_EQ(RunningWorkerCount(), 1u);
    SetEvent(HeldAtThreadExit::release);
    EXPECT_TRUE(WaitForWorkersToEnd());
    // The slot is freed only after the held thread has ended.
    FlsFree(HeldAtThreadExit::slot);
    CloseHandle(HeldAtThreadExit::ending);
    CloseHandle(HeldAtThreadExit::release);
}

TEST_F(UpdateDispatcher, RequestUpdateRoutesEachPageStateToItsStarter) {
    struct Route {
        int32_t section;
        int32_t level;
        int32_t id;
        const char* request;
    };
    CounterValues current;
    // Every list and per-id counter is set to 9 at the service, so with the store reset to zero
    // each route finds its counters differing.
    current.allrubrics = current.allissues = current.activethemes = current.eventgallery = current.newsoneday = 9;
    current.rubrics[3] = current.issues[5] = current.themes[4] = current.galleries[7] = 9;
    SetCounters(Service(), current);
    // The news worker asks for the counters again.
    Reply("GetCurrentHashes", CountersReply(current));
    const Route routes[] = {
        {SEC_NEWS, PS_LIST, 0, "GetNewsAllShort/1"},   {SEC_RUBRICS, PS_LIST, 3, "GetDocsByRubric/3"},
        {SEC_ISSUES, PS_LIST, 5, "GetDocsByIssue/5"},  {SEC_THEMES, PS_LIST, 4, "GetDocsForTheme/4"},
        {SEC_PHOTO, PS_LIST, 0, "GetEventGallery"},    {SEC_RUBRICS, PS_CATALOGUE, 0, "GetRubrics"},
        {SEC_ISSUES, PS_CATALOGUE, 0, "GetCurrentIssues"}, {SEC_THEMES, PS_CATALOGUE, 0, "GetActiveTemes"},
        {SEC_NEWS, PS_PHOTO, 7, "GetPhotoGallery/7"},  {SEC_PHOTO, PS_CATALOGUE, 1, nullptr},
        {SEC_NEWS, PS_CATALOGUE, 1, nullptr},          {SEC_SEARCH, PS_CATALOGUE, 1, nullptr},
    };
    // Routes with no request, such as SEC_PHOTO, SEC_NEWS and SEC_SEARCH catalogues, must return 0
    // and ask nothing. Every other route must launch a worker and make its list's request.
    for (const Route& route : routes) {
        SCOPED_TRACE(std::to_string(route.section) + "/" + std::to_string(route.level));
        // Each route starts from the service's counters differing.
        SetCounters(Stored(), CounterValues());
        ClearRequests();
        const int32_t result = RequestUpdate(route.section, route.level, route.id);
        ASSERT_TRUE(WaitForWorkersToEnd());
        if (route.request == nullptr) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(Requests().empty());
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(Contains(Requests(), route.request));
        }
    }
}

TEST_F(UpdateDispatcher, TheArchiveListIsReadAgainOnlyAfterTheArchiveChanged) {
    // Worked: with the flag at 1 the reload reads and clears it. With it at 0 the injected three
    // items stay, so no read happened. Setting it to 1 again replaces them with the archive's
    // empty list.
    Stored().archivedDocsDirty = 1;
    EXPECT_EQ(ReloadArchiveList(1), 0);
    EXPECT_EQ(Stored().archivedDocsDirty, 0);
    g_ArchivedDocs.Replace(std::vector<ListItem>(3));

    EXPECT_EQ(ReloadArchiveList(1), 0);
    EXPECT_EQ(g_ArchivedDocs.Size(), 3u);
    Stored().archivedDocsDirty = 1;
    EXPECT_EQ(ReloadArchiveList(1), 0);
    EXPECT_EQ(g_ArchivedDocs.Size(), 0u);
}

// A read that failed leaves the flag set, so the next visit reads again.
TEST_F(UpdateDispatcher, AFailedArchiveReadIsTriedAgain) {
    // Renaming the archive's Docs table makes the read fail while ReloadArchiveList still returns
    // 0. Only the flag shows the failure.
    SqliteDb archive;
    archive.Open(folder.File(L"archive.db"));
    archive.Execute("ALTER TABLE Docs RENAME TO DocsAside;");
    Stored().archivedDocsDirty = 1;
    EXPECT_EQ(ReloadArchiveList(1), 0);
    EXPECT_EQ(Stored().archivedDocsDirty, 1);

    // The table is restored, so the retry succeeds and clears the flag.
    archive.Execute("ALTER TABLE DocsAside RENAME TO Docs;");
    EXPECT_EQ(ReloadArchiveList(1), 0);
    EXPECT_EQ(Stored().archivedDocsDirty, 0);
}

TEST_F(UpdateDispatcher, TheRubricListCarriesItsCachedPicturesAndTheLookUpsFindTheFirstRecord) {
    // The picture is cached under the key of its full address before the list is stored, so the
    // reload finds it without a download.
    const std::string address = "http://" + Narrow(Host()) + "/pictures/r.png";
    ASSERT_TRUE(WritePicture(PictureCachePath(PictureKey(Wide(address))), SolidPixels(12, 8, 0xFF3366CC),
                             PictureFormat::Png));
    // Both rubrics 3 and 8 carry the same picture address.
    ASSERT_EQ(GetDbManager()->UpdateRubricList(ReplyOf(L"GetRubrics", Wide(RubricListReply({3, 8}, address)))), 1);

    ReloadRubricList();

    SIZE size = {};
    // Rubric 8 resolves to the cached 12 by 8 bitmap. Rubric 9 is absent, so both look-ups report
    // not found.
    EXPECT_TRUE(FindRubricImage(8, [&](HBITMAP image) { size = BitmapSize(image); }));
    EXPECT_EQ(size.cx, 12);
    EXPECT_EQ(size.cy, 8);
    EXPECT_FALSE(FindRubricImage(9, [](HBITMAP) {}));
    EXPECT_EQ(FindRubricName(3), std::optional<std::wstring>(L"Рубрика 3"));
    EXPECT_EQ(FindRubricName(9), std::nullopt);
}

// The page of a list after its reload, which starts from a list whose page
// is 777.
template <typename Record, typename Reload>
int32_t PageAfter(SharedRecordList<Record>& list, Reload reload) {
    // The list starts empty at page 777, so a reload that gives no page leaves 777 and the result
    // shows which case applied.
    list.Replace(std::vector<Record>(), 777);
    reload();
    return list.ReadWithPage([](const std::vector<Record>&, int32_t page) { return page; });
}

// Each reload keeps the page its reader gave with the rows of its own list
// (none given: the list's page stays), and leaves the page shown alone.
TEST_F(UpdateDispatcher, EachReloadKeepsThePageOfWhatItReadWithItsList) {
    ASSERT_EQ(GetDbManager()->UpdateNews(ReplyOf(L"GetNewsAllShort", Wide(DocumentListReply({1, 2}))), nullptr), 1);
    ASSERT_EQ(GetDbManager()->UpdateRubricList(ReplyOf(L"GetRubrics", Wide(RubricListReply({3, 8})))), 1);
    ASSERT_EQ(GetDbManager()->UpdateRubric(ReplyOf(L"GetDocsByRubric", Wide(DocumentListReply({10, 11}))), 3, nullptr), 1);
    // Each list gets its own distinct page, 21 to 25, so a reload that took another list's page
    // would be caught.
    db.Execute("UPDATE StatPages SET News=21, Rubrics=22, Themes=23, Issues=24, Gall=25 WHERE ID=1;");
    // Rubric 3's own page 31 must win over the rubrics catalogue page 22 for its articles.
    db.Execute("UPDATE RubricList SET StatPage=31 WHERE ID=3;");
    const struct Case {
        const char* name;
        const char* change;  // made to the database before the reload and undone after it
        const char* undo;
        std::function<int32_t()> reload;
        int32_t page;
    } cases[] = {
        {"news", nullptr, nullptr, [] { return PageAfter(g_NewsItems, ReloadNewsList); }, 21},
        {"news page NULL", "UPDATE StatPages SET News=NULL;", "UPDATE StatPages SET News=21;",
         [] { return PageAfter(g_NewsItems, ReloadNewsList); }, 777},
        {"a rubric's articles", nullptr, nullptr, [] { return PageAfter(g_RubricDocs, [] { ReloadRubricDocs(3); }); },
         31},
        {"a rubric without articles", nullptr, nullptr,
         [] { return PageAfter(g_RubricDocs, [] { ReloadRubricDocs(8); }); }, -1},
        {"articles that cannot be read", "ALTER TABLE Content RENAME TO ContentAside;",
         "ALTER TABLE ContentAside RENAME TO Content;",
         [] { return PageAfter(g_RubricDocs, [] { ReloadRubricDocs(3); }); }, 777},
        {"rubric list", nullptr, nullptr, [] { return PageAfter(g_RubricList, ReloadRubricList); }, 22},
        {"theme list", nullptr, nullptr, [] { return PageAfter(g_ThemeList, ReloadThemeList); }, 23},
        {"issue list", nullptr, nullptr, [] { return PageAfter(g_IssueList, ReloadIssueList); }, 24},
        {"event galleries", nullptr, nullptr, [] { return PageAfter(g_GalleryList, ReloadEventGalleryList); }, 25},
        {"empty rubric list", "DELETE FROM RubricList;", nullptr,
         [] { return PageAfter(g_RubricList, ReloadRubricList); }, 777},
    };
    // The change and undo bracket only their own case. The empty rubric list has no undo and is
    // the last row for that reason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.change != nullptr) db.Execute(c.change);
        EXPECT_EQ(c.reload(), c.page);
        if (c.undo != nullptr) db.Execute(c.undo);
    }
}

}  // namespace
