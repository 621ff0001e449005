// The sample data set as the program's own importers take it: every list
// reply merges, the databases then hold what the replies list, every listed
// article has its full article, every article picture opens its gallery,
// and the changed data set releases the dropped rubric's articles.
#include "SampleTestSupport.h"

#include "core/ListRecords.h"
#include "core/ReplyReading.h"
#include "core/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Keeps the list's order, so the rubric, theme and issue checks compare the database's order with
// the service's order element by element.
std::vector<int32_t> Ids(const std::vector<ListItem>& items) {
    std::vector<int32_t> ids;
    for (const ListItem& item : items) ids.push_back(item.id);
    return ids;
}

// Drops order and repeats, for comparisons where only membership matters.
std::set<int32_t> Sorted(const std::vector<int32_t>& ids) { return std::set<int32_t>(ids.begin(), ids.end()); }

// Every article that a list of the data set names.
std::set<int32_t> ListedArticles(const SampleService& service) {
    // The union of every news window and every rubric, theme and issue that the catalogues name;
    // an article in several lists counts once. Gallery and pager references are not included.
    std::set<int32_t> ids;
    auto add = [&](const std::wstring& request) {
        for (const int32_t id : service.DocumentIds(request)) ids.insert(id);
    };
    // The 1, 3 and 7 day news windows are separate requests, and each can name articles.
    for (const wchar_t* days : {L"1", L"3", L"7"}) add(std::wstring(L"GetNewsAllShort/") + days);
    for (const int32_t id : service.CatalogueIds(L"GetRubrics")) add(L"GetDocsByRubric/" + std::to_wstring(id));
    for (const int32_t id : service.CatalogueIds(L"GetActiveTemes")) add(L"GetDocsForTheme/" + std::to_wstring(id));
    for (const int32_t id : service.CatalogueIds(L"GetCurrentIssues")) add(L"GetDocsByIssue/" + std::to_wstring(id));
    return ids;
}

// The fixture's importer is used by the test that merges only the lists whose counters moved.
class SampleImportTest : public SampleTest {
protected:
    // Merges the reply of a list request with its importer.
    int32_t MergeList(const std::wstring& request, std::vector<int32_t>& due) {
        // Converting the reply to wide text first means each importer below gets the same text the
        // test reads.
        const std::wstring reply = WideReply(request);
        // The number after the slash, e.g. "GetDocsByRubric/3" gives 3. With no slash, find
        // returns npos and npos + 1 wraps to 0, so _wtoi reads the whole name and gives 0, which
        // those requests never use.
        const int32_t id = _wtoi(request.c_str() + request.find(L'/') + 1);
        // UpdateTheme needs a counter argument; its value is not checked here.
        int32_t counter = 0;
        // Only the news and the per-list document importers add articles to due; the catalogue
        // importers take no due list.
        if (request.find(L"GetNewsAllShort/") == 0) return manager.UpdateNews(reply, &due);
        if (request == L"GetRubrics") return manager.UpdateRubricList(reply);
        if (request == L"GetActiveTemes") return manager.UpdateThemeList(reply);
        if (request == L"GetCurrentIssues") return manager.UpdateIssueList(reply);
        if (request.find(L"GetDocsByRubric/") == 0) return manager.UpdateRubric(reply, id, &due);
        if (request.find(L"GetDocsForTheme/") == 0) return manager.UpdateTheme(reply, id, counter, &due);
        if (request.find(L"GetDocsByIssue/") == 0) return manager.UpdateIssue(reply, id, &due);
        // An unknown request merges nothing, and the caller's check for 1 then fails.
        return 0;
    }
};

TEST_F(SampleImportTest, EveryListReplyMergesAndTheDatabaseHoldsWhatItLists) {
    const std::vector<int32_t> due = ImportAllLists();
    // A report here means an importer rejected or questioned part of a reply.
    EXPECT_TRUE(reports.Reports().empty());

    std::vector<ListItem> news;
    manager.ReadNewsList(news);
    // News is compared as sets against the 7-day window.
    EXPECT_EQ(Sorted(service.DocumentIds(L"GetNewsAllShort/7")), Sorted(Ids(news)));
    EXPECT_EQ(24u, news.size());

    std::vector<RubricRecord> rubrics;
    manager.ReadRubricList(rubrics);
    ASSERT_EQ(6u, rubrics.size());
    for (const RubricRecord& rubric : rubrics) {
        std::vector<ListItem> items;
        manager.ReadRubricArticles(rubric.id, items, nullptr);
        // An exact vector comparison, so the stored articles must keep the reply's order.
        EXPECT_EQ(service.DocumentIds(L"GetDocsByRubric/" + std::to_wstring(rubric.id)), Ids(items)) << rubric.id;
        EXPECT_FALSE(items.empty());
    }
    std::vector<ThemeRecord> themes;
    manager.ReadThemeList(themes);
    ASSERT_EQ(4u, themes.size());
    for (const ThemeRecord& theme : themes) {
        std::vector<ListItem> items;
        manager.ReadThemeArticles(theme.id, items, nullptr);
        EXPECT_EQ(service.DocumentIds(L"GetDocsForTheme/" + std::to_wstring(theme.id)), Ids(items)) << theme.id;
        // The theme list carries the counter of the theme's documents.
        EXPECT_EQ(std::to_wstring(service.Counter(L"GetDocsForTheme/" + std::to_wstring(theme.id))),
                  theme.timestamp);
    }
    std::vector<IssueRecord> issues;
    manager.ReadIssueList(issues);
    ASSERT_EQ(3u, issues.size());
    for (const IssueRecord& issue : issues) {
        std::vector<ListItem> items;
        manager.ReadIssueArticles(issue.id, items, nullptr);
        EXPECT_EQ(service.DocumentIds(L"GetDocsByIssue/" + std::to_wstring(issue.id)), Ids(items)) << issue.id;
    }

    // Every listed article is new, so every one is due, and nothing else.
    const std::set<int32_t> listed = ListedArticles(service);
    // Due is compared as a set because an article named by several lists may be added more than
    // once.
    EXPECT_EQ(listed, Sorted(due));
    EXPECT_EQ(40u, listed.size());
    // Each article's stored link count must agree with the lists that actually hold it.
    EXPECT_TRUE(LinkMismatches(db).empty());
}

TEST_F(SampleImportTest, GalleryRepliesMergeWithTheirCounters) {
    // The gallery import also looks at the archive.
    manager.OpenArchiveDatabase(folder.ArchiveDatabase());
    // UpdateGalleryList reports success as 1.
    ASSERT_EQ(1, manager.UpdateGalleryList(WideReply(L"GetEventGallery")));
    std::vector<GalleryListRecord> galleries;
    manager.ReadGalleryList(galleries);
    ASSERT_EQ(3u, galleries.size());
    for (const GalleryListRecord& gallery : galleries) {
        const std::wstring request = L"GetPhotoGallery/" + std::to_wstring(gallery.galleryId);
        int32_t counter = 0;
        // The counter is an out-parameter filled from the gallery reply.
        ASSERT_EQ(1, manager.UpdateGallery(WideReply(request), gallery.galleryId, counter));
        EXPECT_EQ(service.Counter(request), counter);
        std::vector<PhotoRecord> photos;
        manager.ReadGalleryPhotos(gallery.galleryId, photos);
        // The list's photo count must equal the photos that were actually stored.
        EXPECT_EQ(size_t(gallery.count), photos.size()) << gallery.galleryId;
        EXPECT_GE(photos.size(), 5u);
    }
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(SampleImportTest, EveryArticlePictureOpensAGalleryOfCountPhotos) {
    // An article's picture is the first photo of a gallery: the article page
    // writes the gallery's id into the picture's link and its count under it.
    manager.OpenArchiveDatabase(folder.ArchiveDatabase());
    // Both variants are checked against one database, so the changed variant's galleries merge
    // over those of the base variant.
    for (const wchar_t* variant : {L"", L"changed"}) {
        ASSERT_TRUE(service.UseVariant(variant));
        const std::vector<int32_t> events = service.CatalogueIds(L"GetEventGallery");
        std::set<int32_t> articleGalleries;
        for (const int32_t id : service.ArticleIds()) {
            const std::string reply = service.Reply(L"GetDocsByDocIdList/" + std::to_wstring(id));
            const XmlNodeHandle article = ParseCleanReplyBytes(reply).ChildByPath(L"Body/Document/Doc");
            const XmlNodeHandle gallery = article.ChildByName(L"PhotoGalery");
            const std::wstring picture = ElementText(gallery.ChildByName(L"PicInner"));
            // Articles without an inner picture have no gallery to open.
            if (picture.empty()) continue;
            const int32_t galleryId = ElementNumber(gallery.ChildByName(L"GalID"));
            const int32_t count = ElementNumber(gallery.ChildByName(L"Count"));
            const std::wstring owner = ElementText(gallery.ChildByName(L"Owner"));
            ASSERT_GT(galleryId, 0) << id;
            ASSERT_GT(count, 0) << id;
            EXPECT_FALSE(owner.empty()) << id;
            // Galleries that the photo section lists are shared; any other is
            // the article's own.
            const bool listed = std::count(events.begin(), events.end(), galleryId) != 0;
            if (!listed) {
                // insert returns false for a repeat, which would mean two articles claim the same
                // gallery of their own.
                EXPECT_TRUE(articleGalleries.insert(galleryId).second) << id << " shares " << galleryId;
            }

            const std::wstring request = L"GetPhotoGallery/" + std::to_wstring(galleryId);
            int32_t counter = 0;
            ASSERT_EQ(1, manager.UpdateGallery(WideReply(request), galleryId, counter)) << id;
            EXPECT_EQ(service.Counter(request), counter) << id;
            std::vector<PhotoRecord> photos;
            manager.ReadGalleryPhotos(galleryId, photos);
            ASSERT_EQ(size_t(count), photos.size()) << id;
            if (!listed) {
                // Only an article's own gallery must start with the article's picture and
                // thumbnail. A shared gallery may start with any photo.
                EXPECT_EQ(picture, photos[0].bigPicUrl) << id;
                EXPECT_EQ(ElementText(article.ChildByPath(L"Photo/PicThumbnail")), photos[0].thumbUrl) << id;
                for (const PhotoRecord& photo : photos) EXPECT_EQ(owner, photo.owner) << id;
            }
            for (const PhotoRecord& photo : photos) {
                for (const std::wstring& address : {photo.bigPicUrl, photo.thumbUrl}) {
                    const std::string target = WideToBytes(address.substr(address.find(L'/', 7)), CP_UTF8);
                    // Every photo and thumbnail address must be served by the service with status
                    // 200.
                    EXPECT_EQ(200, HttpExchange(service.Port(), "GET", target).status) << target;
                }
            }
        }
        // 31 articles with a picture of their own, and the changed data
        // set's new article.
        EXPECT_EQ(variant[0] == 0 ? 31u : 32u, articleGalleries.size());
    }
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(SampleImportTest, FullArticlesCompleteEveryListedArticle) {
    const std::vector<int32_t> due = ImportAllLists();
    ImportArticles(due);
    std::vector<int32_t> stillDue;
    // After every due article is imported, nothing is left to update.
    EXPECT_EQ(0, manager.GetArticlesToUpdate(stillDue));
    EXPECT_TRUE(reports.Reports().empty());
    for (const int32_t id : due) {
        ArticleRecord article;
        EXPECT_EQ(1, manager.ReadArticle(id, article)) << id;
        // The article body is stored as a file named "d" followed by the id; more than 200 bytes
        // shows the body was written and is not just a stub.
        EXPECT_GT(folder.scratch.ReadBytes(L"data\\d" + std::to_wstring(id)).size(), 200u) << id;
    }

    ArticleRecord election;
    ASSERT_EQ(1, manager.ReadArticle(1001, election));
    // The pager holds the article itself and the article that follows it.
    ASSERT_EQ(2u, election.pagers.size());
    EXPECT_EQ(1001, election.pagers[0].id);
    EXPECT_EQ(1002, election.pagers[1].id);
    ASSERT_EQ(1u, election.themes.size());
    EXPECT_EQ(11, election.themes[0].id);
    EXPECT_EQ(L"Выборы мэра", election.themes[0].name);

    ArticleRecord buses;
    ASSERT_EQ(1, manager.ReadArticle(1013, buses));
    // This article points into a shared gallery of five photos.
    EXPECT_EQ(502, buses.galleryId);
    EXPECT_EQ(5, buses.photoCount);
    // An article's own gallery.
    EXPECT_EQ(2001, election.galleryId);
    EXPECT_EQ(1, election.photoCount);
    EXPECT_EQ(L"Виктор Степанов", election.photoOwner);

    // Several pages of text, with two numbered pictures served by the service.
    const std::string longRead = folder.scratch.ReadBytes(L"data\\d1034");
    // The file holds raw wchar_t units; a trailing odd byte would be dropped by the division.
    const std::wstring text(reinterpret_cast<const wchar_t*>(longRead.data()), longRead.size() / sizeof(wchar_t));
    EXPECT_GT(text.size(), 1500u);
    const std::wstring pictures = L"http://" + service.Address() + L"/pictures/";
    // Each picture name is in quotes and has its number in parentheses before the address.
    EXPECT_NE(std::wstring::npos, text.find(L"\"img:(1)" + pictures + L"inline-1034.png\""));
    EXPECT_NE(std::wstring::npos, text.find(L"\"img:(2)" + pictures + L"inline-1034-2.png\""));

    // Quotes written as an entity and an apostrophe reach the lists as text.
    std::vector<ListItem> economy;
    manager.ReadRubricArticles(2, economy, nullptr);
    // 1011 must be among rubric 2's articles before its title is checked.
    const auto bank = std::find_if(economy.begin(), economy.end(), [](const ListItem& item) { return item.id == 1011; });
    ASSERT_NE(economy.end(), bank);
    EXPECT_EQ(L"Банк \"Северный\" открыл отделение в порту", bank->title);
    ArticleRecord consultation;
    ASSERT_EQ(1, manager.ReadArticle(1004, consultation));
    // The title must start with the apostrophe phrase.
    EXPECT_EQ(0u, consultation.title.find(L"Mayor's office"));
}

TEST_F(SampleImportTest, EveryArticleThatTheDataSetNamesHasItsFullArticle) {
    for (const wchar_t* variant : {L"", L"changed"}) {
        ASSERT_TRUE(service.UseVariant(variant));
        const std::vector<int32_t> all = service.ArticleIds();
        const std::set<int32_t> files(all.begin(), all.end());
        std::set<int32_t> named = ListedArticles(service);
        for (const int32_t id : all) {
            // Each article file is served whole and names only known articles.
            const std::wstring reply = WideReply(L"GetDocsByDocIdList/" + std::to_wstring(id));
            // An article reply must name exactly one document, the one that was asked for.
            EXPECT_EQ(std::vector<int32_t>{id}, service.DocumentIds(L"GetDocsByDocIdList/" + std::to_wstring(id)));
            // Articles that the pager references must exist as files as well.
            const XmlNodeHandle related = XmlNodeHandle::ParseText(reply).ChildByPath(L"Body/Document/Doc/Pager/Documents");
            for (int32_t i = 0; i < related.ChildCount(); ++i) {
                named.insert(ElementNumber(related.ChildAt(i).ChildByName(L"ID")));
            }
        }
        // Every article named by a list or a pager must have an article file in the same variant.
        for (const int32_t id : named) EXPECT_EQ(1u, files.count(id)) << id << " in variant " << variant;
        // The changed data set adds one article and drops rubric 6 with two.
        EXPECT_EQ(variant[0] == 0 ? 40u : 39u, ListedArticles(service).size());
    }
}

TEST_F(SampleImportTest, TheChangedDataSetBringsItsChangesAndReleasesTheDroppedRubric) {
    ImportArticles(ImportAllLists());
    // The requests are built from the base catalogues before the switch, so rubric 6 stays in the
    // sweep even after the changed data set drops it.
    const std::vector<std::wstring> lists = [this] {
        std::vector<std::wstring> requests = {L"GetNewsAllShort/7", L"GetRubrics", L"GetActiveTemes",
                                              L"GetCurrentIssues"};
        for (const int32_t id : service.CatalogueIds(L"GetRubrics")) requests.push_back(L"GetDocsByRubric/" + std::to_wstring(id));
        for (const int32_t id : service.CatalogueIds(L"GetActiveTemes")) requests.push_back(L"GetDocsForTheme/" + std::to_wstring(id));
        for (const int32_t id : service.CatalogueIds(L"GetCurrentIssues")) requests.push_back(L"GetDocsByIssue/" + std::to_wstring(id));
        return requests;
    }();
    std::vector<int32_t> before;
    // The counters are taken in the same order as the requests, so that index i pairs each request
    // with its old counter.
    for (const std::wstring& request : lists) before.push_back(service.Counter(request));

    ASSERT_TRUE(service.UseVariant(L"changed"));
    std::vector<int32_t> due;
    std::vector<std::wstring> fetched;
    for (size_t i = 0; i < lists.size(); ++i) {
        const std::wstring& request = lists[i];
        // Only lists whose counters moved are fetched, as a counter-driven sync would do.
        if (service.Counter(request) == before[i]) continue;
        fetched.push_back(request);
        EXPECT_EQ(1, MergeList(request, due)) << request.c_str();
    }
    // The fetched order follows the order of the requests, with catalogues first and then rubrics,
    // themes and issues.
    EXPECT_EQ((std::vector<std::wstring>{L"GetNewsAllShort/7", L"GetRubrics", L"GetActiveTemes", L"GetDocsByRubric/1",
                                         L"GetDocsForTheme/11", L"GetDocsByIssue/101"}),
              fetched);
    std::vector<int32_t> stillDue;
    manager.GetArticlesToUpdate(stillDue);
    // 1005 is the changed article and 1041 is the new one; both are due after the merge, and
    // nothing else is.
    EXPECT_EQ((std::set<int32_t>{1005, 1041}), Sorted(stillDue));
    EXPECT_EQ((std::set<int32_t>{1005, 1041}), Sorted(due));

    // Rubric 6 is gone; its articles that no other list holds went with it,
    // the one that is also in the news stays.
    const std::vector<int> linked = IntColumn(db, "SELECT Base_Id FROM Article WHERE Links > 0;");
    EXPECT_EQ(0, std::count(linked.begin(), linked.end(), 1030));
    EXPECT_EQ(0, std::count(linked.begin(), linked.end(), 1031));
    EXPECT_EQ(1, std::count(linked.begin(), linked.end(), 1029));
    // There are 40 articles, less 1030 and 1031, which were released with rubric 6.
    EXPECT_EQ(39u, linked.size());
    EXPECT_TRUE(LinkMismatches(db).empty());

    ImportArticles(stillDue);
    ArticleRecord changed;
    ASSERT_EQ(1, manager.ReadArticle(1005, changed));
    // The stored time stamp is the one from the changed variant, which shows the re-import
    // replaced the old article.
    EXPECT_EQ(L"2024051707450002", changed.timeSt);
    EXPECT_TRUE(reports.Reports().empty());
}

}  // namespace
