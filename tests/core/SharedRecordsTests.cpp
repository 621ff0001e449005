/*
 * Tests SharedRecordList and SharedRecord. A list deletes the bitmaps of its records when they are
 * replaced or cleared, a statistics page travels with each replacement, Replace waits while a
 * reader is inside Read, a single record is copied whole, and the global lists start empty.
 */
#include "core/Globals.h"
#include "core/SharedRecords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

namespace {

// A small 32-bit bitmap that the tests watch for deletion.
HBITMAP NewBitmap() { return CreateBitmap(2, 2, 1, 32, nullptr); }

// GetObjectType gives no bitmap type for a deleted handle, so this turns false once the list has
// deleted the bitmap.
bool IsBitmap(HBITMAP bitmap) { return GetObjectType(bitmap) == OBJ_BITMAP; }

// The first list's bitmap survives its own Replace and is deleted by the next Replace, and Clear
// deletes the current one. A record with no picture causes no trouble.
TEST(SharedRecords, ReplacingOrClearingDeletesTheBitmapsOfTheOldRecords) {
    SharedRecordList<ListItem> list;
    std::vector<ListItem> first(2);
    first[0].thumb = NewBitmap();  // the second record has no picture
    const HBITMAP oldThumb = first[0].thumb;
    list.Replace(std::move(first));
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_TRUE(IsBitmap(oldThumb));

    std::vector<ListItem> second(1);
    second[0].id = 7;
    second[0].thumb = NewBitmap();
    const HBITMAP newThumb = second[0].thumb;
    list.Replace(std::move(second));
    EXPECT_FALSE(IsBitmap(oldThumb));
    EXPECT_TRUE(IsBitmap(newThumb));
    EXPECT_EQ(list.Read([](const std::vector<ListItem>& items) { return items.at(0).id; }), 7);

    list.Clear();
    EXPECT_FALSE(IsBitmap(newThumb));
    EXPECT_EQ(list.Size(), 0u);

    // Each kind of record gives up the bitmap it holds.
    SharedRecordList<RubricRecord> rubrics;
    SharedRecordList<IssueRecord> issues;
    SharedRecordList<GalleryListRecord> galleries;
    SharedRecordList<ArchivedGallery> archived;
    std::vector<RubricRecord> rubric(1);
    std::vector<IssueRecord> issue(1);
    std::vector<GalleryListRecord> gallery(1);
    std::vector<ArchivedGallery> saved(1);
    // Each record type keeps its bitmap in its own field, either image or thumb.
    const HBITMAP bitmaps[] = {rubric[0].image = NewBitmap(), issue[0].image = NewBitmap(),
                               gallery[0].thumb = NewBitmap(), saved[0].thumb = NewBitmap()};
    rubrics.Replace(std::move(rubric));
    issues.Replace(std::move(issue));
    galleries.Replace(std::move(gallery));
    archived.Replace(std::move(saved));
    rubrics.Clear();
    issues.Clear();
    galleries.Clear();
    archived.Clear();
    for (const HBITMAP bitmap : bitmaps) EXPECT_FALSE(IsBitmap(bitmap));
}

// The page comes with the records that a reader gave it with; records read
// without one (a reader that leaves the page as it was) keep the list's.
TEST(SharedRecords, TheStatisticsPageTravelsWithTheRecords) {
    SharedRecordList<ListItem> list;
    auto seen = [&] {
        return list.ReadWithPage([](const std::vector<ListItem>& items, int32_t page) {
            return std::make_pair(items.size(), page);
        });
    };
    EXPECT_EQ(seen(), std::make_pair(size_t(0), 0));  // as the page shown starts
    list.Replace(std::vector<ListItem>(2), 50);
    EXPECT_EQ(seen(), std::make_pair(size_t(2), 50));
    list.Replace(std::vector<ListItem>(3), -1);
    EXPECT_EQ(seen(), std::make_pair(size_t(3), -1));
    list.Replace(std::vector<ListItem>(1));
    EXPECT_EQ(seen(), std::make_pair(size_t(1), -1));
    list.Clear();
    EXPECT_EQ(seen(), std::make_pair(size_t(0), -1));
}

// A worker's rebuild waits while the UI thread looks at the list.
TEST(SharedRecords, ReplaceWaitsForReaders) {
    SharedRecordList<ThemeRecord> list;
    list.Replace(std::vector<ThemeRecord>(1));
    std::atomic<bool> replaced{false};
    std::thread worker;
    const size_t seen = list.Read([&](const std::vector<ThemeRecord>& themes) {
        worker = std::thread([&] {
            list.Replace(std::vector<ThemeRecord>(3));
            replaced = true;
        });
        Sleep(100);
        EXPECT_FALSE(replaced.load());
        return themes.size();
    });
    worker.join();
    EXPECT_EQ(seen, 1u);
    EXPECT_TRUE(replaced.load());
    EXPECT_EQ(list.Size(), 3u);
}

// Get returns a copy that includes the nested pagers, and a default record has id 0.
TEST(SharedRecords, CurrentArticleIsReplacedWhole) {
    SharedRecord<ArticleRecord> current;
    EXPECT_EQ(current.Get().id, 0);
    ArticleRecord article;
    article.id = 4;
    article.pagers.push_back({5, 1});
    current.Set(article);
    const ArticleRecord copy = current.Get();
    EXPECT_EQ(copy.id, 4);
    ASSERT_EQ(copy.pagers.size(), 1u);
    EXPECT_EQ(copy.pagers[0].id, 5);
}

// A total of 0 over all sizes proves that every global list is empty at start.
TEST(SharedRecords, GlobalListsStartEmpty) {
    EXPECT_EQ(g_NewsItems.Size() + g_RubricDocs.Size() + g_IssueDocs.Size() + g_ThemeDocs.Size() +
                  g_SearchResults.Size() + g_ArchivedDocs.Size() + g_RubricList.Size() + g_ThemeList.Size() +
                  g_IssueList.Size() + g_GalleryList.Size() + g_GalleryPhotos.Size() + g_ArchivedGalleries.Size(),
              0u);
    EXPECT_EQ(g_CurrentArticle.Get().id, 0);
}

}  // namespace
