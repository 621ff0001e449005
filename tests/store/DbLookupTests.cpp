/*
 * Checks DbManager's per-id lookups against a main and an archive database, and checks that a
 * lookup waits while g_MainDbLock is held. SetUp opens both databases through the manager, then
 * fills them through separate SqliteDb connections.
 */
#include "StoreTestSupport.h"

#include "core/Globals.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class DbLookups : public ::testing::Test {
protected:
    void SetUp() override {
        manager.OpenMainDatabase(folder.MainDatabase());
        manager.OpenArchiveDatabase(folder.ArchiveDatabase());
        SqliteDb main;
        main.Open(folder.MainDatabase());
        main.Execute("INSERT INTO Article (Base_Id, NeedUpdate) VALUES (1, 1), (2, 0), (3, NULL);");
        SqliteDb archive;
        archive.Open(folder.ArchiveDatabase());
        // Gallery 5 has DocId 0 and gallery 6 belongs to document 9.
        archive.Execute("INSERT INTO Docs (DocId) VALUES (9);"
                        "INSERT INTO Galery (GalId, DocId) VALUES (5, 0), (6, 9);");
    }

    MessageBoxRecorder boxes;
    ProgramFolder folder;
    DbManager manager;
};

TEST_F(DbLookups, IsUpdateNeeded) {
    const struct {
        int32_t id;
        int32_t expected;
    } cases[] = {{1, 1}, {2, 0}, {3, 0}, {4, 1}};
    for (const auto& c : cases) EXPECT_EQ(manager.IsUpdateNeeded(c.id), c.expected) << "article " << c.id;
}

TEST_F(DbLookups, ArchivedDocumentsAndGalleries) {
    EXPECT_TRUE(manager.IsDocArchived(9));
    EXPECT_FALSE(manager.IsDocArchived(5));
    EXPECT_TRUE(manager.IsGalleryArchived(5));
    // Saved only together with an article.
    EXPECT_FALSE(manager.IsGalleryArchived(6));
    EXPECT_FALSE(manager.IsGalleryArchived(7));
}

// A reader never runs on the main connection while another thread holds it,
// for example in the middle of a merge.
TEST_F(DbLookups, ReadersWaitForTheMainDatabaseLock) {
    // -1 is not the answer for article 2, so while it stays -1 the reader has not returned yet.
    std::atomic<int32_t> answer{-1};
    std::thread reader;
    {
        CLockHolder hold(g_MainDbLock);
        reader = std::thread([&] { answer = manager.IsUpdateNeeded(2); });
        Sleep(200);
        EXPECT_EQ(answer.load(), -1);
    }
    reader.join();
    EXPECT_EQ(answer.load(), 0);
}

}  // namespace
