// The update-all pass: what it fetches, the texts it shows, cancelling, and
// the end that always unlocks the input and hides the indicator.
#include "UpdateTestSupport.h"
#include "ServiceReplyName.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "service/AppEvents.h"
#include "service/Application.h"
#include "service/HttpClient.h"
#include "service/ServiceWindow.h"
#include "service/UpdateAll.h"
#include "service/VersionCheckHook.h"
#include "service/WorkerThreads.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

const char kDocumentsPrefix[] = "/services/WinMobile.svc/GetDocsByDocIdList/";

std::wstring Wide(const std::string& utf8) {
    return AnsiToWide(utf8, CP_UTF8);
}

std::vector<int32_t> IdsOf(const std::string& list) {
    std::vector<int32_t> ids;
    std::stringstream stream(list);
    std::string item;
    while (std::getline(stream, item, ';')) ids.push_back(std::stoi(item));
    return ids;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::vector<int32_t> Range(int32_t first, int32_t last) {
    std::vector<int32_t> ids;
    for (int32_t id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

class UpdateAll : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        LoadTexts({{"update_news", "news"},
                   {"update_rubriclist", "rubric list"},
                   {"update_rubrics", "rubrics %d%%"},
                   {"update_themelist", "theme list"},
                   {"update_theme", "themes %d%%"},
                   {"update_issuelist", "issue list"},
                   {"update_issue", "issues %d%%"},
                   {"update_documents", "documents %d%% (%d of %d)"}});
        // Full texts for whatever is asked.
        service.SetHandler([](const RecordedRequest& request) {
            const std::string target = request.target;
            if (target.compare(0, strlen(kDocumentsPrefix), kDocumentsPrefix) != 0) return ScriptedReply::Status(404);
            return ScriptedReply::Ok(FullArticlesReply(IdsOf(target.substr(strlen(kDocumentsPrefix)))));
        });
    }

    // The service's counters, also as its change-counter reply.
    void ServiceHas(const CounterValues& values) {
        SetCounters(Service(), values);
        Reply("GetCurrentHashes", CountersReply(values));
    }

    // Nothing stored yet, and the service's rubric list, rubric 3 and
    // issue list changed.
    void RubricsAndIssuesChanged() {
        SetCounters(Stored(), CounterValues());
        CounterValues current;
        current.allrubrics = 5;
        current.allissues = 7;
        current.rubrics[3] = 30;
        ServiceHas(current);
    }

    // Runs a pass to its end; its WM_UPDATE_ALL_DONE success.
    int RunPass() {
        EXPECT_TRUE(StartUpdateAll(indicator.Window()));
        EXPECT_TRUE(WaitForMain(WM_UPDATE_ALL_DONE));
        EXPECT_TRUE(WaitForWorkersToEnd());
        const auto done = mainWindow.Seen(WM_UPDATE_ALL_DONE);
        return done.empty() ? -1 : int(done[0].wParam);
    }

    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const SeenMessage& seen : indicator.Seen(WM_UPDATE_STATUS)) {
            if (seen.wParam == 1) texts.push_back(seen.text);
        }
        return texts;
    }

    // The end sequence: input unlocked, then the indicator hidden, then the
    // outcome, each once; nothing after.
    void ExpectEndSequence(int success) {
        const std::vector<SeenMessage> main = mainWindow.Seen();
        ASSERT_GE(main.size(), 3u);
        EXPECT_EQ(main.front().message, WM_LOCK_INPUT);
        EXPECT_EQ(main.front().wParam, 0u);
        const SeenMessage& unlock = main[main.size() - 2];
        EXPECT_EQ(unlock.message, WM_LOCK_INPUT);
        EXPECT_EQ(unlock.wParam, 1u);
        EXPECT_EQ(unlock.lParam, 1);
        EXPECT_EQ(main.back().message, WM_UPDATE_ALL_DONE);
        EXPECT_EQ(main.back().wParam, WPARAM(success));
        const std::vector<SeenMessage> shown = indicator.Seen(WM_UPDATE_STATUS);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().wParam, 0u);
        EXPECT_EQ(mainWindow.Count(WM_UPDATE_ALL_DONE), 1u);
    }

    std::vector<int32_t> DueArticles() {
        std::vector<int32_t> ids;
        GetDbManager()->GetArticlesToUpdate(ids);
        return ids;
    }

    // Every list of a pass: the news, one rubric, theme and issue, each with
    // its documents.
    void ReplyEveryList() {
        Reply("GetNewsAllShort/1", DocumentListReply({1, 2}));
        Reply("GetRubrics", RubricListReply({3}));
        Reply("GetDocsByRubric/3", DocumentListReply({2, 3}));
        Reply("GetActiveTemes", ThemeListReply({{4, 40}}));
        Reply("GetDocsForTheme/4", DocumentListReply({4}, "Documents", 41));
        Reply("GetCurrentIssues", IssueListReply({5}));
        Reply("GetDocsByIssue/5", DocumentListReply({5, 6}));
    }
};

TEST_F(UpdateAll, WithNothingChangedOnlyTheCountersAreAskedFor) {
    ServiceHas(CounterValues());

    EXPECT_EQ(RunPass(), 1);

    EXPECT_EQ(Requests(), (std::vector<std::string>{"GetCurrentHashes"}));
    EXPECT_TRUE(Texts().empty());
    ExpectEndSequence(1);
}

TEST_F(UpdateAll, ChangedListsAreFetchedTheirCountersStoredAndEveryDueArticleFetched) {
    CounterValues current;
    current.newsoneday = 4;
    current.allrubrics = 5;
    current.activethemes = 6;
    current.allissues = 7;
    current.rubrics[3] = 30;
    current.issues[5] = 50;
    ServiceHas(current);
    ReplyEveryList();

    EXPECT_EQ(RunPass(), 1);

    ExpectEndSequence(1);
    EXPECT_EQ(Stored().newsoneday, 4);
    EXPECT_EQ(Stored().allrubrics, 5);
    EXPECT_EQ(Stored().activethemes, 6);
    EXPECT_EQ(Stored().allissues, 7);
    EXPECT_EQ(Stored().Counter(HashMap::Rubrics, 3), 30);
    EXPECT_EQ(Stored().Counter(HashMap::Issues, 5), 50);
    EXPECT_EQ(Stored().Counter(HashMap::Themes, 4), 41);
    EXPECT_EQ(Service().Counter(HashMap::Themes, 4), 41);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"news", L"rubric list", L"rubrics 100%", L"theme list",
                                                   L"themes 100%", L"issue list", L"issues 100%",
                                                   L"documents 16% (0 of 6)", L"documents 100% (5 of 6)"}));
    EXPECT_TRUE(DueArticles().empty());
    EXPECT_EQ(g_RubricList.Size(), 1u);
    EXPECT_EQ(g_IssueList.Size(), 1u);
}

// A counter file older than the store (a database made anew beside it)
// claims lists that are not there: the pass asks for them whatever the
// service's counters say, and says completed only with them stored.
TEST_F(UpdateAll, AListTheStoreLacksIsAskedForThoughItsStoredCounterMatches) {
    CounterValues same;
    same.newsoneday = 4;
    same.allrubrics = 5;
    same.activethemes = 6;
    same.allissues = 7;
    SetCounters(Stored(), same);
    CounterValues current = same;
    current.rubrics[3] = 30;
    current.issues[5] = 50;
    ServiceHas(current);
    ReplyEveryList();

    EXPECT_EQ(RunPass(), 1);

    for (const char* asked : {"GetNewsAllShort/1", "GetRubrics", "GetDocsByRubric/3", "GetActiveTemes",
                              "GetDocsForTheme/4", "GetCurrentIssues", "GetDocsByIssue/5"}) {
        EXPECT_TRUE(Contains(Requests(), asked)) << asked;
    }
    for (const StoredList list : {StoredList::News, StoredList::RubricList, StoredList::ThemeList,
                                  StoredList::IssueList}) {
        EXPECT_FALSE(GetDbManager()->HoldsNothingOf(list));
    }
    EXPECT_EQ(g_RubricList.Size(), 1u);
    EXPECT_EQ(g_IssueList.Size(), 1u);

    // Stored now: the next pass asks only the counters.
    ClearRequests();
    mainWindow.Clear();
    EXPECT_EQ(RunPass(), 1);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"GetCurrentHashes"}));
}

TEST_F(UpdateAll, ThePercentsOfEachListCountItsRecords) {
    struct Case {
        std::vector<int32_t> rubrics;
        std::vector<std::wstring> texts;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, {L"rubrics 25%", L"rubrics 50%", L"rubrics 75%", L"rubrics 100%"}},
        {{1, 2, 3}, {L"rubrics 33%", L"rubrics 66%", L"rubrics 100%"}},
    };
    for (const Case& test : cases) {
        ASSERT_EQ(GetDbManager()->UpdateRubricList(ReplyOf(L"GetRubrics", Wide(RubricListReply(test.rubrics)))), 1);
        CounterValues same;
        for (const int32_t id : test.rubrics) same.rubrics[id] = 8;
        SetCounters(Stored(), same);
        ServiceHas(same);
        indicator.Clear();
        mainWindow.Clear();

        EXPECT_EQ(RunPass(), 1);
        EXPECT_EQ(Texts(), test.texts);
    }
}

TEST_F(UpdateAll, TwelveDueArticlesGoInBatchesOfFiveFiveAndTwo) {
    ASSERT_EQ(GetDbManager()->UpdateNews(ReplyOf(L"GetNewsAllShort", Wide(DocumentListReply(Range(1, 12)))), nullptr), 1);
    const std::vector<int32_t> due = DueArticles();
    ASSERT_EQ(due.size(), 12u);
    ServiceHas(CounterValues());

    EXPECT_EQ(RunPass(), 1);

    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"documents 8% (0 of 12)", L"documents 50% (5 of 12)",
                                                   L"documents 91% (10 of 12)"}));
    std::vector<std::vector<int32_t>> batches;
    for (const RecordedRequest& request : service.Requests()) {
        if (request.target.compare(0, strlen(kDocumentsPrefix), kDocumentsPrefix) == 0) {
            batches.push_back(IdsOf(request.target.substr(strlen(kDocumentsPrefix))));
        }
    }
    EXPECT_EQ(batches, (std::vector<std::vector<int32_t>>{{due.begin(), due.begin() + 5},
                                                           {due.begin() + 5, due.begin() + 10},
                                                           {due.begin() + 10, due.end()}}));
    EXPECT_TRUE(DueArticles().empty());
}

TEST_F(UpdateAll, ACancelDuringTheRubricsStopsAtTheNextCheckAndLeavesTheRubricListAsItWas) {
    ASSERT_EQ(GetDbManager()->UpdateRubricList(ReplyOf(L"GetRubrics", Wide(RubricListReply({1, 2, 3, 4})))), 1);
    CounterValues current;
    for (const int32_t id : {1, 2, 3, 4}) {
        current.rubrics[id] = 8;
        Reply("GetDocsByRubric/" + std::to_string(id), DocumentListReply({id * 10}));
    }
    ServiceHas(current);
    std::vector<RubricRecord> shown(1);
    shown[0].id = 99;
    g_RubricList.Replace(std::move(shown));
    indicator.OnMessage([](const SeenMessage& seen) {
        if (seen.text == L"rubrics 50%") SetEvent(g_AppEvents[StopUpdateAllEvent]);
    });

    EXPECT_EQ(RunPass(), 0);

    ExpectEndSequence(0);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"GetCurrentHashes", "GetDocsByRubric/1", "GetDocsByRubric/2"}));
    EXPECT_EQ(g_RubricList.Read([](const std::vector<RubricRecord>& rubrics) { return rubrics.at(0).id; }), 99);
}

TEST_F(UpdateAll, ACancelBeforeThePassStartsIsNotLostButAnOldOneIs) {
    ServiceHas(CounterValues());
    // Left set by an earlier pass: the start resets it.
    SetEvent(g_AppEvents[StopUpdateAllEvent]);
    EXPECT_EQ(RunPass(), 1);

    // Set right after the start, before the thread runs: honoured, and not
    // a single request goes out (the first would be broken off anyway).
    mainWindow.Clear();
    indicator.Clear();
    ClearRequests();
    CounterValues current;
    current.allrubrics = 5;
    ServiceHas(current);
    mainWindow.OnMessage([](const SeenMessage& seen) {
        if (seen.message == WM_LOCK_INPUT && seen.wParam == 0) SetEvent(g_AppEvents[StopUpdateAllEvent]);
    });
    EXPECT_EQ(RunPass(), 0);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(UpdateAll, OfflineAtTheStartEndsAtOnceWithFailure) {
    SetOffline(true);

    EXPECT_EQ(RunPass(), 0);

    ExpectEndSequence(0);
    EXPECT_EQ(mainWindow.Seen().size(), 3u);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(UpdateAll, AnImporterExceptionEndsThePassLikeACancel) {
    db.Execute("CREATE TRIGGER fail BEFORE INSERT ON ThemeList BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    CounterValues current;
    current.activethemes = 6;
    ServiceHas(current);
    Reply("GetActiveTemes", ThemeListReply({{4, 40}}));

    EXPECT_EQ(RunPass(), 0);

    ExpectEndSequence(0);
    EXPECT_EQ(Stored().activethemes, 0);
}

// The pass goes on after a failed item but ends with success 0, so that no
// "update completed" claims a pass that fetched nothing.
TEST_F(UpdateAll, AnyFailedRequestOrRefusedReplyEndsThePassWithoutSuccess) {
    const struct {
        const char* name;
        const char* request;
        ScriptedReply reply;
    } cases[] = {
        // First: the later cases fetch the article that this one leaves due.
        {"documents 502", "GetDocsByDocIdList/2", ScriptedReply::Status(502)},
        {"rubric list 502", "GetRubrics", ScriptedReply::Status(502)},
        {"rubric list refused", "GetRubrics", ScriptedReply::Ok(ErrorReply(3))},
        {"rubric documents 502", "GetDocsByRubric/3", ScriptedReply::Status(502)},
        {"issue list 502", "GetCurrentIssues", ScriptedReply::Status(502)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RubricsAndIssuesChanged();
        Reply("GetRubrics", RubricListReply({3}));
        Reply("GetDocsByRubric/3", DocumentListReply({2}));
        Reply("GetCurrentIssues", IssueListReply({}));
        Reply("GetDocsByDocIdList/2", FullArticlesReply({2}));
        Reply(c.request, c.reply);
        mainWindow.Clear();
        indicator.Clear();

        EXPECT_EQ(RunPass(), 0);
        ExpectEndSequence(0);
        // It went on after the failure: the issue list was asked for.
        EXPECT_TRUE(Contains(Requests(), "GetCurrentIssues"));
        ClearRequests();
    }
}

// One outcome per pass, which the main page tells in one box: none of the
// pass's requests shows the service client's notice, not even the outage's
// first failure. No connection is an offline device or a service that gave
// no reply at all; a pass that lost it on the way did not complete.
TEST_F(UpdateAll, EachPassEndsWithOneOutcomeAndItsRequestsShowNoBox) {
    const struct {
        const char* name;
        bool offline;
        bool countersCome;
        bool rubricsCome;
        bool cancel;
        WPARAM success;
        LPARAM shortfall;
    } cases[] = {
        {"offline", true, false, false, false, 0, kPassNoConnection},
        {"the service unreachable", false, false, false, false, 0, kPassNoConnection},
        {"dropped mid-pass", false, true, false, false, 0, kPassIncomplete},
        {"cancelled", false, true, true, true, 0, kPassCancelled},
        {"completed", false, true, true, false, 1, 0},
    };
    bool cancelAtRubricList = false;
    indicator.OnMessage([&cancelAtRubricList](const SeenMessage& seen) {
        if (cancelAtRubricList && seen.text == L"rubric list") SetEvent(g_AppEvents[StopUpdateAllEvent]);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetOffline(c.offline);
        RubricsAndIssuesChanged();
        Reply("GetDocsByRubric/3", DocumentListReply({}));
        if (!c.countersCome) Reply("GetCurrentHashes", ScriptedReply::Status(502));
        Reply("GetRubrics", c.rubricsCome ? ScriptedReply::Ok(RubricListReply({3})) : ScriptedReply::Status(502));
        Reply("GetCurrentIssues", c.rubricsCome ? ScriptedReply::Ok(IssueListReply({})) : ScriptedReply::Status(502));
        cancelAtRubricList = c.cancel;
        mainWindow.Clear();
        indicator.Clear();
        const size_t boxesBefore = ShownBoxes().size();
        g_LastRequestOk = true;

        EXPECT_EQ(RunPass(), int(c.success));

        ExpectEndSequence(int(c.success));
        const auto done = mainWindow.Seen(WM_UPDATE_ALL_DONE);
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].lParam, c.shortfall);
        EXPECT_EQ(ShownBoxes().size(), boxesBefore);
    }
    SetOffline(false);
    g_LastRequestOk = true;
}

// The pass's counters bring a new help version (their error runs the
// version check): the help download that this starts fails, and the pass,
// whose lists all came, still completes, without a box. The issue list is
// answered only once the help download has ended, so that its failure
// comes before the pass's end.
TEST_F(UpdateAll, AFailedHelpDownloadStartedByThePassLeavesItComplete) {
    CApplication offering;
    const VersionCheckFunction saved = SetVersionCheckFunction([&offering](bool) {
        offering.OfferHelpVersion(GetOptions().helpver + 1);
        return 0;
    });
    SetCounters(Stored(), CounterValues());
    CounterValues current;
    current.allrubrics = 5;
    current.allissues = 7;
    current.rubrics[3] = 30;
    SetCounters(Service(), current);
    std::string counters = CountersReply(current);
    counters.replace(counters.find("<Errors/>"), 9, "<Errors>stale client</Errors>");
    Reply("GetCurrentHashes", counters);
    Reply("GetRubrics", RubricListReply({3}));
    Reply("GetDocsByRubric/3", DocumentListReply({}));
    service.SetHandler([](const RecordedRequest& request) {
        if (request.target.find("GetCurrentIssues") == std::string::npos) return ScriptedReply::Status(503);
        // The pass's own worker is the one left.
        const DWORD start = GetTickCount();
        while (RunningWorkerCount() > 1 && GetTickCount() - start < 15000) Sleep(5);
        return ScriptedReply::Ok(IssueListReply({}));
    });
    const size_t boxesBefore = ShownBoxes().size();

    EXPECT_EQ(RunPass(), 1);

    SetVersionCheckFunction(saved);
    const std::vector<std::string> asked = Requests();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), std::string("GetHelp")), 2);
    ExpectEndSequence(1);
    EXPECT_EQ(mainWindow.Seen(WM_UPDATE_ALL_DONE)[0].lParam, 0);
    EXPECT_EQ(ShownBoxes().size(), boxesBefore);
}

// A change-counter reply may renew the service's counters while a request
// runs; the pass stores the counter it compared, not data it never fetched.
TEST_F(UpdateAll, TheStoredCounterIsTheOneComparedBeforeTheRequest) {
    CounterValues current;
    current.allrubrics = 5;
    current.rubrics[3] = 30;
    ServiceHas(current);
    const std::string rubricList = RubricListReply({3});
    const std::string rubricDocs = DocumentListReply({2});
    service.SetHandler([&](const RecordedRequest& request) {
        if (request.Path() == "/services/WinMobile.svc/GetRubrics") {
            Service().allrubrics = 6;
            return ScriptedReply::Ok(rubricList);
        }
        if (request.Path() == "/services/WinMobile.svc/GetDocsByRubric/3") {
            Service().SetCounter(HashMap::Rubrics, 3, 31);
            return ScriptedReply::Ok(rubricDocs);
        }
        return ScriptedReply::Ok(FullArticlesReply({2}));
    });

    EXPECT_EQ(RunPass(), 1);
    EXPECT_EQ(Stored().allrubrics, 5);
    EXPECT_EQ(Stored().Counter(HashMap::Rubrics, 3), 30);
}

TEST_F(UpdateAll, ARubricTheServiceNoLongerListsLosesItsStoredCounter) {
    ASSERT_EQ(GetDbManager()->UpdateRubricList(ReplyOf(L"GetRubrics", Wide(RubricListReply({3, 4})))), 1);
    CounterValues stored;
    stored.rubrics[3] = 30;
    stored.rubrics[4] = 40;
    SetCounters(Stored(), stored);
    CounterValues current;
    current.rubrics[3] = 30;
    ServiceHas(current);
    Reply("GetDocsByRubric/4", DocumentListReply({8}));

    EXPECT_EQ(RunPass(), 1);
    EXPECT_TRUE(Contains(Requests(), "GetDocsByRubric/4"));
    EXPECT_FALSE(Stored().HasCounter(HashMap::Rubrics, 4));
    EXPECT_EQ(Stored().Counter(HashMap::Rubrics, 3), 30);
}

TEST_F(UpdateAll, TheThemeListCounterIsStoredOnlyWhenEveryThemeCameThrough) {
    CounterValues current;
    current.activethemes = 6;
    ServiceHas(current);
    Reply("GetActiveTemes", ThemeListReply({{4, 40}, {8, 80}}));
    Reply("GetDocsForTheme/4", DocumentListReply({4}, "Documents", 41));
    Reply("GetDocsForTheme/8", ScriptedReply::Status(500));

    // The pass goes on past the failed theme, but does not claim success.
    EXPECT_EQ(RunPass(), 0);

    EXPECT_EQ(Stored().Counter(HashMap::Themes, 4), 41);
    EXPECT_EQ(Stored().Counter(HashMap::Themes, 8), 0);
    EXPECT_EQ(Stored().activethemes, 0);
    // The next pass tries the themes again.
    ClearRequests();
    mainWindow.Clear();
    Reply("GetDocsForTheme/8", DocumentListReply({8}, "Documents", 81));
    EXPECT_EQ(RunPass(), 1);
    EXPECT_EQ(Stored().activethemes, 6);
    EXPECT_EQ(Stored().Counter(HashMap::Themes, 8), 81);
}

TEST_F(UpdateAll, AThemeWhoseDocumentsChangedIsFetchedAgainByALaterPass) {
    CounterValues current;
    current.activethemes = 6;
    ServiceHas(current);
    Reply("GetActiveTemes", ThemeListReply({{4, 40}}));
    Reply("GetDocsForTheme/4", DocumentListReply({4}, "Documents", 40));
    ASSERT_EQ(RunPass(), 1);

    // The theme's timestamp in the new theme list is what tells.
    current.activethemes = 7;
    ServiceHas(current);
    Reply("GetActiveTemes", ThemeListReply({{4, 45}}));
    Reply("GetDocsForTheme/4", DocumentListReply({4, 9}, "Documents", 45));
    ClearRequests();
    mainWindow.Clear();
    ASSERT_EQ(RunPass(), 1);

    EXPECT_EQ(Requests().at(2), "GetDocsForTheme/4");
    EXPECT_EQ(Stored().Counter(HashMap::Themes, 4), 45);
}

TEST_F(UpdateAll, ANewsPeriodOtherThanOneOrThreeDaysIsFetchedAndStoredAsSevenDays) {
    GetOptions().newstimeout = 5;
    CounterValues current;
    current.newssevenday = 70;
    ServiceHas(current);
    Reply("GetNewsAllShort/7", DocumentListReply({1}));

    EXPECT_EQ(RunPass(), 1);

    EXPECT_EQ(Requests().at(1), "GetNewsAllShort/7");
    EXPECT_EQ(Stored().newssevenday, 70);
    EXPECT_EQ(GetOptions().newstimeout, 7);
}

}  // namespace
