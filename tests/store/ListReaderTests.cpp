/*
 * Tests for DbManager's list readers, run against a main database filled from kReaderSeed. They
 * check the ids, order, decoded texts and display dates the readers return, and the StatPages
 * value each reader gives back. SetUp installs a fixed time zone, then opens the same database
 * file twice: once through the manager, which is the code under test, and once as a plain
 * SqliteDb. The tests use that second handle to seed or alter tables before the manager reads
 * them, and TearDown restores the previous date-time sources. Search-result parsing is tested on
 * its own, with no database open.
 */
#include "ReaderSeed.h"
#include "StoreTestSupport.h"

#include "core/DateTime.h"
#include "core/Globals.h"
#include "core/SqliteException.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace {

// The device stands in the service's own zone (UTC+3), so display dates show
// the stored time of day.
DWORD WINAPI ServiceZone(LPTIME_ZONE_INFORMATION zone) {
    *zone = TIME_ZONE_INFORMATION{};
    // Windows gives Bias in minutes with UTC = local + Bias, so -180 places the device three hours
    // ahead of UTC.
    zone->Bias = -180;
    // Reporting standard time, with StandardBias left zero by the reset above, keeps any daylight
    // offset out of the conversion.
    return TIME_ZONE_ID_STANDARD;
}

class ListReaders : public ::testing::Test {
protected:
    void SetUp() override {
        // The returned sources are kept so that TearDown can reinstall them; otherwise later tests
        // would still run in this fixed zone.
        previousSources = SetDateTimeSources({nullptr, &ServiceZone});
        manager.OpenMainDatabase(folder.MainDatabase());
        // This second handle writes behind the manager's back, so each read sees whatever a test
        // has just changed.
        db.Open(folder.MainDatabase());
        Seed();
    }
    void TearDown() override { SetDateTimeSources(previousSources); }

    void Seed() {
        // The seed deletes every table before inserting, so Seed can run again between cases, as
        // StatPagesRules does; the transaction applies all its statements together.
        db.Execute("BEGIN;");
        db.Execute(kReaderSeed);
        db.Execute("COMMIT;");
    }

    std::vector<int32_t> Ids(const std::vector<ListItem>& items) {
        std::vector<int32_t> ids;
        for (const ListItem& item : items) ids.push_back(item.id);
        return ids;
    }

    DateTimeSources previousSources{};
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    DbManager manager;
    SqliteDb db;
};

TEST_F(ListReaders, NewsListsLinkedArticlesNewestFirst) {
    // The placeholder with id 1 shows that the reader appends after existing items instead of
    // clearing the vector. The expected 11 is the News column of the StatPages row.
    std::vector<ListItem> items(1);
    items[0].id = 1;  // readers append
    EXPECT_EQ(manager.ReadNewsList(items), 11);
    // 103 (Links 0) and 104 (Links -1) are stored but unlinked; 105 has no Content row.
    EXPECT_EQ(Ids(items), (std::vector<int32_t>{1, 102, 101}));

    // Article 101 is dated 2011-03-05 and 102 is dated 2011-03-06, so newest-first puts 101 last.
    const ListItem& item = items[2];
    EXPECT_EQ(item.rubricId, 4);
    EXPECT_EQ(item.date, L"05.03.2011 10:20");
    EXPECT_EQ(item.title, L"It's \"news\"");  // apostrophe stored as "&quote;", entities decoded
    EXPECT_EQ(item.subtitle, L"Sub - title");
    EXPECT_EQ(item.shortDesc, L"Лид");
    EXPECT_EQ(item.thumbUrl, L"http://t/101.jpg");
    // The reader fills only the thumbnail URL; the image itself is left unloaded.
    EXPECT_EQ(item.thumb, nullptr);
    // Article 102 is stored at 00:00:00, and its display date drops the time of day.
    EXPECT_EQ(items[1].date, L"06.03.2011");
    // A NULL Subtitle column reads as an empty string.
    EXPECT_EQ(items[1].subtitle, L"");
}

TEST_F(ListReaders, ArticleListsKeepTheServiceOrderAndCollectDueIds) {
    struct Case {
        const char* name;
        std::function<int32_t(std::vector<ListItem>&, std::vector<int32_t>*)> read;
        std::vector<int32_t> ids;
        std::vector<int32_t> rubrics;
        std::vector<int32_t> due;
        int32_t statPage;
    } cases[] = {
        {"rubric 5",
         [&](auto& items, auto* due) { return manager.ReadRubricArticles(5, items, due); },
         {106, 101, 102}, {5, 5, 5}, {102}, 50},
        {"issue 20",
         [&](auto& items, auto* due) { return manager.ReadIssueArticles(20, items, due); },
         {106, 102}, {9, 5}, {102}, 200},
        {"theme 7",
         [&](auto& items, auto* due) { return manager.ReadThemeArticles(7, items, due); },
         {101, 102}, {4, 5}, {102}, 70},
        // Its only article is unlinked.
        {"rubric 6",
         [&](auto& items, auto* due) { return manager.ReadRubricArticles(6, items, due); },
         {}, {}, {}, -1},
        {"unknown issue",
         [&](auto& items, auto* due) { return manager.ReadIssueArticles(99, items, due); },
         {}, {}, {}, -1},
    };
    // For rubric 5 the Rubrics nOrder values are 106:0, 101:1, 102:2 and 103:3. Article 103 is
    // unlinked, which gives 106, 101, 102. Rubric lists report the rubric asked for, while the
    // issue and theme cases report each Article.Rubric, e.g. 9 for 106 and 5 for 102.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ListItem> items;
        // The due list starts with 1 to show that ids are appended. Articles 103 and 105 have
        // NeedUpdate 1 but are not listed, so only 102 is added.
        std::vector<int32_t> due{1};
        // The page is the StatPage of the list's own row, e.g. 50 for rubric 5, and -1 when
        // nothing is read.
        EXPECT_EQ(c.read(items, &due), c.statPage);
        EXPECT_EQ(Ids(items), c.ids);
        std::vector<int32_t> rubrics;
        for (const ListItem& item : items) rubrics.push_back(item.rubricId);
        EXPECT_EQ(rubrics, c.rubrics);
        std::vector<int32_t> expectedDue{1};
        expectedDue.insert(expectedDue.end(), c.due.begin(), c.due.end());
        EXPECT_EQ(due, expectedDue);
        // Without a due list the same articles are read.
        std::vector<ListItem> again;
        c.read(again, nullptr);
        EXPECT_EQ(Ids(again), c.ids);
    }
    // In rubric 5, items[0] is 106, dated 2011-02-01 12:00, and items[1] is 101.
    std::vector<ListItem> items;
    manager.ReadRubricArticles(5, items, nullptr);
    EXPECT_EQ(items[1].title, L"It's \"news\"");
    EXPECT_EQ(items[1].shortDesc, L"Лид");
    EXPECT_EQ(items[0].date, L"01.02.2011 12:00");
}

TEST_F(ListReaders, CatalogueLists) {
    std::vector<RubricRecord> rubrics;
    // The 12 comes from StatPages.Rubrics. Rubric 6 comes first because its nOrder 1 is lower than
    // rubric 5's nOrder 2.
    EXPECT_EQ(manager.ReadRubricList(rubrics), 12);
    ASSERT_EQ(rubrics.size(), 2u);
    EXPECT_EQ(rubrics[0].id, 6);
    // A NULL ImgURL reads as an empty string.
    EXPECT_EQ(rubrics[0].imageUrl, L"");
    EXPECT_EQ(rubrics[1].id, 5);
    EXPECT_EQ(rubrics[1].order, 2);
    EXPECT_EQ(rubrics[1].name, L"Политика");
    EXPECT_EQ(rubrics[1].imageUrl, L"http://r/5.png");
    EXPECT_EQ(rubrics[1].imageTimestamp, L"17");

    std::vector<ThemeRecord> themes;
    EXPECT_EQ(manager.ReadThemeList(themes), 0);  // Themes is NULL
    // Theme 8 is stored with order -1: known only from its articles.
    ASSERT_EQ(themes.size(), 2u);
    // Theme 9 has nOrder 0 and theme 7 has nOrder 1. Theme 9's NULL Timestamp reads as empty.
    EXPECT_EQ(themes[0].id, 9);
    EXPECT_EQ(themes[0].timestamp, L"");
    EXPECT_EQ(themes[1].id, 7);
    // Catalogue names keep their entities here, unlike GetThemeName below, which decodes them.
    EXPECT_EQ(themes[1].name, L"Тема &quot;года&quot;");
    EXPECT_EQ(themes[1].rubricId, 5);
    EXPECT_EQ(themes[1].timestamp, L"44");

    std::vector<IssueRecord> issues;
    EXPECT_EQ(manager.ReadIssueList(issues), 14);
    ASSERT_EQ(issues.size(), 2u);
    // Issue 21 has nOrder 0, so it comes before issue 20. Its NULL szName reads as empty.
    EXPECT_EQ(issues[0].id, 21);
    EXPECT_EQ(issues[0].name, L"");
    EXPECT_EQ(issues[1].id, 20);
    EXPECT_EQ(issues[1].number, 12);
    EXPECT_EQ(issues[1].datePub, L"2011-03-01");
    EXPECT_EQ(issues[1].name, L"Журнал");
    EXPECT_EQ(issues[1].imageUrl, L"http://c/20.jpg");
    EXPECT_EQ(issues[1].imagePath, L"c20");

    std::vector<GalleryListRecord> galleries;
    EXPECT_EQ(manager.ReadGalleryList(galleries), 15);
    ASSERT_EQ(galleries.size(), 2u);
    // Gallery 71 has NULL StatPage and Count columns, and both read as 0.
    EXPECT_EQ(galleries[0].galleryId, 71);
    EXPECT_EQ(galleries[0].statPage, 0);
    EXPECT_EQ(galleries[0].count, 0);
    const GalleryListRecord& gallery = galleries[1];
    EXPECT_EQ(gallery.galleryId, 70);
    EXPECT_EQ(gallery.statPage, 700);
    EXPECT_EQ(gallery.count, 12);
    EXPECT_EQ(gallery.dateOut, L"2011-03-05");
    EXPECT_EQ(gallery.bigPicUrl, L"http://g/70b.jpg");
    EXPECT_EQ(gallery.thumbUrl, L"http://g/70t.jpg");
    EXPECT_EQ(gallery.comment, L"Комментарий");
    EXPECT_EQ(gallery.name, L"Галерея");

    std::vector<PhotoRecord> photos;
    manager.ReadGalleryPhotos(70, photos);
    ASSERT_EQ(photos.size(), 2u);
    // Photos of gallery 70 come in nOrder order. The stored owner "А&quote;" is decoded to an
    // apostrophe, and a NULL Comment reads as empty.
    EXPECT_EQ(photos[0].order, 1);
    EXPECT_EQ(photos[0].owner, L"А'");
    EXPECT_EQ(photos[0].comment, L"");
    EXPECT_EQ(photos[0].bigPicUrl, L"http://g/b1.jpg");
    EXPECT_EQ(photos[0].thumbUrl, L"http://g/t1.jpg");
    EXPECT_EQ(photos[1].owner, L"B");
}

// Which readers take the page of their list from StatPages, and when they
// give none, so that their list keeps the page it had.
TEST_F(ListReaders, StatPagesRules) {
    std::vector<ListItem> items;
    std::vector<RubricRecord> rubrics;
    std::vector<ThemeRecord> themes;
    std::vector<IssueRecord> issues;
    std::vector<GalleryListRecord> galleries;
    // An empty optional stands for a reader that gives no page, so its list keeps the page it had.
    const std::optional<int32_t> unchanged;
    const struct Case {
        const char* name;
        const char* change;
        std::function<std::optional<int32_t>()> read;
        std::optional<int32_t> statPage;
    } cases[] = {
        {"news without articles", "DELETE FROM News;", [&] { return manager.ReadNewsList(items); }, 11},
        {"news page NULL", "UPDATE StatPages SET News = NULL;", [&] { return manager.ReadNewsList(items); },
         unchanged},
        {"empty rubric list", "DELETE FROM RubricList;", [&] { return manager.ReadRubricList(rubrics); }, unchanged},
        {"rubric page NULL", "UPDATE StatPages SET Rubrics = NULL;", [&] { return manager.ReadRubricList(rubrics); },
         0},
        {"empty theme list", "DELETE FROM ThemeList;", [&] { return manager.ReadThemeList(themes); }, 0},
        {"empty issue list", "DELETE FROM IssuesList;", [&] { return manager.ReadIssueList(issues); }, 14},
        {"empty gallery list", "DELETE FROM GalleryList;", [&] { return manager.ReadGalleryList(galleries); }, 15},
        {"no StatPages row: news", "DELETE FROM StatPages;", [&] { return manager.ReadNewsList(items); }, unchanged},
        {"no StatPages row: rubrics", "DELETE FROM StatPages;", [&] { return manager.ReadRubricList(rubrics); },
         unchanged},
        {"no StatPages row: themes", "DELETE FROM StatPages;", [&] { return manager.ReadThemeList(themes); },
         unchanged},
        {"no StatPages row: issues", "DELETE FROM StatPages;", [&] { return manager.ReadIssueList(issues); },
         unchanged},
        {"no StatPages row: galleries", "DELETE FROM StatPages;", [&] { return manager.ReadGalleryList(galleries); },
         unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reseeding first undoes the previous case's change, so each case alters only the full
        // seed.
        Seed();
        db.Execute(c.change);
        EXPECT_EQ(c.read(), c.statPage);
    }
}

TEST_F(ListReaders, ReadArticle) {
    ArticleRecord article;
    // The return value is 1 when both the Article row and the Content row are found.
    ASSERT_EQ(manager.ReadArticle(101, article), 1);
    EXPECT_EQ(article.id, 101);
    EXPECT_EQ(article.author, L"Автор");
    EXPECT_EQ(article.statPage, 31);
    EXPECT_EQ(article.needUpdate, 0);
    EXPECT_EQ(article.date, L"05.03.2011 10:20");
    EXPECT_EQ(article.timeSt, L"7");
    // The article page decodes its own texts.
    EXPECT_EQ(article.title, L"It's &quot;news&quot;");
    EXPECT_EQ(article.subtitle, L"Sub &mdash; title");
    EXPECT_EQ(article.shortDesc, L"Лид");
    EXPECT_EQ(article.galleryId, 70);
    EXPECT_EQ(article.innerUrl, L"http://i/101.jpg");
    EXPECT_EQ(article.thumbUrl, L"http://t/101.jpg");
    EXPECT_EQ(article.photoOwner, L"Фото");
    EXPECT_EQ(article.photoCount, 12);
    // Pagers come from the Pagers rows whose Article_ID is 101.
    ASSERT_EQ(article.pagers.size(), 2u);
    EXPECT_EQ(article.pagers[0].id, 102);
    EXPECT_EQ(article.pagers[0].order, 2);
    EXPECT_EQ(article.pagers[1].id, 106);
    EXPECT_EQ(article.pagers[1].order, 1);
    ASSERT_EQ(article.themes.size(), 2u);
    EXPECT_EQ(article.themes[0].id, 7);
    // The theme names come from DocThemes, which stores "Тема", not the ThemeList name.
    EXPECT_EQ(article.themes[0].name, L"Тема");
    EXPECT_EQ(article.themes[0].rubricId, 5);
    EXPECT_EQ(article.themes[1].id, 9);
    EXPECT_EQ(article.themes[1].timestamp, L"");

    // NULL columns, no pagers, no themes.
    ArticleRecord second;
    ASSERT_EQ(manager.ReadArticle(102, second), 1);
    EXPECT_EQ(second.author, L"");
    // A NULL StatPage and a NULL GallID both read as 0.
    EXPECT_EQ(second.statPage, 0);
    EXPECT_EQ(second.needUpdate, 1);
    EXPECT_EQ(second.galleryId, 0);
    EXPECT_TRUE(second.pagers.empty());
    EXPECT_TRUE(second.themes.empty());

    // Without Content: not found, though the Article fields were read.
    ArticleRecord noContent;
    EXPECT_EQ(manager.ReadArticle(105, noContent), 0);
    // The Article row is read before Content is looked up, so its fields remain even though the
    // result is 0.
    EXPECT_EQ(noContent.id, 105);
    EXPECT_EQ(noContent.author, L"Z");

    ArticleRecord missing;
    missing.id = 5;
    // The record is reset when no Article row exists, so the preset id 5 becomes 0.
    EXPECT_EQ(manager.ReadArticle(999, missing), 0);
    EXPECT_EQ(missing.id, 0);
}

TEST_F(ListReaders, ThemeNamesAndDueArticles) {
    std::wstring name = L"previous";
    manager.GetThemeName(7, name);
    EXPECT_EQ(name, L"Тема \"года\"");
    // Theme 8 is left out of the list by its order -1, but its name is still found.
    manager.GetThemeName(8, name);  // not listed, still named
    EXPECT_EQ(name, L"Скрытая");
    // An unknown theme clears the previous value instead of leaving it.
    manager.GetThemeName(99, name);
    EXPECT_EQ(name, L"");

    std::vector<int32_t> ids{5};
    // Every article with NeedUpdate 1 is appended, whether linked or not: 102, 103 and 105. The
    // result is 1 when any is found.
    EXPECT_EQ(manager.GetArticlesToUpdate(ids), 1);
    EXPECT_EQ(ids, (std::vector<int32_t>{5, 102, 103, 105}));
    db.Execute("UPDATE Article SET NeedUpdate = 0;");
    // When no article is due the result is 0 and the vector is left as it was.
    EXPECT_EQ(manager.GetArticlesToUpdate(ids), 0);
    EXPECT_EQ(ids.size(), 4u);
}

TEST_F(ListReaders, ReadGalleryInfo) {
    GalleryListRecord gallery;
    ASSERT_EQ(manager.ReadGalleryInfo(70, gallery), 1);
    EXPECT_EQ(gallery.galleryId, 70);
    EXPECT_EQ(gallery.name, L"Галерея");
    EXPECT_EQ(gallery.count, 12);
    EXPECT_EQ(gallery.thumbUrl, L"http://g/70t.jpg");
    EXPECT_EQ(gallery.statPage, 700);

    // An unknown gallery gives 0 and resets the record, so galleryId becomes 0.
    EXPECT_EQ(manager.ReadGalleryInfo(72, gallery), 0);
    EXPECT_EQ(gallery.galleryId, 0);
}

TEST_F(ListReaders, ReadersHoldTheMainDatabaseLock) {
    std::atomic<bool> done{false};
    std::thread reader;
    {
        // While this scope holds g_MainDbLock, the reader thread must block inside
        // ReadRubricArticles.
        CLockHolder hold(g_MainDbLock);
        reader = std::thread([&] {
            std::vector<ListItem> items;
            manager.ReadRubricArticles(5, items, nullptr);
            done = true;
        });
        // After 100 ms the reader should still be waiting. Leaving the scope releases the lock,
        // and then join can finish.
        Sleep(100);
        EXPECT_FALSE(done.load());
    }
    reader.join();
    EXPECT_TRUE(done.load());
}

TEST_F(ListReaders, DatabaseFaults) {
    // Dropping Content makes every query that joins it fail.
    db.Execute("DROP TABLE Content;");
    // The news list keeps what it had and does not throw.
    std::vector<ListItem> items(1);
    EXPECT_NO_THROW(manager.ReadNewsList(items));
    EXPECT_EQ(items.size(), 1u);
    // The other readers pass the fault on.
    EXPECT_THROW(manager.ReadRubricArticles(5, items, nullptr), CppSQLite3Exception);
    ArticleRecord article;
    EXPECT_THROW(manager.ReadArticle(101, article), CppSQLite3Exception);
    // The lock must be free again after the readers threw.
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
}

TEST(SearchResults, ReadsDocumentsOfTheReply) {
    const struct Case {
        const char* name;
        std::wstring reply;
        int32_t result;
        std::vector<int32_t> ids;
        std::optional<int32_t> statPage;  // none: the results keep the page they had
    } cases[] = {
        {"documents",
         L"<SearchDocsResult><Technik><Errors/><ServerInfo><StatPage>9</StatPage></ServerInfo></Technik>"
         L"<Body><Document>"
         L"<Doc><ID>5</ID><Title>A &amp;quot;b&amp;quot;</Title><SubTitle>c &amp;mdash; d</SubTitle>"
         L"<PubDate>2011-03-05T10:20:00</PubDate><Photo><PicThumbnail>http://t/5.jpg</PicThumbnail></Photo>"
         L"<Rubrics><Rubric><ID>3</ID></Rubric><Rubric><ID>4</ID></Rubric></Rubrics></Doc>"
         L"<Doc><ID>0</ID><Title>skipped</Title></Doc>"
         L"<Item><ID>6</ID><Title>No rubric</Title></Item>"
         L"</Document></Body></SearchDocsResult>",
         1, {5, 6}, 9},
        {"every id 0",
         L"<SearchDocsResult><Technik><ServerInfo><StatPage>9</StatPage></ServerInfo></Technik><Body><Document>"
         L"<Doc><ID>0</ID></Doc><Doc><Title>no id</Title></Doc></Document></Body></SearchDocsResult>",
         1, {}, 9},
        {"empty document list",
         L"<SearchDocsResult><Technik><ServerInfo><StatPage>9</StatPage></ServerInfo></Technik>"
         L"<Body><Document/></Body></SearchDocsResult>",
         1, {}, std::nullopt},
        {"no StatPage", L"<SearchDocsResult><Body><Document><Doc><ID>8</ID></Doc></Document></Body></SearchDocsResult>",
         1, {8}, std::nullopt},
        {"no Document", L"<SearchDocsResult><Body><Other/></Body></SearchDocsResult>", 0, {}, std::nullopt},
        {"no Body", L"<SearchDocsResult><Technik/></SearchDocsResult>", 0, {}, std::nullopt},
        {"not XML", L"", 0, {}, std::nullopt},
    };
    DbManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The placeholder at index 0 shows that results are appended, so ids are collected from
        // index 1.
        std::vector<ListItem> items(1);
        std::optional<int32_t> page;
        // In the documents case, the Doc with ID 0 is skipped and the Item element is read as a
        // document too. An empty Document list still gives 1 but no page. A missing Document, a
        // missing Body or unparsable text gives 0.
        EXPECT_EQ(manager.ParseSearchResults(c.reply, items, page), c.result);
        std::vector<int32_t> ids;
        for (size_t i = 1; i < items.size(); ++i) ids.push_back(items[i].id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(page, c.statPage);
    }

    std::vector<ListItem> items;
    std::optional<int32_t> page;
    // A second parse into an empty vector lets the fields be checked at index 0.
    ASSERT_EQ(manager.ParseSearchResults(cases[0].reply, items, page), 1);
    ASSERT_EQ(items.size(), 2u);
    // The XML parser turns &amp;quot; into &quot;, and the reader then decodes that to a quote
    // mark.
    EXPECT_EQ(items[0].title, L"A \"b\"");
    EXPECT_EQ(items[0].subtitle, L"c - d");
    EXPECT_EQ(items[0].thumbUrl, L"http://t/5.jpg");
    // The first of the two Rubric ids, 3, is taken.
    EXPECT_EQ(items[0].rubricId, 3);
    EXPECT_EQ(items[0].shortDesc, L"");
    // Turned into a display date.
    EXPECT_EQ(items[0].date.find(L'T'), std::wstring::npos);
    EXPECT_NE(items[0].date.find(L".2011"), std::wstring::npos);
    // A document without Rubrics gets rubric 0.
    EXPECT_EQ(items[1].rubricId, 0);
    EXPECT_EQ(items[1].title, L"No rubric");
}

}  // namespace
