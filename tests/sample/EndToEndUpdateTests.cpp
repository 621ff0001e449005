// The update-all pass against the sample service, from an empty program
// folder: the first pass stores the whole data set, the second finds
// nothing to do, and after the data set changes the next pass fetches only
// what changed.
#include "ImportTestSupport.h"
#include "MessageWindow.h"
#include "sample/SampleService.h"

#include "core/Globals.h"
#include "core/Hashes.h"
#include "core/Options.h"
#include "core/SqlFormat.h"
#include "core/TextUtils.h"
#include "service/AppEvents.h"
#include "service/Application.h"
#include "service/ChangeCounters.h"
#include "service/ErrorReportPost.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "service/ServiceMessageBox.h"
#include "service/ServiceWindow.h"
#include "service/UpdateAll.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <sstream>

namespace {

// Prefix that marks a service request; picture and other requests lack it.
const char kServiceFolder[] = "/services/WinMobile.svc/";
const char kDocumentsRequest[] = "GetDocsByDocIdList/";

// Set by the window procedure from WM_UPDATE_ALL_DONE. -1 means no such message has arrived since
// Pass reset it.
std::atomic<int> g_PassResult{-1};

LRESULT CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_UPDATE_ALL_DONE) g_PassResult = int(wParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Answers every box with IDOK without showing it, so no message box can hold up a pass.
int WINAPI NoBox(HWND, LPCWSTR, LPCWSTR, UINT) {
    return IDOK;
}

// Zeroes eight counters and empties four maps through pointers to members. Each test then starts
// from zero rather than from what an earlier test in the process left.
void ResetCounters(Hashes& hashes) {
    for (std::atomic<int32_t> Hashes::*counter :
         {&Hashes::allnews, &Hashes::eventgallery, &Hashes::activethemes, &Hashes::allrubrics, &Hashes::allissues,
          &Hashes::newsoneday, &Hashes::newsthreeday, &Hashes::newssevenday}) {
        hashes.*counter = 0;
    }
    for (const HashMap map : {HashMap::Rubrics, HashMap::Issues, HashMap::Themes, HashMap::PhotoGalleries}) {
        hashes.ReplaceMap(map, {});
    }
}

std::set<int32_t> SetOf(const std::vector<int32_t>& ids) {
    return std::set<int32_t>(ids.begin(), ids.end());
}

class EndToEndUpdate : public ::testing::Test {
protected:
    // The options and headers changed here are saved first and put back in TearDown.
    void SetUp() override {
        ASSERT_TRUE(service.IsListening());
        savedHost_ = GetOptions().ServiceHost();
        savedNewstimeout_ = GetOptions().newstimeout;
        GetOptions().SetServiceHost(service.Address());
        // The service host now points at the sample service.
        GetOptions().newstimeout = 1;
        savedHeaders_ = CurrentRequestHeaders();
        SetRequestHeaders(L"hash:0123456789abcdef0123456789abcdef\r\n\r\ndeviceid:350123451234560");
        CreateAppEvents();
        SetServiceMessageBoxFunction(&NoBox);
        ASSERT_TRUE(StartErrorReports());
        g_LastRequestOk = true;
        ResetCounters(GetHashes());
        ResetCounters(GetApplication()->serverHashes);

        // The window must exist before it is named as the notify window, or the done message has
        // no target.
        mainWindow_ = CreateMessageWindow(L"NorvaleEndToEndMain", &MainWindowProcedure);
        SetRequestNotifyWindow(mainWindow_);

        GetDbManager()->OpenMainDatabase(folder.MainDatabase());
        GetDbManager()->OpenArchiveDatabase(folder.ArchiveDatabase());
        // The test's own connection to the main database, used for the checks. The manager keeps
        // its own.
        db.Open(folder.MainDatabase());
    }

    void TearDown() override {
        // Undoes SetUp roughly in reverse, closing the test's database handle before the manager
        // is released.
        db.Close();
        ReleaseDbManager();
        SetRequestNotifyWindow(nullptr);
        DestroyWindow(mainWindow_);
        g_RubricList.Clear();
        g_IssueList.Clear();
        StopErrorReports();
        SetServiceMessageBoxFunction(nullptr);
        CloseAppEvents();
        CloseHttpSession();
        SetRequestHeaders(savedHeaders_);
        GetOptions().newstimeout = savedNewstimeout_;
        GetOptions().SetServiceHost(savedHost_);
    }

    // One pass on this thread; its WM_UPDATE_ALL_DONE success.
    int Pass() {
        // The recorded requests are cleared so that ServiceRequests sees only this pass.
        // UpdateAllThread runs here, on the calling thread. -1 remains if no done message was
        // handled.
        g_PassResult = -1;
        service.ClearRequests();
        UpdateAllThread(nullptr);
        return g_PassResult;
    }

    // The service requests of the last pass (pictures are not), as names
    // after the service's folder.
    std::vector<std::string> ServiceRequests() const {
        std::vector<std::string> names;
        for (const RecordedRequest& request : service.Requests()) {
            // Only targets under kServiceFolder are kept, so picture fetches drop out. The prefix
            // is cut off, for example leaving "GetRubrics".
            if (request.target.compare(0, strlen(kServiceFolder), kServiceFolder) == 0) {
                names.push_back(request.target.substr(strlen(kServiceFolder)));
            }
        }
        return names;
    }

    // The same without the full-article requests.
    std::multiset<std::string> ListRequests() const {
        std::multiset<std::string> names;
        for (const std::string& name : ServiceRequests()) {
            // A multiset keeps repeats, so a list asked for twice shows up twice.
            if (name.compare(0, strlen(kDocumentsRequest), kDocumentsRequest) != 0) names.insert(name);
        }
        return names;
    }

    // The articles that the last pass fetched in full.
    std::multiset<int32_t> FetchedArticles() const {
        std::multiset<int32_t> ids;
        for (const std::string& name : ServiceRequests()) {
            if (name.compare(0, strlen(kDocumentsRequest), kDocumentsRequest) != 0) continue;
            // For example, "GetDocsByDocIdList/1001;1002" yields 1001 and 1002. std::stoi throws
            // on an item that is not a number.
            std::stringstream list(name.substr(strlen(kDocumentsRequest)));
            for (std::string item; std::getline(list, item, ';');) ids.insert(std::stoi(item));
        }
        return ids;
    }

    // The list requests the program makes for the data set as it is now,
    // with the counter of each.
    std::map<std::string, int32_t> ListCounters() const {
        // Keys are UTF-8 request names, in the same form as ServiceRequests gives them, so the two
        // can be compared directly.
        std::map<std::string, int32_t> counters;
        const auto add = [&](const std::wstring& request) {
            counters[WideToAnsi(request, CP_UTF8)] = service.Counter(request);
        };
        add(L"GetNewsAllShort/1");
        add(L"GetRubrics");
        add(L"GetActiveTemes");
        add(L"GetCurrentIssues");
        for (const int32_t id : service.CatalogueIds(L"GetRubrics")) add(L"GetDocsByRubric/" + std::to_wstring(id));
        for (const int32_t id : service.CatalogueIds(L"GetActiveTemes")) add(L"GetDocsForTheme/" + std::to_wstring(id));
        for (const int32_t id : service.CatalogueIds(L"GetCurrentIssues")) add(L"GetDocsByIssue/" + std::to_wstring(id));
        return counters;
    }

    std::vector<int> Members(const char* table, const char* listColumn, int32_t listId) {
        // Member ids of one list, in ascending order.
        return IntColumn(db, FormatSql("SELECT base_id FROM %s WHERE %s=%d ORDER BY base_id;", table, listColumn, listId));
    }

    // The database holds every list of the data set as the service lists it
    // now, and every listed article in full.
    void ExpectDatabaseHoldsTheDataSet() {
        // Starts from the one-day news. Each catalogue's lists add their members, giving every
        // article that should be linked.
        std::set<int32_t> listed = SetOf(service.DocumentIds(L"GetNewsAllShort/1"));
        EXPECT_EQ(SetOf(IntColumn(db, "SELECT base_id FROM News;")), listed);
        const auto expectCatalogue = [&](const char* table, const wchar_t* request, const char* members,
                                         const char* listColumn, const wchar_t* listRequest) {
            SCOPED_TRACE(table);
            const std::vector<int32_t> ids = service.CatalogueIds(request);
            EXPECT_EQ(SetOf(IntColumn(db, FormatSql("SELECT ID FROM %s;", table))), SetOf(ids));
            // An empty catalogue would make the loop below check nothing.
            EXPECT_FALSE(ids.empty());
            for (const int32_t id : ids) {
                const std::vector<int32_t> documents = service.DocumentIds(listRequest + std::to_wstring(id));
                EXPECT_EQ(SetOf(Members(members, listColumn, id)), SetOf(documents)) << id;
                listed.insert(documents.begin(), documents.end());
            }
        };
        expectCatalogue("RubricList", L"GetRubrics", "Rubrics", "rubric_id", L"GetDocsByRubric/");
        expectCatalogue("ThemeList", L"GetActiveTemes", "Theme", "theme_id", L"GetDocsForTheme/");
        expectCatalogue("IssuesList", L"GetCurrentIssues", "Issues", "issue_id", L"GetDocsByIssue/");

        // Exactly the listed articles are shown.
        EXPECT_EQ(SetOf(IntColumn(db, "SELECT Base_Id FROM Article WHERE Links > 0;")), listed);
        // After a pass, no article is left due for an update.
        std::vector<int32_t> due;
        GetDbManager()->GetArticlesToUpdate(due);
        EXPECT_TRUE(due.empty());
        // Each linked article has its text file and exactly one Content row.
        for (const int id : IntColumn(db, "SELECT Base_Id FROM Article WHERE Links > 0;")) {
            EXPECT_EQ(GetFileAttributesW(folder.ArticleText(id).c_str()) == INVALID_FILE_ATTRIBUTES, false) << id;
            EXPECT_EQ(db.QueryInt(FormatSql("SELECT count(*) FROM Content WHERE Base_Id=%d;", id)), 1) << id;
        }
        EXPECT_TRUE(LinkMismatches(db).empty());
        EXPECT_TRUE(service.ErrorReports().empty());
    }

    MessageBoxRecorder boxes;
    ProgramFolder folder;
    SampleService service;
    SqliteDb db;

private:
    HWND mainWindow_ = nullptr;
    std::wstring savedHost_;
    std::wstring savedHeaders_;
    int32_t savedNewstimeout_ = 1;
};

TEST_F(EndToEndUpdate, PassesFillTheStoreThenFindNothingThenFetchOnlyWhatChanged) {
    // From an empty program folder: every list, then every article.
    ASSERT_EQ(Pass(), 1);
    ExpectDatabaseHoldsTheDataSet();
    std::set<int32_t> linked = SetOf(IntColumn(db, "SELECT Base_Id FROM Article WHERE Links > 0;"));
    // The multiset is reduced to a set so that an article fetched twice still matches. Repeats are
    // checked exactly only after the change.
    const std::multiset<int32_t> fetched = FetchedArticles();
    EXPECT_EQ(std::set<int32_t>(fetched.begin(), fetched.end()), linked);
    EXPECT_EQ(GetHashes().allrubrics, service.Counter(L"GetRubrics"));
    EXPECT_EQ(GetHashes().newsoneday, service.Counter(L"GetNewsAllShort/1"));

    // Nothing changed: only the counters are asked for.
    ASSERT_EQ(Pass(), 1);
    // With unchanged counters, a pass asks only for the counters and fetches no list or article.
    EXPECT_EQ(ListRequests(), (std::multiset<std::string>{"GetCurrentHashes"}));
    EXPECT_TRUE(FetchedArticles().empty());

    // A new article, a changed article and a dropped rubric.
    const std::map<std::string, int32_t> before = ListCounters();
    ASSERT_TRUE(service.UseVariant(L"changed"));
    // Expected: the counters request, plus every list whose counter differs or is new. A list that
    // disappeared is not in the new set, so it is not expected.
    std::multiset<std::string> changed = {"GetCurrentHashes"};
    for (const auto& entry : ListCounters()) {
        const auto old = before.find(entry.first);
        if (old == before.end() || old->second != entry.second) changed.insert(entry.first);
    }
    ASSERT_GT(changed.size(), 1u);
    // Taken before the next pass, while rubric 6 still has members.
    const std::vector<int> dropped = Members("Rubrics", "rubric_id", 6);
    ASSERT_FALSE(dropped.empty());
    ASSERT_TRUE(service.CatalogueIds(L"GetRubrics").size() < 6u);

    ASSERT_EQ(Pass(), 1);
    EXPECT_EQ(ListRequests(), changed);
    // Exactly these two articles, each fetched once.
    EXPECT_EQ(FetchedArticles(), (std::multiset<int32_t>{1005, 1041}));
    ExpectDatabaseHoldsTheDataSet();
    EXPECT_TRUE(Members("Rubrics", "rubric_id", 6).empty());
    // The dropped rubric's articles that no other list holds are gone.
    linked = SetOf(IntColumn(db, "SELECT Base_Id FROM Article WHERE Links > 0;"));
    // An article of the dropped rubric stays linked only if some other list table still holds it.
    for (const int id : dropped) {
        const bool listedElsewhere = db.QueryInt(FormatSql(
            "SELECT (SELECT count(*) FROM News WHERE base_id=%d)+(SELECT count(*) FROM Rubrics WHERE base_id=%d)+"
            "(SELECT count(*) FROM Theme WHERE base_id=%d)+(SELECT count(*) FROM Issues WHERE base_id=%d);",
            id, id, id, id)) > 0;
        EXPECT_EQ(linked.count(id) == 1, listedElsewhere) << id;
    }
}

}  // namespace
