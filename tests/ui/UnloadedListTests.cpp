// Lists that could not come: the service is gone while the device reports a
// connection. The page's list requests run their real workers at once on the
// test's thread, under the page's request as the dispatcher's workers carry
// it, and their WM_DATA_READY reaches a headless main page when the test
// says; and the same through the real dispatcher and its threads.
#include "MessagePump.h"
#include "WorkerArrivalTest.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "service/ChangeCounters.h"
#include "service/HttpClient.h"
#include "service/ListWorkers.h"
#include "service/ServiceMessageBox.h"
#include "ui/MessageBox.h"
#include "service/UpdateDispatcher.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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
        Store(L"GetRubrics", &DbManager::UpdateRubricList);
        ReloadRubricList();
        keptServiceBox_ = SetServiceMessageBoxFunction(&CountBox);
    }
    void TearDown() override {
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
    size_t TimesAsked(int32_t section) const {
        size_t times = 0;
        for (const auto& asked : g_Asked) times += asked == std::make_pair(section, PS_LIST) ? 1 : 0;
        return times;
    }

private:
    ServiceMessageBoxFunction keptServiceBox_ = nullptr;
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

// A starter that asks the service nothing (the counters say nothing
// changed) and reads the store, which holds none of the list; it notes
// whether it was asked as Refresh asks.
bool g_AskedForced = false;

int32_t ReadTheStore(int32_t section, int32_t level, int32_t) {
    g_Asked.emplace_back(section, level);
    g_AskedForced = GetOptions().forceUpdate != 0;
    return 0;
}

// Asked again at its next show, the list is asked for as Refresh asks it;
// when even so nothing is asked of the service, the page keeps saying that
// the list could not come, never that it is empty.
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
    EXPECT_TRUE(g_AskedForced);
    EXPECT_EQ(Section(SEC_PHOTO).DocumentList()->RowCount(), 0);
    EXPECT_EQ(Section(SEC_PHOTO).DocumentList()->emptyNote.load(), EmptyNote::NotLoaded);
    EXPECT_EQ(g_Boxes.load(), 0);
    GetOptions().forceUpdate = 0;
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

// The same through the real dispatcher and its worker threads, with
// automatic updates on and off, as after an offline first start (the
// service's change counters never came).
class UnloadedListsOfTheWorkers : public UnloadedLists, public testing::WithParamInterface<bool> {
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

}  // namespace
