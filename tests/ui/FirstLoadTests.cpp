// The main page's first load against the in-process sample service: the
// application object initialised on a scratch program folder, the page on
// a test window.
#include "DeviceSettingsFile.h"
#include "HeardConnection.h"
#include "ItemListTestSupport.h"
#include "LoopbackHttpServer.h"
#include "ScriptedAdvMgr.h"
#include "ShellTestSupport.h"
#include "WindowTestSupport.h"
#include "core/Globals.h"
#include "core/Hashes.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/SqliteDb.h"
#include "sample/SampleService.h"
#include "service/HttpClient.h"
#include "service/ServiceWindow.h"
#include "service/ServiceMessageBox.h"
#include "service/WorkerThreads.h"
#include "ui/MainPage.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The main window as the page sees it: the program's messages, the workers'
// among them, go to the page. What the page looked like after each
// download's progress and each arrival is written down.
struct ProgressSeen {
    bool locked;
    bool lineShown;
    bool linePen;
};
CMainPage* g_RoutedPage = nullptr;
std::vector<ProgressSeen> g_ProgressSeen;
std::vector<WPARAM> g_DataReady;

LRESULT CALLBACK RoutingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_RoutedPage == nullptr || message < WM_USER + 80 || message > WM_USER + 110) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    const LRESULT result = g_RoutedPage->OnUserMessage(window, message, wParam, lParam);
    if (message == WM_SET_PROGRESS && wParam == 1) {
        CProgressLine& line = g_RoutedPage->ProgressLine();
        g_ProgressSeen.push_back(
            {g_RoutedPage->InputLocked(), line.IsVisible() != 0, GetCapture() == line.GetHwnd()});
    }
    if (message == WM_DATA_READY) g_DataReady.push_back(wParam);
    return result;
}

class RoutingMainWindow {
public:
    RoutingMainWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = RoutingWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"FirstLoadMainWindow";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 480, 640,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    ~RoutingMainWindow() {
        g_RoutedPage = nullptr;
        SetRequestNotifyWindow(nullptr);
        DestroyWindow(window_);
    }
    RoutingMainWindow(const RoutingMainWindow&) = delete;
    RoutingMainWindow& operator=(const RoutingMainWindow&) = delete;
    HWND Get() const { return window_; }
    // Handles the posted messages until the arrival of the level's data;
    // false when none came within the time.
    bool PumpUntilDataReady(WPARAM which, DWORD timeoutMs) {
        return PumpMessagesUntil([which] { return std::count(g_DataReady.begin(), g_DataReady.end(), which) > 0; },
                                 timeoutMs);
    }

private:
    HWND window_ = nullptr;
};

// A main page made and sized on the routing window: it takes the window's
// messages, the workers' messages come to the window, nothing seen yet.
class RoutedMainPage {
public:
    explicit RoutedMainPage(CApplication* application) : page(window.Get(), application) {
        g_RoutedPage = &page;
        g_ProgressSeen.clear();
        g_DataReady.clear();
        SetRequestNotifyWindow(window.Get());
        page.Create();
        page.SetSize(480, 640);
    }

    RoutingMainWindow window;
    CMainPage page;
};

class FirstLoad : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(service.IsListening());
        application = InitApplicationFor(service.Address());
        application->currentSection = -1;
        application->sectionMode = PS_LIST;
    }
    void TearDown() override {
        // The advertising threads that the load started, then the news
        // worker that the switch to the news section started.
        DestroyAdvMgr();
        StopWorkers();
        AllowWorkers();
        g_RubricList.Clear();
        g_ThemeList.Clear();
        g_IssueList.Clear();
        g_NewsItems.Clear();
        ProgramFolderTest::TearDown();
    }
    size_t VersionRequests() const { return service.RequestsTo("/services/WinMobile.svc/version").size(); }

    SampleService service;
    // The process's object: the workers reach the counters through it.
    CApplication* application = nullptr;
};

TEST_F(FirstLoad, ATapBeforeTheTimerLoadsOnceAndShowsTheNewsSection) {
    ScriptedAdvMgr& adv = ScriptedAdvMgr::Install();
    TestParentWindow window;
    CMainPage page(window.Get(), application);
    page.Create();
    page.SetSize(480, 640);
    page.Activate();
    ASSERT_TRUE(IsWindowVisible(page.LoadingView().GetHwnd()));
    // The loading view's tap, then the timer that was due meanwhile.
    page.OnCommand(window.Get(), 300 + kLoadingViewChild, 0);
    page.OnTimer(IDT_FIRST_LOAD);
    EXPECT_EQ(VersionRequests(), 1u);
    EXPECT_TRUE(page.FirstLoadDone());
    EXPECT_FALSE(IsWindowVisible(page.LoadingView().GetHwnd()));
    EXPECT_TRUE(IsWindowVisible(page.TabBar().GetHwnd()));
    EXPECT_EQ(page.TabBar().selectedTab, 0);
    EXPECT_EQ(application->currentSection.load(), SEC_NEWS);
    // The catalogues were filled from the service's lists.
    EXPECT_EQ(page.Section(SEC_RUBRICS).ContentList()->RowCount(),
              static_cast<int32_t>(service.CatalogueIds(L"GetRubrics").size()));
    EXPECT_EQ(page.Section(SEC_THEMES).ContentList()->RowCount(),
              static_cast<int32_t>(service.CatalogueIds(L"GetActiveTemes").size()));
    EXPECT_GT(page.Section(SEC_ISSUES).ContentList()->RowCount(), 0);
    // Every theme's counter went into the service's themes map.
    for (int32_t id : service.CatalogueIds(L"GetActiveTemes")) {
        EXPECT_TRUE(application->serverHashes.HasCounter(HashMap::Themes, id)) << id;
    }
    EXPECT_EQ(GetOptions().forceUpdate.load(), 0);
    // The advertising manager was started once; the search options were
    // built from the rubrics and saved.
    EXPECT_EQ(adv.starts, 1);
    EXPECT_TRUE(ProgramFileExists(L"\\data\\search.xml"));
}

// The load shows the bars but leaves the progress line to the downloads: the
// news download that it ends on starts the line (lock and pen) and its
// arrival hides it, and so does the next download.
TEST_F(FirstLoad, LeavesTheLineHiddenToTheDownloadsThatLockAndUnlock) {
    ScriptedAdvMgr::Install();
    RoutedMainPage routed(application);
    RoutingMainWindow& window = routed.window;
    CMainPage& page = routed.page;
    page.FirstLoad();
    EXPECT_EQ(page.ProgressLine().IsVisible(), 0) << "the load itself shows no line";
    ASSERT_EQ(page.CurrentPage(), &page.Section(SEC_NEWS));
    const WPARAM news = DataReadyParam(SEC_NEWS, PS_LIST);
    ASSERT_TRUE(window.PumpUntilDataReady(news, 20000));
    ASSERT_FALSE(g_ProgressSeen.empty()) << "the news were downloaded";
    for (const ProgressSeen& seen : g_ProgressSeen) {
        EXPECT_TRUE(seen.locked);
        EXPECT_TRUE(seen.lineShown);
        EXPECT_TRUE(seen.linePen);
    }
    EXPECT_GT(page.Section(SEC_NEWS).DocumentList()->RowCount(), 0);
    EXPECT_EQ(page.ProgressLine().IsVisible(), 0);
    EXPECT_FALSE(IsWindowVisible(page.ProgressLine().GetHwnd()));
    EXPECT_FALSE(page.InputLocked());
    EXPECT_EQ(GetCapture(), nullptr);

    // The next download: a rubric's documents, opened from its catalogue.
    g_ProgressSeen.clear();
    g_DataReady.clear();
    const int32_t rubric = service.CatalogueIds(L"GetRubrics").at(0);
    page.SwitchSection(SEC_RUBRICS, PS_CATALOGUE, 0);
    page.OnUserMessage(window.Get(), WM_CHANGE_PAGE_STATE, static_cast<WPARAM>(rubric), PS_OPEN);
    ASSERT_TRUE(window.PumpUntilDataReady(DataReadyParam(SEC_RUBRICS, PS_LIST), 20000));
    ASSERT_FALSE(g_ProgressSeen.empty()) << "the rubric's documents were downloaded";
    for (const ProgressSeen& seen : g_ProgressSeen) {
        EXPECT_TRUE(seen.locked && seen.lineShown && seen.linePen);
    }
    EXPECT_GT(page.Section(SEC_RUBRICS).DocumentList()->RowCount(), 0);
    EXPECT_EQ(page.ProgressLine().IsVisible(), 0);
    EXPECT_FALSE(page.InputLocked());
    EXPECT_EQ(GetCapture(), nullptr);
}

// Nothing the reader sees waits for a picture: the first load and a visit
// to each catalogue show their lists while the image thread can take no
// request, and every picture they want is left to it. A picture asked
// meanwhile was asked off the image thread; were it asked on this thread
// of a host that has hung, the load would wait here for the request limit.
TEST_F(FirstLoad, TheLoadAndEachCatalogueLeaveEveryPictureToTheImageThread) {
    ScriptedAdvMgr::Install();
    RoutedMainPage routed(application);
    RoutingMainWindow& window = routed.window;
    CMainPage& page = routed.page;
    HeldPictureQueue imageThread;
    const struct {
        int32_t section;
        const wchar_t* list;
    } catalogues[] = {{SEC_RUBRICS, L"GetRubrics"}, {SEC_ISSUES, L"GetCurrentIssues"}, {SEC_THEMES, L"GetActiveTemes"}};
    bool newsShown = false;
    SetUnboundRequestLimit(600000);
    const std::vector<ImageRequest> queued = imageThread.Hold([&] {
        page.FirstLoad();
        newsShown = window.PumpUntilDataReady(DataReadyParam(SEC_NEWS, PS_LIST), 60000);
        for (const auto& catalogue : catalogues) {
            page.SwitchSection(catalogue.section, PS_CATALOGUE, 0);
            EXPECT_EQ(page.CurrentPage(), &page.Section(catalogue.section));
            EXPECT_EQ(page.Section(catalogue.section).ContentList()->RowCount(),
                      static_cast<int32_t>(service.CatalogueIds(catalogue.list).size()))
                << catalogue.section;
        }
    });
    SetUnboundRequestLimit(30000);
    ASSERT_TRUE(newsShown);
    EXPECT_GT(page.Section(SEC_NEWS).DocumentList()->RowCount(), 0);
    for (const RecordedRequest& request : service.Requests()) {
        EXPECT_NE(request.Path().rfind("/pictures/", 0), 0u) << "asked off the image thread: " << request.target;
    }
    // The rubrics' pictures, the issues' covers and the news thumbnails.
    for (const std::string kind : {"/rubric-", "/cover-", "/thumb-"}) {
        const std::wstring wanted(kind.begin(), kind.end());
        EXPECT_TRUE(std::any_of(queued.begin(), queued.end(),
                                [&](const ImageRequest& request) { return request.url.find(wanted) != std::wstring::npos; }))
            << kind;
    }
}

TEST_F(FirstLoad, StartsTheAdvertisingManagerAgainstTheService) {
    TestParentWindow window;
    CMainPage page(window.Get(), application);
    page.Create();
    page.SetSize(480, 640);
    page.FirstLoad();
    // The configuration came from the service and was saved with the hashes.
    EXPECT_EQ(GetAdvMgr()->advUrlsLoaded.load(), 1);
    EXPECT_TRUE(ProgramFileExists(L"\\stat\\GetAdvUrls.adv"));
    EXPECT_TRUE(ProgramFileExists(L"\\stat\\hash.xml"));
    EXPECT_TRUE(ProgramFileExists(L"\\stat\\advdatabase.db"));
    EXPECT_FALSE(service.RequestsTo("/services/WinMobile.svc/GetAdvUrls").empty());
}

TEST_F(FirstLoad, ASectionChosenDuringTheLoadIsKept) {
    TestParentWindow window;
    CMainPage page(window.Get(), application);
    page.Create();
    page.SetSize(480, 640);
    application->currentSection = SEC_PHOTO;
    page.FirstLoad();
    EXPECT_EQ(application->currentSection.load(), SEC_PHOTO);
    EXPECT_EQ(page.CurrentPage(), nullptr);
}

// The store refuses the rubric list (as a full disk at first start leaves
// it): every step that reads it is guarded, and the load ends on the news.
TEST_F(FirstLoad, AStoreThatRefusesTheRubricsLeavesTheProgramRunning) {
    {
        SqliteDb db;
        db.Open(ProgramFolder() + L"\\data\\database.db");
        db.Execute("ALTER TABLE RubricList RENAME TO RubricListGone;");
    }
    TestParentWindow window;
    CMainPage page(window.Get(), application);
    page.Create();
    page.SetSize(480, 640);
    EXPECT_NO_THROW(page.FirstLoad());
    EXPECT_TRUE(IsWindow(window.Get()));
    EXPECT_FALSE(IsWindowVisible(page.LoadingView().GetHwnd()));
    EXPECT_TRUE(IsWindowVisible(page.TabBar().GetHwnd()));
    EXPECT_EQ(application->currentSection.load(), SEC_NEWS);
}

int g_ServiceBoxes = 0;
int g_PageBoxes = 0;
int WINAPI CountServiceBox(HWND, LPCWSTR, LPCWSTR, UINT) { return ++g_ServiceBoxes, IDOK; }
int WINAPI CountPageBox(HWND, LPCWSTR, LPCWSTR, UINT) { return ++g_PageBoxes, IDOK; }

// The first load on a page of its own with its boxes counted; then the news
// worker that its switch started ends, and its data arrive.
void LoadCountingBoxes(CApplication* application) {
    g_ServiceBoxes = 0;
    g_PageBoxes = 0;
    const ServiceMessageBoxFunction serviceBox = SetServiceMessageBoxFunction(&CountServiceBox);
    const ScreenMessageBoxFunction pageBox = SetScreenMessageBoxFunction(&CountPageBox);
    TestParentWindow window;
    CMainPage page(window.Get(), application);
    page.Create();
    page.SetSize(480, 640);
    page.FirstLoad();
    StopWorkers();
    AllowWorkers();
    page.OnUserMessage(window.Get(), WM_DATA_READY, DataReadyParam(SEC_NEWS, PS_LIST), 0);
    SetServiceMessageBoxFunction(serviceBox);
    SetScreenMessageBoxFunction(pageBox);
}

// Offline at a first start nothing is stored: the load's first request says
// so, and neither the catalogues it fills nor the news it ends on say it
// again.
TEST_F(FirstLoad, OfflineWithNothingStoredTheReaderIsToldOnce) {
    // No advertising threads: their requests would race the load's for the
    // one notice, and outlive the counting boxes.
    ScriptedAdvMgr::Install();
    HeardConnection device(L"connection = offline");
    g_LastRequestOk = true;
    LoadCountingBoxes(application);
    EXPECT_EQ(application->currentSection.load(), SEC_NEWS);
    EXPECT_EQ(g_ServiceBoxes, 1);
    EXPECT_EQ(g_PageBoxes, 0);
    g_LastRequestOk = true;
}

// The load needs each answer at once, on this thread: against a service
// that fails every request, each of the load's requests is tried once, so
// that a service that does not answer holds the load once per request.
TEST_F(FirstLoad, EachRequestOfTheLoadIsTriedOnce) {
    ScriptedAdvMgr::Install();
    LoopbackHttpServer failing;
    failing.SetHandler([](const RecordedRequest&) { return ScriptedReply::Status(503); });
    GetOptions().SetServiceHost(failing.Address());
    // The news that the load ends on never came, so its show asks it again
    // on a worker of its own: workers are held off, and what is counted is
    // the load's own.
    StopWorkers();
    LoadCountingBoxes(application);
    for (const char* request : {"version", "GetCurrentHashes"}) {
        EXPECT_EQ(failing.RequestsTo(std::string("/services/WinMobile.svc/") + request).size(), 1u) << request;
    }
    g_LastRequestOk = true;
}

TEST_F(FirstLoad, ACommandSignalOtherThan0To2ClosesBeforeAnythingLoads) {
    service.SetCommandSignal(7);
    TestParentWindow window;
    CMainPage page(window.Get(), application);
    page.Create();
    page.SetSize(480, 640);
    page.FirstLoad();
    EXPECT_FALSE(IsWindow(window.Get()));
    EXPECT_TRUE(service.RequestsTo("/services/WinMobile.svc/GetRubrics").empty());
}

TEST_F(FirstLoad, AnArticleLinkReadsTheArticleOrFetchesItOnceAndShowsItInThePage) {
    ScriptedAdvMgr::Install();
    TestParentWindow window;
    CMainPage page(window.Get(), application);
    page.Create();
    page.SetSize(480, 640);
    page.FirstLoad();
    ASSERT_NE(page.CurrentPage(), nullptr);
    const size_t before = service.RequestsTo("/services/WinMobile.svc/GetDocsByDocIdList/1007").size();
    // Not stored yet: fetched from the service by the page's worker, stored, shown.
    EXPECT_EQ(page.OnHotspot(page.CurrentPage()->Viewer().GetHwnd(), L"doc://1007"), 1);
    ASSERT_TRUE(PumpMessagesUntil([] { return RunningWorkerCount() == 0; }, 30000));
    page.OnUserMessage(window.Get(), WM_DATA_READY, DataReadyParam(SEC_CURRENT, PS_DOCUMENT), 1007);
    EXPECT_EQ(service.RequestsTo("/services/WinMobile.svc/GetDocsByDocIdList/1007").size(), before + 1);
    EXPECT_EQ(g_CurrentArticle.Get().id, 1007);
    // The page's own article now, for archive, refresh and rotation.
    EXPECT_EQ(page.CurrentPage()->documentId, 1007);
    EXPECT_EQ(page.CurrentPage()->article.id, 1007);
    // Shown now: no second request.
    EXPECT_EQ(page.OnHotspot(page.CurrentPage()->Viewer().GetHwnd(), L"doc://1007"), 1);
    EXPECT_EQ(service.RequestsTo("/services/WinMobile.svc/GetDocsByDocIdList/1007").size(), before + 1);
    EXPECT_EQ(g_CurrentArticle.Get().id, 1007);
}

}  // namespace
