// Lists that could not come: the service is gone while the device reports a
// connection. The page's list requests run their real workers at once on the
// test's thread, under the page's request as the dispatcher's workers carry
// it, and their WM_DATA_READY reaches a headless main page when the test
// says; and the same through the real dispatcher and its threads.
#include "LoopbackHttpServer.h"
#include "MessagePump.h"
#include "WorkerArrivalTest.h"
#include "core/Globals.h"
#include "core/Hashes.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "service/Application.h"
#include "service/ChangeCounters.h"
#include "service/CounterComparison.h"
#include "service/HttpClient.h"
#include "service/ListWorkers.h"
#include "service/ResponseBody.h"
#include "service/ServiceMessageBox.h"
#include "ui/MessageBox.h"
#include "service/UpdateDispatcher.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The lists the pages asked for: section and level.
std::vector<std::pair<int32_t, int32_t>> g_Asked;
// The boxes shown, the service client's and the page's.
std::atomic<int> g_Boxes{0};

int WINAPI CountBox(HWND, LPCWSTR, LPCWSTR, UINT) {
    ++g_Boxes;
    return IDOK;
}

// The dispatcher's answer: a list's worker run at once; other data are at
// hand.
int32_t RunListWorker(int32_t section, int32_t level, int32_t id) {
    g_Asked.emplace_back(section, level);
    if (level != PS_LIST) return 0;
    switch (section) {
        case SEC_NEWS: NewsUpdateThread(nullptr); break;
        case SEC_RUBRICS: RubricDocsUpdateThread(IdParameter(id)); break;
        case SEC_PHOTO: EventGalleryUpdateThread(nullptr); break;
        default: return 0;
    }
    return -1;
}

class UnloadedLists : public WorkerArrivalTest {
protected:
    void SetUp() override {
        WorkerArrivalTest::SetUp();
        // The rubrics catalogue is stored, as after an earlier start.
        if (rubricsStoredBefore) {
            Store(L"GetRubrics", &DbManager::UpdateRubricList);
            ReloadRubricList();
        }
        keptServiceBox_ = SetServiceMessageBoxFunction(&CountBox);
        // A start without the service: its change counters never came.
        keptCountersKnown_ = g_ServiceCountersKnown.load();
        g_ServiceCountersKnown = false;
    }
    void TearDown() override {
        g_ServiceCountersKnown = keptCountersKnown_;
        SetServiceMessageBoxFunction(keptServiceBox_);
        g_LastRequestOk = true;
        g_RubricList.Clear();
        g_RubricDocs.Clear();
        g_NewsItems.Clear();
        g_GalleryList.Clear();
        WorkerArrivalTest::TearDown();
    }

    // A fresh page whose requests run the list workers and whose boxes
    // count (both put back by the next page).
    void NewPage() {
        NewShell();
        SetUpdateRequestFunction(&RunListWorker);
        SetScreenMessageBoxFunction(&CountBox);
        g_Asked.clear();
        g_Boxes = 0;
    }
    void LoseTheService() { GetOptions().SetServiceHost(L"127.0.0.1:9"); }
    void BringBackTheService() { GetOptions().SetServiceHost(service.Address()); }
    // The data that the workers run meanwhile brought reach the page.
    void DeliverArrived() {
        for (const RecordedMessage& m : shell->parent.Take()) {
            if (m.message == WM_DATA_READY) Page().OnUserMessage(shell->parent.Get(), m.message, m.wParam, m.lParam);
        }
    }
    // The reader taps the section's tab, and what its show asked for comes.
    void TapTab(int32_t section) {
        Page().OnUserMessage(shell->parent.Get(), WM_TAB_SELECTED, 300 + section, section);
        DeliverArrived();
    }
    // Whether SetUp stores the rubrics catalogue.
    bool rubricsStoredBefore = true;

    size_t TimesAsked(int32_t section) const {
        size_t times = 0;
        for (const auto& asked : g_Asked) times += asked == std::make_pair(section, PS_LIST) ? 1 : 0;
        return times;
    }

private:
    ServiceMessageBoxFunction keptServiceBox_ = nullptr;
    bool keptCountersKnown_ = false;
};

// The news that the first load opens, the photo section's galleries shown
// for the first time and a rubric opened: each could not come. The page
// says so in its line (never "empty") and, once the service is back, asks
// for the list again at the next show of its tab.
TEST_F(UnloadedLists, AListThatCouldNotComeSaysSoAndIsAskedAgainAtItsNextShow) {
    struct Row {
        const char* name;
        int32_t section;
        std::function<void()> show;
    };
    const Row rows[] = {
        {"the news of the first load", SEC_NEWS,
         [&] {
             Section(SEC_NEWS).QuietNextLoad();
             Page().SwitchSection(SEC_NEWS, PS_LIST, 0);
             DeliverArrived();
         }},
        {"the photo section's galleries", SEC_PHOTO, [&] { TapTab(SEC_PHOTO); }},
        {"a rubric", SEC_RUBRICS,
         [&] {
             TapTab(SEC_RUBRICS);
             Page().OnUserMessage(shell->parent.Get(), WM_CHANGE_PAGE_STATE, 1, PS_OPEN);
             DeliverArrived();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NewPage();
        LoseTheService();
        row.show();
        CContentPage& page = Section(row.section);
        ASSERT_EQ(Page().CurrentPage(), &page);
        ASSERT_EQ(page.state, PS_LIST);
        EXPECT_EQ(TimesAsked(row.section), 1u);
        EXPECT_EQ(page.DocumentList()->RowCount(), 0);
        EXPECT_EQ(page.DocumentList()->emptyNote.load(), EmptyNote::NotLoaded);
        // The outage is told once.
        EXPECT_EQ(g_Boxes.load(), 1);
        // The service is back; the reader goes to another tab and returns.
        BringBackTheService();
        TapTab(row.section == SEC_NEWS ? SEC_RUBRICS : SEC_NEWS);
        g_Asked.clear();
        TapTab(row.section);
        ASSERT_EQ(page.state, PS_LIST);
        EXPECT_EQ(TimesAsked(row.section), 1u);
        EXPECT_GT(page.DocumentList()->RowCount(), 0);
        EXPECT_EQ(page.DocumentList()->emptyNote.load(), EmptyNote::None);
    }
}

// Asked for again while the service is still gone, the list says again that
// it could not come, without another box.
TEST_F(UnloadedLists, AskedAgainWhileStillGoneItSaysSoWithoutAnotherBox) {
    NewPage();
    LoseTheService();
    TapTab(SEC_PHOTO);
    ASSERT_EQ(Section(SEC_PHOTO).DocumentList()->emptyNote.load(), EmptyNote::NotLoaded);
    TapTab(SEC_NEWS);
    g_Asked.clear();
    g_Boxes = 0;
    TapTab(SEC_PHOTO);
    EXPECT_EQ(TimesAsked(SEC_PHOTO), 1u);
    EXPECT_EQ(Section(SEC_PHOTO).DocumentList()->emptyNote.load(), EmptyNote::NotLoaded);
    EXPECT_EQ(g_Boxes.load(), 0);
}

// A starter that asks the service nothing and reads the store, which holds
// none of the list, and learns nothing of whether it came.
int32_t ReadTheStore(int32_t section, int32_t level, int32_t) {
    g_Asked.emplace_back(section, level);
    return 0;
}

// Asked again at its next show, when nothing is asked of the service and
// nothing says the list came, the page keeps saying that the list could not
// come, never that it is empty.
TEST_F(UnloadedLists, AskedAgainWithoutARequestItStillSaysItCouldNotCome) {
    NewPage();
    LoseTheService();
    TapTab(SEC_PHOTO);
    ASSERT_EQ(Section(SEC_PHOTO).DocumentList()->emptyNote.load(), EmptyNote::NotLoaded);
    BringBackTheService();
    TapTab(SEC_NEWS);
    SetUpdateRequestFunction(&ReadTheStore);
    g_Asked.clear();
    g_Boxes = 0;
    TapTab(SEC_PHOTO);
    EXPECT_EQ(TimesAsked(SEC_PHOTO), 1u);
    EXPECT_EQ(Section(SEC_PHOTO).DocumentList()->RowCount(), 0);
    EXPECT_EQ(Section(SEC_PHOTO).DocumentList()->emptyNote.load(), EmptyNote::NotLoaded);
    EXPECT_EQ(g_Boxes.load(), 0);
}

// The real dispatcher, its answers counted: each worker that it starts
// ends with one WM_DATA_READY.
std::atomic<int> g_WorkersStarted{0};

int32_t CountWorkers(int32_t section, int32_t level, int32_t id) {
    g_Asked.emplace_back(section, level);
    const int32_t answer = RequestUpdate(section, level, id);
    if (answer == kUpdateStarted) ++g_WorkersStarted;
    return answer;
}

// Pages on the real dispatcher and its worker threads.
class ListsThroughTheWorkers : public UnloadedLists {
protected:
    void TearDown() override {
        GetOptions().autoupdate = 1;
        GetOptions().forceUpdate = 0;
        UnloadedLists::TearDown();
    }
    void NewRealPage(bool autoupdate) {
        NewPage();
        SetUpdateRequestFunction(&CountWorkers);
        GetOptions().autoupdate = autoupdate ? 1 : 0;
        GetOptions().forceUpdate = 0;
        g_ServiceCountersKnown = false;
        g_WorkersStarted = 0;
        delivered_ = 0;
    }
    // Hands each worker's data message to the page as the main window
    // would, until every worker started so far has ended.
    void AwaitWorkers() {
        const bool ended = PumpMessagesUntil([&] {
            for (const RecordedMessage& m : shell->parent.Take(false)) {
                if (m.message != WM_DATA_READY) continue;
                ++delivered_;
                Page().OnUserMessage(shell->parent.Get(), m.message, m.wParam, m.lParam);
            }
            return delivered_ >= g_WorkersStarted.load();
        }, 60000);
        ASSERT_TRUE(ended) << "a worker did not end";
    }
    void Tap(int32_t section) {
        Page().OnUserMessage(shell->parent.Get(), WM_TAB_SELECTED, 300 + section, section);
        AwaitWorkers();
    }
    void Refresh() {
        Page().OnCommandBar(shell->parent.Get(), 0, CB_UPDATE);
        AwaitWorkers();
    }

private:
    int delivered_ = 0;
};

// The same through the real dispatcher and its worker threads, with
// automatic updates on and off, as after an offline first start (the
// service's change counters never came).
class UnloadedListsOfTheWorkers : public ListsThroughTheWorkers, public testing::WithParamInterface<bool> {};

// Every kind of list: the news, the photo section's galleries, a rubric's
// articles and a catalogue. Offline it could not come (with automatic
// updates off, at Refresh); with the service back, the next show of its tab
// brings it.
TEST_P(UnloadedListsOfTheWorkers, AListThatCouldNotComeComesAtItsNextShow) {
    const bool autoupdate = GetParam();
    struct Row {
        const char* name;
        int32_t section;
        std::function<void()> show;
        std::function<CItemListCtrl*()> list;
    };
    const Row rows[] = {
        {"the news", SEC_NEWS, [&] { Tap(SEC_NEWS); }, [&] { return Section(SEC_NEWS).DocumentList(); }},
        {"the photo section's galleries", SEC_PHOTO, [&] { Tap(SEC_PHOTO); },
         [&] { return Section(SEC_PHOTO).DocumentList(); }},
        {"a rubric", SEC_RUBRICS,
         [&] {
             Tap(SEC_RUBRICS);
             Page().OnUserMessage(shell->parent.Get(), WM_CHANGE_PAGE_STATE, 1, PS_OPEN);
             AwaitWorkers();
         },
         [&] { return Section(SEC_RUBRICS).DocumentList(); }},
        {"the themes catalogue", SEC_THEMES, [&] { Tap(SEC_THEMES); },
         [&] { return Section(SEC_THEMES).ContentList(); }},
    };
    // Each row's list is its own: the store holds none of them before.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NewRealPage(autoupdate);
        LoseTheService();
        row.show();
        if (!autoupdate) Refresh();
        ASSERT_EQ(Page().CurrentPage(), &Section(row.section));
        EXPECT_EQ(row.list()->RowCount(), 0);
        EXPECT_EQ(row.list()->emptyNote.load(), EmptyNote::NotLoaded);
        BringBackTheService();
        Tap(row.section == SEC_NEWS ? SEC_RUBRICS : SEC_NEWS);
        Tap(row.section);
        EXPECT_GT(row.list()->RowCount(), 0);
        EXPECT_EQ(row.list()->emptyNote.load(), EmptyNote::None);
    }
}

INSTANTIATE_TEST_SUITE_P(Autoupdate, UnloadedListsOfTheWorkers, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// What keeps a list from coming in the table below.
enum class Fault {
    FirstStartWithoutService,  // gone from the start: the counters never came
    TooLarge,                  // the list's reply is refused for its size
    OtherKind,                 // the list's request is answered with another reply
    CountersRefused,           // the change counters are answered with another reply
    Outage,                    // gone after the counters came
    DeviceOffline,             // the device has no connection
};

// What the reader shows between the list that did not come and its next show.
enum class Between { AnotherTab, AnotherListOfTheLevel };

struct ArrivalRow {
    const char* name;
    Fault fault;
    Between between;
};

const ArrivalRow kArrivalRows[] = {
    {"OfflineFirstStartThenBack", Fault::FirstStartWithoutService, Between::AnotherTab},
    {"ReplyRefusedForItsSize", Fault::TooLarge, Between::AnotherTab},
    {"ReplyOfAnotherKind", Fault::OtherKind, Between::AnotherTab},
    {"CountersRefused", Fault::CountersRefused, Between::AnotherTab},
    {"AnotherListOfTheLevelBetween", Fault::Outage, Between::AnotherListOfTheLevel},
    {"AnotherTabBetween", Fault::Outage, Between::AnotherTab},
    {"DeviceOfflineThenConnected", Fault::DeviceOffline, Between::AnotherTab},
};

// The lists, each with its page's section, level, request and the request
// of the list shown between on the same level.
enum class ShownList { News, RubricDocs, RubricCatalogue, IssueCatalogue, ThemeDocs, Galleries };

const char* const kShownListNames[] = {"News",           "ARubricsList", "RubricCatalogue",
                                       "IssueCatalogue", "ATheme",       "Galleries"};

using ArrivalCase = std::tuple<bool, int, int>;  // autoupdate, row, list

// The service as a proxy in front of the sample service, which refuses the
// list's reply (or the change counters) as the row says.
class ListArrivalTable : public ListsThroughTheWorkers, public testing::WithParamInterface<ArrivalCase> {
protected:
    // The rubric catalogue is the one list here that the store holds before
    // (the rubrics' lists are opened from it), unless it is the list shown.
    ListArrivalTable() { rubricsStoredBefore = List() != ShownList::RubricCatalogue; }

    void SetUp() override {
        ListsThroughTheWorkers::SetUp();
        ASSERT_TRUE(proxy_.IsListening());
        proxy_.SetHandler([this](const RecordedRequest& request) { return Answer(request); });
        // The catalogues that the rubric's and the theme's lists are opened
        // from, stored as after an earlier start.
        Store(L"GetActiveTemes", &DbManager::UpdateThemeList);
        ReloadThemeList();
    }

    const ArrivalRow& Row() const { return kArrivalRows[std::get<1>(GetParam())]; }
    ShownList List() const { return static_cast<ShownList>(std::get<2>(GetParam())); }

    // The first of the catalogue's lists that holds articles, and another one.
    std::pair<int32_t, int32_t> TwoLists(const wchar_t* catalogue, const wchar_t* docs) const {
        std::vector<int32_t> withArticles;
        for (int32_t id : service.CatalogueIds(catalogue)) {
            if (!service.DocumentIds(docs + std::to_wstring(id)).empty()) withArticles.push_back(id);
        }
        EXPECT_GE(withArticles.size(), 2u);
        return withArticles.size() >= 2 ? std::make_pair(withArticles[0], withArticles[1]) : std::make_pair(0, 0);
    }
    // The list's request, as the service names it.
    std::wstring Request(int32_t id) const {
        switch (List()) {
            case ShownList::News: return L"GetNewsAllShort/" + std::to_wstring(NormalisedNewsPeriod());
            case ShownList::RubricDocs: return L"GetDocsByRubric/" + std::to_wstring(id);
            case ShownList::RubricCatalogue: return L"GetRubrics";
            case ShownList::IssueCatalogue: return L"GetCurrentIssues";
            case ShownList::ThemeDocs: return L"GetDocsForTheme/" + std::to_wstring(id);
            default: return L"GetEventGallery";
        }
    }
    int32_t ListSection() const {
        switch (List()) {
            case ShownList::News: return SEC_NEWS;
            case ShownList::RubricDocs:
            case ShownList::RubricCatalogue: return SEC_RUBRICS;
            case ShownList::IssueCatalogue: return SEC_ISSUES;
            case ShownList::ThemeDocs: return SEC_THEMES;
            default: return SEC_PHOTO;
        }
    }
    bool OpensAList() const { return List() == ShownList::RubricDocs || List() == ShownList::ThemeDocs; }
    CItemListCtrl* ShownControl() {
        CContentPage& page = Section(ListSection());
        const bool catalogue = List() == ShownList::RubricCatalogue || List() == ShownList::IssueCatalogue;
        return catalogue ? page.ContentList() : page.DocumentList();
    }
    // The section of another list of the same level, for the lists that are
    // their section's only one.
    int32_t SectionOfAnotherList() const {
        switch (List()) {
            case ShownList::News: return SEC_PHOTO;
            case ShownList::Galleries: return SEC_NEWS;
            case ShownList::RubricCatalogue: return SEC_ISSUES;
            default: return SEC_RUBRICS;
        }
    }

    // The list shown from its tab (a rubric's or theme's opened from the
    // catalogue, unless the tab shows it still).
    void ShowList(int32_t id) {
        Tap(ListSection());
        if (OpensAList() && Section(ListSection()).state != PS_LIST) Open(id);
    }
    void Open(int32_t id) {
        Page().OnUserMessage(shell->parent.Get(), WM_CHANGE_PAGE_STATE, WPARAM(id), PS_OPEN);
        AwaitWorkers();
    }
    void Back() {
        Page().OnUserMessage(shell->parent.Get(), WM_NAVIGATE, 0, NAV_BACK);
        AwaitWorkers();
    }
    // What the reader shows between.
    void ShowBetween(int32_t otherId) {
        if (Row().between == Between::AnotherListOfTheLevel && OpensAList()) {
            Back();
            Open(otherId);
            Back();
        } else if (Row().between == Between::AnotherListOfTheLevel) {
            Tap(SectionOfAnotherList());
        } else {
            Tap(ListSection() == SEC_NEWS ? SEC_RUBRICS : SEC_NEWS);
        }
    }

    void SetFault(Fault fault, std::wstring refused) {
        std::lock_guard<std::mutex> hold(lock_);
        fault_ = fault;
        refused_ = std::move(refused);
    }
    void ClearFault() { SetFault(Fault::Outage, std::wstring()); }
    void UseProxy() { GetOptions().SetServiceHost(proxy_.Address()); }
    // The counters as the start got them: unknown (none kept from an
    // earlier start of the process), or the service's.
    void StartWithCounters(bool known) {
        g_ServiceCountersKnown = false;
        Hashes& service = application->serverHashes;
        for (std::atomic<int32_t>* counter : {&service.allnews, &service.eventgallery, &service.activethemes,
                                              &service.allrubrics, &service.allissues, &service.newsoneday,
                                              &service.newsthreeday, &service.newssevenday}) {
            *counter = 0;
        }
        for (HashMap map : {HashMap::Rubrics, HashMap::Issues, HashMap::Themes, HashMap::PhotoGalleries}) {
            service.ReplaceMap(map, {});
        }
        if (known) {
            application->GetCurrentHashes();
            ASSERT_TRUE(g_ServiceCountersKnown.load());
        }
    }

private:
    ScriptedReply Answer(const RecordedRequest& request) {
        static const std::string prefix = "/services/WinMobile.svc/";
        const std::string path = request.Path();
        if (path.compare(0, prefix.size(), prefix) != 0) return ScriptedReply::Status(404);
        const std::wstring name(path.begin() + prefix.size(), path.end());
        std::lock_guard<std::mutex> hold(lock_);
        if (name == refused_ && fault_ == Fault::TooLarge) {
            return ScriptedReply::Ok(std::string(static_cast<size_t>(kMaxReplyBytes) + 1, ' '));
        }
        if (name == refused_ && (fault_ == Fault::OtherKind || fault_ == Fault::CountersRefused)) {
            // A whole reply of the service's, of another request.
            return ScriptedReply::Ok(service.Reply(name == L"GetRubrics" ? L"GetCurrentIssues" : L"GetRubrics"));
        }
        const std::string reply = service.Reply(name);
        return reply.empty() ? ScriptedReply::Status(404) : ScriptedReply::Ok(reply);
    }

    LoopbackHttpServer proxy_;
    std::mutex lock_;
    Fault fault_ = Fault::Outage;
    std::wstring refused_;
};

// Whatever kept the list from coming, the page says that it could not come
// (never that it is empty) until it comes, and it comes at its next show,
// with automatic updates on and off.
TEST_P(ListArrivalTable, AListThatDidNotComeSaysSoAndComesAtItsNextShow) {
    const bool autoupdate = std::get<0>(GetParam());
    const Fault fault = Row().fault;
    std::pair<int32_t, int32_t> lists(0, 0);
    if (List() == ShownList::RubricDocs) lists = TwoLists(L"GetRubrics", L"GetDocsByRubric/");
    if (List() == ShownList::ThemeDocs) lists = TwoLists(L"GetActiveTemes", L"GetDocsForTheme/");
    UseProxy();
    NewRealPage(autoupdate);
    switch (fault) {
        case Fault::FirstStartWithoutService:
            StartWithCounters(false);
            LoseTheService();
            break;
        case Fault::CountersRefused:
            SetFault(fault, L"GetCurrentHashes");
            StartWithCounters(false);
            application->GetCurrentHashes();
            ASSERT_FALSE(g_ServiceCountersKnown.load());
            break;
        case Fault::Outage:
            StartWithCounters(true);
            LoseTheService();
            break;
        case Fault::DeviceOffline:
            StartWithCounters(true);
            device.Rewrite(L"connection = offline");
            break;
        default:
            StartWithCounters(true);
            SetFault(fault, Request(lists.first));
            break;
    }

    ShowList(lists.first);
    ASSERT_EQ(Page().CurrentPage(), &Section(ListSection()));
    CItemListCtrl* list = ShownControl();
    ASSERT_NE(list, nullptr);
    if (list->RowCount() == 0) {
        EXPECT_EQ(list->emptyNote.load(), EmptyNote::NotLoaded);
    } else {
        // Only refused counters let it come at once.
        EXPECT_EQ(fault, Fault::CountersRefused);
    }
    EXPECT_NE(list->emptyNote.load(), EmptyNote::Empty);

    // The service answers again (the counters stay refused in their row).
    if (fault != Fault::CountersRefused) ClearFault();
    device.Rewrite(L"connection = connected");
    UseProxy();
    ShowBetween(lists.second);
    ShowList(lists.first);
    ASSERT_EQ(Page().CurrentPage(), &Section(ListSection()));
    if (OpensAList()) {
        ASSERT_EQ(Section(ListSection()).listId, lists.first);
    }
    EXPECT_GT(list->RowCount(), 0);
    EXPECT_EQ(list->emptyNote.load(), EmptyNote::None);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, ListArrivalTable,
    testing::Combine(testing::Bool(), testing::Range(0, static_cast<int>(std::size(kArrivalRows))),
                     testing::Range(0, static_cast<int>(std::size(kShownListNames)))),
    [](const testing::TestParamInfo<ArrivalCase>& info) {
        return std::string(std::get<0>(info.param) ? "AutoupdateOn_" : "AutoupdateOff_") +
               kArrivalRows[std::get<1>(info.param)].name + "_" + kShownListNames[std::get<2>(info.param)];
    });

}  // namespace
