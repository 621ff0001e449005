// Downloads that arrive late: the real gallery and document workers run
// against the in-process sample service on the test's thread, after the
// reader has moved on, and their WM_DATA_READY reaches a headless main page
// as the main window would hand it over.
#include "WorkerArrivalTest.h"
#include "ServiceReplyName.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "sample/SampleService.h"
#include "service/ListWorkers.h"
#include "service/ServiceWindow.h"
#include "service/UpdateDispatcher.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class LateArrivals : public WorkerArrivalTest {
protected:
    void SetUp() override {
        WorkerArrivalTest::SetUp();
        // The news list holds the articles, as after a first load.
        SampleDataSet data({DefaultSampleDataFolder(), L"", service.Address()});
        std::wstring news;
        ASSERT_TRUE(data.Reply(L"GetNewsAllShort/1", news));
        ASSERT_EQ(GetDbManager()->UpdateNews(ReplyOf(L"GetNewsAllShort", news), nullptr), 1);
        NewShell();
    }
    void TearDown() override {
        g_GalleryPhotos.Clear();
        g_CurrentArticle.Set(ArticleRecord());
        WorkerArrivalTest::TearDown();
    }

    // Runs a gallery or document worker for the section's page.
    void RunPageWorker(LPTHREAD_START_ROUTINE worker, int32_t section, int32_t id) {
        RunWorker(worker, PageRequestParameter(section, id));
    }
    static int32_t StoredStatPage(int32_t articleId) {
        ArticleRecord article;
        GetDbManager()->ReadArticle(articleId, article);
        return article.statPage;
    }
};

// Each row asks, moves on, lets the late worker arrive and checks that only
// what still matches what asked for it (section, level, id) reaches a page.
TEST_F(LateArrivals, OnlyWhatStillMatchesWhatAskedForItReachesAPage) {
    struct Row {
        const char* name;
        std::function<void()> run;
    };
    const Row rows[] = {
        {"a gallery after Back, then the Photo tab",
         [&] {
             // The photo section shows gallery 502.
             Answer(0);
             Page().SwitchSection(SEC_PHOTO, PS_REFRESH, 0);
             RunPageWorker(PhotoGalleryUpdateThread, SEC_PHOTO, 502);
             arrivals.clear();
             Section(SEC_PHOTO).SetState(PS_OPEN, 502, 0);
             ASSERT_EQ(Section(SEC_PHOTO).state, PS_PHOTO);
             const std::vector<PhotoRecord> shown = Section(SEC_PHOTO).photos;
             ASSERT_FALSE(shown.empty());
             // In the news an article's gallery 501 is asked for, and the
             // reader goes Back to the article before it comes.
             Page().SwitchSection(SEC_NEWS, PS_REFRESH, 0);
             Section(SEC_NEWS).SetState(PS_DOCUMENT, 1001, 1);
             Answer(-1);
             Section(SEC_NEWS).SetState(PS_PHOTO, 501, 1);
             Section(SEC_NEWS).SetState(PS_BACK, 0, 0);
             RunPageWorker(PhotoGalleryUpdateThread, SEC_NEWS, 501);
             Deliver();
             EXPECT_EQ(Section(SEC_NEWS).state, PS_DOCUMENT);
             EXPECT_TRUE(Section(SEC_NEWS).photos.empty());
             // Back in the photo section: gallery 502's photos under its bar.
             Page().OnUserMessage(shell->parent.Get(), WM_TAB_SELECTED, 302, SEC_PHOTO);
             ASSERT_EQ(Section(SEC_PHOTO).state, PS_PHOTO);
             EXPECT_EQ(Section(SEC_PHOTO).galleryId, 502);
             ASSERT_EQ(Section(SEC_PHOTO).photos.size(), shown.size());
             EXPECT_EQ(Section(SEC_PHOTO).photos.front().bigPicUrl, shown.front().bigPicUrl);
             EXPECT_EQ(Section(SEC_PHOTO).PhotoView().caption, shown.front().comment);
         }},
        {"an article after a section switch",
         [&] {
             // A rubric's article is asked for; the reader goes to the news.
             Answer(0);
             Page().SwitchSection(SEC_RUBRICS, PS_REFRESH, 0);
             Section(SEC_RUBRICS).SetState(PS_OPEN, 5, 0);
             Answer(-1);
             Section(SEC_RUBRICS).SetState(PS_OPEN, 1005, 0);
             ASSERT_EQ(Section(SEC_RUBRICS).state, PS_DOCUMENT);
             Answer(0);
             Page().SwitchSection(SEC_NEWS, PS_REFRESH, 0);
             adv->pixels.clear();
             RunPageWorker(OpenDocumentThread, SEC_RUBRICS, 1005);
             Deliver();
             // Nothing is built or counted while the news are shown.
             EXPECT_EQ(Page().CurrentPage(), &Section(SEC_NEWS));
             EXPECT_EQ(Section(SEC_NEWS).state, PS_LIST);
             EXPECT_EQ(Section(SEC_RUBRICS).article.id, 0);
             EXPECT_TRUE(adv->pixels.empty());
             // Back in the rubrics: the article that came, with its date.
             Page().OnUserMessage(shell->parent.Get(), WM_TAB_SELECTED, 302, SEC_RUBRICS);
             ASSERT_EQ(Section(SEC_RUBRICS).state, PS_DOCUMENT);
             EXPECT_EQ(Section(SEC_RUBRICS).article.id, 1005);
             EXPECT_FALSE(Section(SEC_RUBRICS).article.date.empty());
             EXPECT_EQ(adv->pixels, std::vector<int32_t>{3});
         }},
        {"the same article twice",
         [&] {
             // Opened, Back, opened again while the first download runs:
             // two workers bring it.
             Answer(0);
             Page().SwitchSection(SEC_NEWS, PS_REFRESH, 0);
             Answer(-1);
             CContentPage& news = Section(SEC_NEWS);
             news.SetState(PS_OPEN, 1001, 0);
             news.SetState(PS_BACK, 0, 0);
             news.SetState(PS_OPEN, 1001, 0);
             RunPageWorker(OpenDocumentThread, SEC_NEWS, 1001);
             RunPageWorker(OpenDocumentThread, SEC_NEWS, 1001);
             ASSERT_EQ(arrivals.size(), 2u);
             adv->pixels.clear();
             Deliver();
             // Built once: one pixel, the article as the first arrival left it.
             EXPECT_EQ(news.article.id, 1001);
             EXPECT_EQ(adv->pixels, std::vector<int32_t>{3});
         }},
        {"a stale worker's statistics page",
         [&] {
             // Article 1005 was opened and left; 1001 is shown when 1005's
             // abandoned worker ends.
             Answer(0);
             Page().SwitchSection(SEC_NEWS, PS_REFRESH, 0);
             CContentPage& news = Section(SEC_NEWS);
             Answer(-1);
             news.SetState(PS_OPEN, 1005, 0);
             news.SetState(PS_BACK, 0, 0);
             news.SetState(PS_OPEN, 1001, 0);
             RunPageWorker(OpenDocumentThread, SEC_NEWS, 1001);
             Deliver();
             ASSERT_EQ(news.article.id, 1001);
             const int32_t shownPage = Page().ShownStatPage();
             ASSERT_EQ(shownPage, StoredStatPage(1001));
             ASSERT_NE(shownPage, StoredStatPage(1005));
             RunPageWorker(OpenDocumentThread, SEC_NEWS, 1005);
             Deliver();
             // The article shown and its banner's taps keep their page.
             EXPECT_EQ(news.article.id, 1001);
             EXPECT_EQ(Page().ShownStatPage(), shownPage);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.run();
        // The next row starts from fresh pages and empty slots (the old
        // page puts its replaced functions back first).
        NewShell();
        g_GalleryPhotos.Clear();
        g_CurrentArticle.Set(ArticleRecord());
    }
}

// While a news article that is not stored downloads, the page shows nothing
// of the article read before it: its bar has no date, and neither a rotation
// nor a return to its tab (whose banner cannot be taken up again) builds,
// chooses a banner or counts a pixel. The article, when it comes, does.
TEST_F(LateArrivals, AnAwaitedArticleShowsNothingOfTheOneBefore) {
    struct Row {
        const char* name;
        std::function<void()> meanwhile;
    };
    const Row rows[] = {
        {"a rotation", [&] { Page().SetSize(320, 240); }},
        {"a return to its tab",
         [&] {
             Answer(0);
             Page().SwitchSection(SEC_RUBRICS, PS_REFRESH, 0);
             adv->kind = 0;
             Page().OnUserMessage(shell->parent.Get(), WM_TAB_SELECTED, 300, SEC_NEWS);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NewShell();
        adv->kind = 1;
        CContentPage& news = Section(SEC_NEWS);
        Answer(0);
        Page().SwitchSection(SEC_NEWS, PS_REFRESH, 0);
        Answer(-1);
        news.SetState(PS_OPEN, 1005, 0);
        RunPageWorker(OpenDocumentThread, SEC_NEWS, 1005);
        Deliver();
        ASSERT_EQ(news.article.id, 1005);
        ASSERT_FALSE(news.NavBar().Subtitle().empty());
        news.SetState(PS_BACK, 0, 0);
        news.SetState(PS_OPEN, 1001, 0);
        ASSERT_EQ(news.state, PS_DOCUMENT);
        adv->pixels.clear();
        adv->bannerPages.clear();
        row.meanwhile();
        ASSERT_EQ(Page().CurrentPage(), &news);
        ASSERT_EQ(news.state, PS_DOCUMENT);
        EXPECT_EQ(news.NavBar().Subtitle(), L"");
        EXPECT_TRUE(adv->pixels.empty());
        EXPECT_TRUE(adv->bannerPages.empty());
        EXPECT_EQ(Page().ShownStatPage(), 0);
        // The article comes: its page, its date, its banner and its pixel.
        adv->kind = 1;
        RunPageWorker(OpenDocumentThread, SEC_NEWS, 1001);
        Deliver();
        EXPECT_EQ(news.article.id, 1001);
        EXPECT_FALSE(news.NavBar().Subtitle().empty());
        EXPECT_EQ(adv->bannerPages, std::vector<int32_t>{StoredStatPage(1001)});
        EXPECT_EQ(adv->pixels, std::vector<int32_t>{3});
        g_CurrentArticle.Set(ArticleRecord());
    }
}

}  // namespace
