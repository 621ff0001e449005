// The statistics page of the list on the screen: rubric 1's articles are
// reloaded for the rubrics page, another list is read before that page
// fills or shows, and the page, the one the screens hand to the advertising
// manager and the banners asked for and tapped all stay rubric 1's. The real
// workers run against the in-process sample service on the test's thread;
// their WM_DATA_READY reaches a headless main page as the main window would
// hand it over.
#include "MessageWindow.h"
#include "ServiceReplyName.h"
#include "WorkerArrivalTest.h"
#include "core/DateTime.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Sections.h"
#include "sample/SampleService.h"
#include "service/ListWorkers.h"
#include "service/ServiceWindow.h"
#include "service/UpdateAll.h"
#include "service/UpdateDispatcher.h"
#include "store/DbManager.h"
#include "ui/MessageBox.h"
#include "ui/SearchPanel.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The pages of the sample's replies (rubric-1.xml, news-1.xml, ...).
constexpr int32_t kRubricPage = 111;
constexpr int32_t kNewsPage = 101;
constexpr int32_t kIssuePage = 141;
constexpr int32_t kSearchPage = 170;
constexpr int32_t kRubricListPage = 110;
constexpr int32_t kIssueListPage = 140;
constexpr int32_t kThemeListPage = 130;
constexpr int32_t kGalleryListPage = 150;

template <typename Record>
int32_t PageOf(const SharedRecordList<Record>& list) {
    return list.ReadWithPage([](const std::vector<Record>&, int32_t page) { return page; });
}

// The main window of an update-all pass: runs the test's step when the pass
// locks the input at its start.
std::function<void()> g_AtPassStart;
LRESULT CALLBACK PassMainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LOCK_INPUT && wParam == 0 && g_AtPassStart) std::exchange(g_AtPassStart, nullptr)();
    return DefWindowProcW(window, message, wParam, lParam);
}

int WINAPI YesBox(HWND, LPCWSTR, LPCWSTR, UINT) {
    return IDYES;
}

// A search the sample service answers with one article (the words
// percent-encoded as the search panel sends them).
std::wstring SearchQuery() {
    std::wstring path = L"/";
    for (const wchar_t letter : std::wstring(L"severstal")) {
        wchar_t escaped[4];
        swprintf(escaped, 4, L"%%%02x", static_cast<unsigned>(letter));
        path += escaped;
    }
    return path + L"/" + SearchDateRange(30) + L"/3/5";
}

class ShownStatPage : public WorkerArrivalTest {
protected:
    void SetUp() override {
        WorkerArrivalTest::SetUp();
        adv->place = 2;
        adv->kind = 1;
        // The catalogues as a first load leaves them: the search panel reads
        // the rubrics, and an issue's articles are listed under its row.
        SampleDataSet data({DefaultSampleDataFolder(), L"", service.Address()});
        std::wstring rubrics;
        std::wstring issues;
        ASSERT_TRUE(data.Reply(L"GetRubrics", rubrics));
        ASSERT_TRUE(data.Reply(L"GetCurrentIssues", issues));
        ASSERT_EQ(GetDbManager()->UpdateRubricList(ReplyOf(L"GetRubrics", rubrics)), 1);
        ASSERT_EQ(GetDbManager()->UpdateIssueList(ReplyOf(L"GetCurrentIssues", issues)), 1);
        NewShell();
    }
    void TearDown() override {
        g_SearchItems.clear();
        WorkerArrivalTest::TearDown();
    }

    // The reader opens rubric 1; its worker is started (the test runs it).
    void OpenRubric() {
        Answer(0);
        Page().SwitchSection(SEC_RUBRICS, PS_REFRESH, 0);
        Answer(-1);
        Section(SEC_RUBRICS).SetState(PS_OPEN, 1, 0);
        ASSERT_EQ(Section(SEC_RUBRICS).state, PS_LIST);
    }
    // Hands the kept data messages to the page, and then the list banner
    // requests that showing a list sends the main window.
    void DeliverWithBanners() {
        Deliver();
        AskListBanners();
    }
    void AskListBanners() {
        for (const RecordedMessage& m : shell->parent.Take(false)) {
            if (m.message == WM_SHOW_LIST_BANNER) Page().OnUserMessage(shell->parent.Get(), m.message, 0, 0);
        }
    }
    // The news list shown, and then the news article id brought by its
    // worker and shown.
    void ShowNewsArticle(int32_t id) {
        Answer(0);
        Page().SwitchSection(SEC_NEWS, PS_REFRESH, 0);
        Answer(-1);
        Section(SEC_NEWS).SetState(PS_OPEN, id, 0);
        RunWorker(OpenDocumentThread, PageRequestParameter(SEC_NEWS, id));
        Deliver();
        ASSERT_EQ(Section(SEC_NEWS).state, PS_DOCUMENT);
        ASSERT_EQ(Section(SEC_NEWS).article.id, id);
    }
    // The gallery of the article shown, brought by its worker.
    void ShowArticleGallery(int32_t galleryId) {
        Answer(-1);
        Section(SEC_NEWS).SetState(PS_OPEN, galleryId, 0);
        RunWorker(PhotoGalleryUpdateThread, PageRequestParameter(SEC_NEWS, galleryId));
        Deliver();
        ASSERT_EQ(Section(SEC_NEWS).state, PS_PHOTO);
        ASSERT_FALSE(Section(SEC_NEWS).photos.empty());
    }
    // Rubric 1's articles shown in the rubrics, then the news tab again.
    void VisitRubricList() {
        OpenRubric();
        RunWorker(RubricDocsUpdateThread, IdParameter(1));
        DeliverWithBanners();
        ASSERT_EQ(Page().ShownStatPage(), kRubricPage);
        Page().OnUserMessage(shell->parent.Get(), WM_TAB_SELECTED, 300, SEC_NEWS);
    }
    static int32_t StoredStatPage(int32_t articleId) {
        ArticleRecord article;
        GetDbManager()->ReadArticle(articleId, article);
        return article.statPage;
    }
    // A tap on the banner at the end of the news article shown.
    int32_t TapArticleBanner() {
        adv->clicks.clear();
        Page().OnHotspot(Section(SEC_NEWS).Viewer().GetHwnd(), L"adv:");
        return adv->clicks.empty() ? -1 : adv->clicks.back().statPage;
    }
    // A tap on the banner row of the list shown.
    void TapBannerRow() {
        Page().OnUserMessage(shell->parent.Get(), WM_CHANGE_PAGE_STATE, static_cast<WPARAM>(-1), MAKELPARAM(30, 100));
    }
};

// Each row reloads rubric 1's articles for the rubrics page and has another
// list read before that page fills or shows; it answers the page that read
// gave its own list, which must not reach the rubrics page.
TEST_F(ShownStatPage, AListReadForAnotherScreenLeavesThePageOfTheListShown) {
    struct Row {
        const char* name;
        std::function<int32_t()> run;
        int32_t otherPage;
    };
    const Row rows[] = {
        {"the news refreshed by their worker",
         [&] {
             OpenRubric();
             RunWorker(RubricDocsUpdateThread, IdParameter(1));
             RunWorker(NewsUpdateThread, nullptr);
             DeliverWithBanners();
             return PageOf(g_NewsItems);
         },
         kNewsPage},
        {"another section's list worker",
         [&] {
             OpenRubric();
             RunWorker(RubricDocsUpdateThread, IdParameter(1));
             RunWorker(IssueDocsUpdateThread, IdParameter(101));
             DeliverWithBanners();
             return PageOf(g_IssueDocs);
         },
         kIssuePage},
        {"a search worker",
         [&] {
             OpenRubric();
             RunWorker(RubricDocsUpdateThread, IdParameter(1));
             RunWorker(SearchThread, new std::wstring(SearchQuery()));
             DeliverWithBanners();
             return PageOf(g_SearchResults);
         },
         kSearchPage},
        {"the search panel reading the rubrics",
         [&] {
             OpenRubric();
             RunWorker(RubricDocsUpdateThread, IdParameter(1));
             int32_t newList = 0;
             EXPECT_EQ(BuildSearchItems(newList), 1);
             EXPECT_EQ(newList, 1);
             DeliverWithBanners();
             std::vector<RubricRecord> read;
             return GetDbManager()->ReadRubricList(read).value_or(0);
         },
         kRubricListPage},
        {"an update-all pass reading the catalogues",
         [&] {
             // The rubric's worker ends after the pass began and its data
             // are filled after the pass.
             OpenRubric();
             const HWND passWindow = CreateMessageWindow(L"ShownStatPagePass", &PassMainWindow);
             const HWND indicator = CreateMessageWindow();
             SetRequestNotifyWindow(passWindow);
             g_AtPassStart = [&] {
                 SetRequestNotifyWindow(shell->parent.Get());
                 RunWorker(RubricDocsUpdateThread, IdParameter(1));
             };
             UpdateAllThread(indicator);
             EXPECT_FALSE(g_AtPassStart);
             DestroyWindow(indicator);
             DestroyWindow(passWindow);
             DeliverWithBanners();
             return PageOf(g_IssueList);
         },
         kIssueListPage},
        {"the news shown while the rubric's articles arrive",
         [&] {
             OpenRubric();
             RunWorker(RubricDocsUpdateThread, IdParameter(1));
             // The reader goes to the news, which their worker refreshes.
             Page().SwitchSection(SEC_NEWS, PS_REFRESH, 0);
             RunWorker(NewsUpdateThread, nullptr);
             DeliverWithBanners();
             EXPECT_EQ(Page().ShownStatPage(), kNewsPage);
             // Back in the rubrics: the list filled while hidden.
             Page().OnUserMessage(shell->parent.Get(), WM_TAB_SELECTED, 302, SEC_RUBRICS);
             AskListBanners();
             return PageOf(g_NewsItems);
         },
         kNewsPage},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        adv->bannerPages.clear();
        adv->pixelPages.clear();
        adv->clicks.clear();
        EXPECT_EQ(row.run(), row.otherPage);
        CContentPage& rubrics = Section(SEC_RUBRICS);
        ASSERT_EQ(Page().CurrentPage(), &rubrics);
        ASSERT_EQ(rubrics.state, PS_LIST);
        ASSERT_GT(rubrics.DocumentList()->RowCount(), 1);
        EXPECT_EQ(rubrics.statPage, kRubricPage);
        EXPECT_EQ(Page().ShownStatPage(), kRubricPage);
        // The list banner, the counting pixel and a tap on the banner row.
        ASSERT_FALSE(adv->bannerPages.empty());
        EXPECT_EQ(adv->bannerPages.back(), kRubricPage);
        ASSERT_FALSE(adv->pixelPages.empty());
        EXPECT_EQ(adv->pixelPages.back(), kRubricPage);
        TapBannerRow();
        ASSERT_FALSE(adv->clicks.empty());
        EXPECT_EQ(adv->clicks.back().statPage, kRubricPage);
        NewShell();
    }
}

// In the archive, the saved copy of an article counts on no page and may be
// deleted; an article that is not saved (a saved one's link led to it)
// shows as it does elsewhere: it counts on its own page and may be saved.
TEST_F(ShownStatPage, InTheArchiveOnlyTheSavedCopyIsTheArchives) {
    ShowNewsArticle(1005);
    Section(SEC_NEWS).SetState(PS_BACK, 0, 0);
    ShowNewsArticle(1027);
    GetDbManager()->SaveArticleToArchive(1005, 0);
    ASSERT_TRUE(GetDbManager()->IsDocArchived(1005));
    ASSERT_FALSE(GetDbManager()->IsDocArchived(1027));
    ASSERT_NE(StoredStatPage(1027), 0);
    Answer(0);
    CContentPage& archive = Section(SEC_ARCHIVE);
    const struct {
        int32_t article;
        int32_t page;
        int32_t action;
    } rows[] = {{1027, StoredStatPage(1027), CB_ADD_TO_ARCHIVE}, {1005, 0, CB_DELETE}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.article);
        if (archive.state == PS_DOCUMENT) archive.SetState(PS_BACK, 0, 0);
        Page().SwitchSection(SEC_ARCHIVE, PS_DOCUMENT, row.article);
        ASSERT_EQ(Page().CurrentPage(), &archive);
        ASSERT_EQ(archive.state, PS_DOCUMENT);
        ASSERT_EQ(archive.article.id, row.article);
        EXPECT_EQ(Page().ShownStatPage(), row.page);
        EXPECT_EQ(Page().CommandBar().State(), row.action);
    }
}

// Each row shows a news article again without building its page anew; a
// tap on its banner then counts on the article's own page, not on the page
// of what was shown between.
TEST_F(ShownStatPage, AnArticleShownAgainCountsItsBannerOnItsOwnPage) {
    Store(L"GetEventGallery", &DbManager::UpdateGalleryList);
    struct Row {
        const char* name;
        int32_t article;
        std::function<void()> run;
    };
    const Row rows[] = {
        {"its tab", 1005,
         [&] {
             ShowNewsArticle(1005);
             VisitRubricList();
         }},
        {"Back from its gallery", 1027,
         [&] {
             ShowNewsArticle(1027);
             ShowArticleGallery(501);
             VisitRubricList();
             ASSERT_EQ(Section(SEC_NEWS).state, PS_PHOTO);
             Section(SEC_NEWS).SetState(PS_BACK, 0, 0);
         }},
        {"Back from a saved gallery", 1027,
         [&] {
             ShowNewsArticle(1027);
             ShowArticleGallery(501);
             SetScreenMessageBoxFunction(&YesBox);
             Page().OnCommandBar(shell->parent.Get(), 308, CB_ADD_TO_ARCHIVE);
             ASSERT_TRUE(GetDbManager()->IsGalleryArchived(501));
             Section(SEC_NEWS).SetState(PS_BACK, 0, 0);
         }},
        {"arriving during update all", 1005,
         [&] {
             // Asked for from the news list; its worker ends and the
             // article is shown while a pass runs.
             Answer(0);
             Page().SwitchSection(SEC_NEWS, PS_REFRESH, 0);
             Answer(-1);
             Section(SEC_NEWS).SetState(PS_OPEN, 1005, 0);
             const HWND passWindow = CreateMessageWindow(L"ShownStatPagePass", &PassMainWindow);
             const HWND indicator = CreateMessageWindow();
             SetRequestNotifyWindow(passWindow);
             g_AtPassStart = [&] {
                 SetRequestNotifyWindow(shell->parent.Get());
                 RunWorker(OpenDocumentThread, PageRequestParameter(SEC_NEWS, 1005));
                 Deliver();
                 SetRequestNotifyWindow(passWindow);
             };
             UpdateAllThread(indicator);
             EXPECT_FALSE(g_AtPassStart);
             DestroyWindow(indicator);
             DestroyWindow(passWindow);
             SetRequestNotifyWindow(shell->parent.Get());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ReloadNewsList();
        NewShell();
        row.run();
        CContentPage& news = Section(SEC_NEWS);
        ASSERT_EQ(Page().CurrentPage(), &news);
        ASSERT_EQ(news.state, PS_DOCUMENT);
        ASSERT_EQ(news.article.id, row.article);
        EXPECT_EQ(TapArticleBanner(), StoredStatPage(row.article));
    }
}

// A catalogue and the photo section's gallery list count on the page their
// list came with: a link of a full-screen banner shown over them runs its
// action on that page.
TEST_F(ShownStatPage, ACatalogueCountsOnItsOwnPage) {
    Store(L"GetActiveTemes", &DbManager::UpdateThemeList);
    Store(L"GetEventGallery", &DbManager::UpdateGalleryList);
    ReloadRubricList();
    ReloadThemeList();
    ReloadIssueList();
    ReloadEventGalleryList();
    const struct {
        int32_t section;
        int32_t page;
    } rows[] = {{SEC_RUBRICS, kRubricListPage},
                {SEC_ISSUES, kIssueListPage},
                {SEC_THEMES, kThemeListPage},
                {SEC_PHOTO, kGalleryListPage}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.section);
        NewShell();
        // The rubric's list was seen before.
        OpenRubric();
        RunWorker(RubricDocsUpdateThread, IdParameter(1));
        DeliverWithBanners();
        Answer(0);
        Page().OnUserMessage(shell->parent.Get(), WM_TAB_SELECTED, 300 + row.section, row.section);
        ASSERT_EQ(Page().CurrentPage()->state, row.section == SEC_PHOTO ? PS_LIST : PS_CATALOGUE);
        adv->actionPages.clear();
        Page().OnHotspot(Page().BannerViewer().GetHwnd(), L"http://example.com/");
        EXPECT_EQ(adv->actionPages, std::vector<int32_t>{row.page});
    }
}

}  // namespace
