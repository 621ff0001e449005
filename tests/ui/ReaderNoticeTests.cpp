// What the reader is told when the service cannot be reached while the
// device reports a connection: the program loaded once from the in-process
// sample service, then pointed at a port where nothing listens. Every box
// counts, the service client's own and the page's.
#include "DeviceSettingsFile.h"
#include "HeardConnection.h"
#include "LoopbackHttpServer.h"
#include "MainPageWindow.h"
#include "MessagePump.h"
#include "ScriptedAdvMgr.h"
#include "ShellTestSupport.h"

#include "core/ArticleFiles.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/SqliteDb.h"
#include "core/StringTable.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "sample/SampleService.h"
#include "service/ChangeCounters.h"
#include "service/HttpClient.h"
#include "service/ServiceMessageBox.h"
#include "service/ServiceWindow.h"
#include "service/WorkerThreads.h"
#include "store/DbManager.h"
#include "ui/MainPage.h"
#include "ui/MainPageCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_ServiceBoxesLock;
std::vector<std::wstring> g_ServiceBoxes;

int WINAPI RecordServiceBox(HWND, LPCWSTR text, LPCWSTR, UINT) {
    std::lock_guard<std::mutex> hold(g_ServiceBoxesLock);
    g_ServiceBoxes.push_back(text);
    return IDOK;
}

int32_t ChooseUpdateAll(HMENU, UINT, int32_t, int32_t, HWND) {
    return IDM_UPDATE_ALL;
}

// A service that takes every request and never answers it.
std::unique_ptr<LoopbackHttpServer> SilentService() {
    auto silent = std::make_unique<LoopbackHttpServer>();
    silent->SetHandler([](const RecordedRequest&) {
        ScriptedReply never;
        never.neverAnswer = true;
        return never;
    });
    return silent;
}

class ReaderNotice : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(service.IsListening());
        application = InitApplicationFor(service.Address());
        application->currentSection = -1;
        application->sectionMode = PS_LIST;
        // No advertising threads: their requests would race the reader's.
        ScriptedAdvMgr::Install();
        window = mainWindow.Get();
        SetRequestNotifyWindow(window);
        page = std::make_unique<CMainPage>(window, application);
        mainWindow.RouteTo(page.get());
        page->Create();
        page->SetSize(480, 640);
        keptServiceBox_ = SetServiceMessageBoxFunction(&RecordServiceBox);
        keptMenu_ = SetPopupMenuFunction(&ChooseUpdateAll);
        keptCountersKnown_ = g_ServiceCountersKnown.load();
    }
    void TearDown() override {
        DestroyAdvMgr();
        StopWorkers();
        AllowWorkers();
        SetServiceMessageBoxFunction(keptServiceBox_);
        SetPopupMenuFunction(keptMenu_);
        SetRequestNotifyWindow(nullptr);
        mainWindow.RouteTo(nullptr);
        page.reset();
        g_RubricList.Clear();
        g_ThemeList.Clear();
        g_IssueList.Clear();
        g_NewsItems.Clear();
        g_RubricDocs.Clear();
        g_GalleryList.Clear();
        g_CurrentArticle.Set(ArticleRecord());
        g_ServiceCountersKnown = keptCountersKnown_;
        // The first load builds the search options only when there are none.
        g_SearchItems.clear();
        g_LastRequestOk = true;
        ProgramFolderTest::TearDown();
    }

    // Handles the window's messages until every worker has ended and the
    // page has handled what they posted (their data, the update-all pass's
    // report), and `until` holds; false when that did not come within the
    // time. A worker starts within the call that asks for it and posts
    // before it ends, so its end is the event to wait for, not a moment
    // without messages; what the page does with its data may start another.
    bool WaitForWorkersAnswers(const std::function<bool()>& until = [] { return true; }) {
        const ULONGLONG end = GetTickCount64() + 60000;
        do {
            const DWORD left = static_cast<DWORD>(end - std::min(end, GetTickCount64()));
            if (!PumpMessagesUntil([&] { return RunningWorkerCount() == 0 && until(); }, left)) return false;
        } while (RunningWorkerCount() != 0);
        return true;
    }

    // The program as after a first start online, its news listed (no
    // document thread runs here to fetch texts in the background); then the
    // service is gone while the device stays connected.
    void LoadThenLoseTheService() {
        page->FirstLoad();
        const WPARAM news = DataReadyParam(SEC_NEWS, PS_LIST);
        ASSERT_TRUE(WaitForWorkersAnswers([&] { return mainWindow.Handled(WM_DATA_READY, news) > 0; }));
        GetOptions().SetServiceHost(L"127.0.0.1:9");
    }

    // A stored article's text was never fetched: its head is in the list,
    // marked due.
    void ForgetText(int32_t id) {
        SqliteDb db;
        db.Open(ProgramFolder() + L"\\data\\database.db");
        db.Execute(("UPDATE Article SET NeedUpdate=1 WHERE Base_Id=" + std::to_string(id) + ";").c_str());
        DeleteFileW(ArticleTextPath(id).c_str());
    }

    // The article's text is stored and not due: opening it asks nothing.
    void KeepText(int32_t id) {
        SqliteDb db;
        db.Open(ProgramFolder() + L"\\data\\database.db");
        db.Execute(("UPDATE Article SET NeedUpdate=0 WHERE Base_Id=" + std::to_string(id) + ";").c_str());
        ASSERT_TRUE(WriteWholeFile(ArticleTextPath(id), std::string("<\0p\0>\0", 6)));
    }

    // Every box since the last call, the service's and the page's, except
    // the question that starts update all.
    std::vector<std::wstring> TakeBoxes() {
        std::vector<std::wstring> texts;
        for (const ShownBox& box : Boxes()) {
            if (box.text != GetStringTable().GetString(L"update_all")) texts.push_back(box.text);
        }
        ForgetBoxes();
        std::lock_guard<std::mutex> hold(g_ServiceBoxesLock);
        texts.insert(texts.end(), g_ServiceBoxes.begin(), g_ServiceBoxes.end());
        g_ServiceBoxes.clear();
        return texts;
    }

    SampleService service;
    CApplication* application = nullptr;
    MainPageWindow mainWindow;
    HWND window = nullptr;
    std::unique_ptr<CMainPage> page;

private:
    ServiceMessageBoxFunction keptServiceBox_ = nullptr;
    PopupMenuFunction keptMenu_ = nullptr;
    bool keptCountersKnown_ = false;
};

// Each request the reader makes tells once, whether it is the outage's first
// failure (the service client's notice is due anyway) or a later one
// (background work then keeps quiet).
TEST_F(ReaderNotice, EveryRequestOfTheReadersThatFailsTellsOnce) {
    ASSERT_NO_FATAL_FAILURE(LoadThenLoseTheService());
    const std::vector<int32_t> rubrics = service.CatalogueIds(L"GetRubrics");
    ASSERT_GE(rubrics.size(), 2u);
    std::vector<int32_t> news;
    const CItemListCtrl& newsRows = *page->Section(SEC_NEWS).DocumentList();
    for (int32_t i = 0; i < newsRows.RowCount(); ++i) {
        const int32_t id = CContentPage::GetRowId(newsRows, i);
        if (id > 0) news.push_back(id);
    }
    ASSERT_GE(news.size(), 2u);
    const int32_t rowArticle = news[0];
    const int32_t linkedArticle = news[1];
    ForgetText(rowArticle);
    ForgetText(linkedArticle);
    CContentPage& rubricsPage = page->Section(SEC_RUBRICS);
    CContentPage& newsPage = page->Section(SEC_NEWS);
    const struct {
        const char* name;
        std::function<void(int iteration)> act;
        std::function<void()> check;
    } cases[] = {
        {"refresh of the news",
         [&](int) {
             page->SwitchSection(SEC_NEWS, PS_LIST, 0);
             page->OnCommandBar(window, 308, CB_UPDATE);
         },
         [&] { EXPECT_GT(newsPage.DocumentList()->RowCount(), 0); }},
        {"a rubric never opened",
         [&](int iteration) {
             page->SwitchSection(SEC_RUBRICS, PS_CATALOGUE, 0);
             ASSERT_EQ(rubricsPage.state, PS_CATALOGUE);
             page->OnUserMessage(window, WM_CHANGE_PAGE_STATE, WPARAM(rubrics[size_t(iteration)]), PS_OPEN);
         },
         [&] {
             // Never loaded: it says so, and does not claim to be empty.
             EXPECT_EQ(rubricsPage.state, PS_LIST);
             EXPECT_EQ(rubricsPage.DocumentList()->RowCount(), 0);
             EXPECT_EQ(rubricsPage.DocumentList()->emptyNote.load(), EmptyNote::NotLoaded);
         }},
        {"an article without its text, by its row",
         [&](int) {
             page->SwitchSection(SEC_NEWS, PS_LIST, 0);
             if (newsPage.state == PS_DOCUMENT) newsPage.SetState(PS_BACK, 0, 0);
             page->OnUserMessage(window, WM_CHANGE_PAGE_STATE, WPARAM(rowArticle), PS_OPEN);
         },
         [&] {
             EXPECT_EQ(newsPage.state, PS_DOCUMENT);
             EXPECT_EQ(newsPage.article.id, rowArticle);
         }},
        {"an article without its text, by a doc:// link",
         [&](int iteration) {
             // The page shows the other article of the two.
             const int32_t linked = iteration == 0 ? linkedArticle : rowArticle;
             ASSERT_EQ(newsPage.state, PS_DOCUMENT);
             ASSERT_NE(newsPage.documentId, linked);
             page->OnHotspot(newsPage.Viewer().GetHwnd(), L"doc://" + std::to_wstring(linked));
         },
         [&] {
             EXPECT_EQ(newsPage.state, PS_DOCUMENT);
             EXPECT_EQ(newsPage.article.id, newsPage.documentId);
         }},
        {"update all", [&](int) { page->OnCommandBar(window, 308, CB_MENU); },
         [&] { EXPECT_FALSE(page->UpdateAllRunning()); }},
    };
    for (const auto& c : cases) {
        for (int iteration = 0; iteration < 2; ++iteration) {
            SCOPED_TRACE(std::string(c.name) + (iteration == 0 ? ", the outage's first failure" : ", a later one"));
            TakeBoxes();
            g_LastRequestOk = iteration == 0;
            c.act(iteration);
            ASSERT_TRUE(WaitForWorkersAnswers());
            EXPECT_EQ(TakeBoxes(), std::vector<std::wstring>{GetStringTable().GetString(L"noinet")});
            c.check();
        }
    }
}

// Against a service that takes every request and never answers, a refresh
// holds nothing: its change counters are asked on a worker, the command
// returns while the service holds the request, and the progress line shows
// meanwhile. When no reply came, the reader is told once and the page stays
// as it was.
TEST_F(ReaderNotice, ARefreshThatTheServiceDoesNotAnswerLeavesTheScreenFreeAndEndsInOneBox) {
    ASSERT_NO_FATAL_FAILURE(LoadThenLoseTheService());
    CContentPage& newsPage = page->Section(SEC_NEWS);
    const int32_t rows = newsPage.DocumentList()->RowCount();
    ASSERT_GT(rows, 0);
    std::unique_ptr<LoopbackHttpServer> silent = SilentService();
    GetOptions().SetServiceHost(silent->Address());
    page->SwitchSection(SEC_NEWS, PS_LIST, 0);
    TakeBoxes();

    page->OnCommandBar(window, 308, CB_UPDATE);
    ASSERT_TRUE(silent->WaitForRequests(1, 15000));
    const std::vector<RecordedRequest> asked = silent->Requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Path(), "/services/WinMobile.svc/GetCurrentHashes");
    EXPECT_NE(page->ProgressLine().IsVisible(), 0);
    EXPECT_TRUE(TakeBoxes().empty());

    // The service goes: the request and its tries fail.
    silent.reset();
    ASSERT_TRUE(WaitForWorkersAnswers([&] { return page->ProgressLine().IsVisible() == 0; }));
    EXPECT_EQ(TakeBoxes(), std::vector<std::wstring>{GetStringTable().GetString(L"noinet")});
    EXPECT_EQ(newsPage.state, PS_LIST);
    EXPECT_EQ(newsPage.DocumentList()->RowCount(), rows);
}

// A refresh whose counters the service holds locks the input: Back, a tab,
// a row and another Refresh are refused and leave it to its end. A link is
// taken meanwhile and moves the page (or shows another section), which then
// waits no longer for the counters: an article at hand ends the refresh's
// line and lock at once; what a worker fetches takes the line over until it
// comes. Either way the line and the lock end, and each request of the
// reader's that found no reply tells once: the refresh, and what the link
// fetches.
TEST_F(ReaderNotice, ARefreshLeftWhileItsCountersAreAwaitedEndsItsLineAndLock) {
    ASSERT_NO_FATAL_FAILURE(LoadThenLoseTheService());
    CContentPage& newsPage = page->Section(SEC_NEWS);
    const CItemListCtrl& newsRows = *newsPage.DocumentList();
    std::vector<int32_t> news;
    for (int32_t i = 0; i < newsRows.RowCount(); ++i) {
        const int32_t id = CContentPage::GetRowId(newsRows, i);
        if (id > 0) news.push_back(id);
    }
    ASSERT_GE(news.size(), 3u);
    const int32_t shown = news[0];
    const int32_t atHand = news[1];
    const int32_t due = news[2];
    const std::vector<int32_t> themes = service.CatalogueIds(L"GetActiveTemes");
    ASSERT_FALSE(themes.empty());
    CContentPage& themesPage = page->Section(SEC_THEMES);
    ASSERT_NO_FATAL_FAILURE(KeepText(shown));
    ASSERT_NO_FATAL_FAILURE(KeepText(atHand));
    enum class After { Refused, AtHand, Fetched };
    const struct {
        const char* name;
        std::function<void()> act;
        After after;
        int32_t state;
        int32_t documentId;  // of the news page, while it stays shown
        size_t boxes;
        CContentPage* shown = nullptr;  // another section's page
    } cases[] = {
        {"Back", [&] { page->OnUserMessage(window, WM_NAVIGATE, 0, NAV_BACK); }, After::Refused, PS_DOCUMENT, shown, 1},
        {"a tab", [&] { page->OnUserMessage(window, WM_TAB_SELECTED, 0, SEC_RUBRICS); }, After::Refused, PS_DOCUMENT,
         shown, 1},
        {"a row", [&] { page->OnUserMessage(window, WM_CHANGE_PAGE_STATE, WPARAM(atHand), PS_OPEN); }, After::Refused,
         PS_DOCUMENT, shown, 1},
        {"another refresh", [&] { page->OnCommandBar(window, 308, CB_UPDATE); }, After::Refused, PS_DOCUMENT, shown,
         1},
        {"a doc:// link to an article at hand",
         [&] { page->OnHotspot(newsPage.Viewer().GetHwnd(), L"doc://" + std::to_wstring(atHand)); }, After::AtHand,
         PS_DOCUMENT, atHand, 1},
        {"a doc:// link to an article whose text is due",
         [&] { page->OnHotspot(newsPage.Viewer().GetHwnd(), L"doc://" + std::to_wstring(due)); }, After::Fetched,
         PS_DOCUMENT, due, 2},
        {"a the: link to a theme's list",
         [&] { page->OnHotspot(newsPage.Viewer().GetHwnd(), L"the:" + std::to_wstring(themes[0]) + L"|Тема"); },
         After::Fetched, PS_LIST, 0, 2, &themesPage},
    };
    const auto expectShown = [&](CContentPage* other, int32_t state, int32_t documentId) {
        CContentPage& shownPage = other != nullptr ? *other : newsPage;
        ASSERT_EQ(page->CurrentPage(), &shownPage);
        EXPECT_EQ(shownPage.state, state);
        if (other == nullptr) {
            EXPECT_EQ(newsPage.documentId, documentId);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetText(due);
        GetOptions().SetServiceHost(service.Address());
        page->SwitchSection(SEC_NEWS, PS_LIST, 0);
        newsPage.SetState(PS_DOCUMENT, shown, 1);
        ASSERT_TRUE(WaitForWorkersAnswers());
        ASSERT_EQ(newsPage.documentId, shown);
        ASSERT_EQ(page->ProgressLine().IsVisible(), 0);
        std::unique_ptr<LoopbackHttpServer> silent = SilentService();
        GetOptions().SetServiceHost(silent->Address());
        TakeBoxes();

        page->OnCommandBar(window, 308, CB_UPDATE);
        ASSERT_TRUE(silent->WaitForRequests(1, 15000));
        ASSERT_NE(page->ProgressLine().IsVisible(), 0);
        ASSERT_TRUE(page->InputLocked());
        c.act();
        ASSERT_NO_FATAL_FAILURE(expectShown(c.shown, c.state, c.documentId));
        if (c.after == After::AtHand) {
            // While the service still holds the counters.
            EXPECT_EQ(page->ProgressLine().IsVisible(), 0);
            EXPECT_FALSE(page->InputLocked());
        } else {
            EXPECT_NE(page->ProgressLine().IsVisible(), 0);
            EXPECT_TRUE(page->InputLocked());
        }

        // The service goes: what it held fails.
        silent.reset();
        ASSERT_TRUE(WaitForWorkersAnswers([&] { return page->ProgressLine().IsVisible() == 0; }));
        EXPECT_FALSE(page->InputLocked());
        const std::vector<std::wstring> told(c.boxes, GetStringTable().GetString(L"noinet"));
        EXPECT_EQ(TakeBoxes(), told);
        ASSERT_NO_FATAL_FAILURE(expectShown(c.shown, c.state, c.documentId));
    }
}

// Offline, the article's worker asks nothing (as the list workers), and the
// page tells the reader what could not come: one box, not the service
// client's and then the page's.
TEST_F(ReaderNotice, OfflineAnArticleWithoutItsTextTellsOnce) {
    ASSERT_NO_FATAL_FAILURE(LoadThenLoseTheService());
    const CItemListCtrl& newsRows = *page->Section(SEC_NEWS).DocumentList();
    int32_t article = 0;
    for (int32_t i = 0; i < newsRows.RowCount() && article <= 0; ++i) article = CContentPage::GetRowId(newsRows, i);
    ASSERT_GT(article, 0);
    ForgetText(article);
    HeardConnection device(L"connection = offline");
    TakeBoxes();
    g_LastRequestOk = true;
    page->OnUserMessage(window, WM_CHANGE_PAGE_STATE, WPARAM(article), PS_OPEN);
    ASSERT_TRUE(WaitForWorkersAnswers());
    EXPECT_EQ(TakeBoxes(), std::vector<std::wstring>{GetStringTable().GetString(L"noinet")});
    EXPECT_EQ(page->Section(SEC_NEWS).state, PS_DOCUMENT);
}

// A first start without the service while the device reports a connection:
// no list is stored and the service's counters never came. The news that
// the first load opens and the list of each tab the reader then shows say
// that they could not come, never that they are empty; each tab the reader
// opens tells once. With the service back, the next show of a tab loads it.
TEST_F(ReaderNotice, AFirstStartWithoutTheServiceSaysOfEachListThatItCouldNotCome) {
    GetOptions().SetServiceHost(L"127.0.0.1:9");
    g_ServiceCountersKnown = false;
    g_LastRequestOk = true;
    const std::vector<std::wstring> notice{GetStringTable().GetString(L"noinet")};
    page->FirstLoad();
    const WPARAM news = DataReadyParam(SEC_NEWS, PS_LIST);
    ASSERT_TRUE(WaitForWorkersAnswers([&] { return mainWindow.Handled(WM_DATA_READY, news) > 0; }));
    EXPECT_EQ(TakeBoxes(), notice);
    EXPECT_EQ(page->Section(SEC_NEWS).DocumentList()->emptyNote.load(), EmptyNote::NotLoaded);

    const auto listOf = [&](int32_t section) {
        CContentPage& shown = page->Section(section);
        return shown.ContentList() != nullptr ? shown.ContentList() : shown.DocumentList();
    };
    const auto tapTab = [&](int32_t section) {
        page->OnUserMessage(window, WM_TAB_SELECTED, 0, section);
        return WaitForWorkersAnswers();
    };
    const int32_t tabs[] = {SEC_RUBRICS, SEC_ISSUES, SEC_THEMES, SEC_PHOTO};
    for (const int32_t section : tabs) {
        SCOPED_TRACE("offline, tab " + std::to_string(section));
        ASSERT_TRUE(tapTab(section));
        EXPECT_EQ(page->CurrentPage(), &page->Section(section));
        EXPECT_EQ(listOf(section)->RowCount(), 0);
        EXPECT_EQ(listOf(section)->emptyNote.load(), EmptyNote::NotLoaded);
        EXPECT_EQ(TakeBoxes(), notice);
    }
    GetOptions().SetServiceHost(service.Address());
    for (const int32_t section : tabs) {
        SCOPED_TRACE("the service back, tab " + std::to_string(section));
        ASSERT_TRUE(tapTab(SEC_NEWS));
        ASSERT_TRUE(tapTab(section));
        EXPECT_GT(listOf(section)->RowCount(), 0);
        EXPECT_EQ(listOf(section)->emptyNote.load(), EmptyNote::None);
    }
    EXPECT_TRUE(TakeBoxes().empty());
}

}  // namespace
