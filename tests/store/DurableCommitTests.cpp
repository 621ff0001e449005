// The sync level of the advertising and statistics connections follows the
// journal mode that SQLite answers, so that every commit is synced before
// the program acts on it.
#include "StoreTestSupport.h"

#include "store/DbManager.h"
#include "store/DurableCommits.h"

#include <gtest/gtest.h>

namespace {

TEST(DurableCommits, TheSyncLevelFollowsTheJournalModeAnswered) {
    ProgramFolder folder;
    const struct {
        const char* what;
        std::wstring path;
        const char* mode;  // what SQLite answers to the write-ahead log
        int32_t level;
    } cases[] = {
        {"a file: the log", folder.Path() + L"\\data\\durable.db", "wal", 2},
        // No log can be had: the journal is kept, and its folder synced too.
        {"in memory: no log", L":memory:", "memory", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SqliteDb db;
        db.Open(c.path);
        EXPECT_EQ(UseDurableCommits(db), c.level);
        EXPECT_EQ(Column(db, "PRAGMA journal_mode;"), std::vector<std::string>{c.mode});
        EXPECT_EQ(Column(db, "PRAGMA synchronous;"), std::vector<std::string>{std::to_string(c.level)});
    }
}

TEST(DurableCommits, TheAdvertisingAndStatisticsConnectionsSyncEachCommit) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    DbManager manager;
    manager.OpenAdvDatabase(folder.Path() + L"\\data\\advdatabase.db");
    manager.OpenStatDatabase(folder.Path() + L"\\data\\statdatabase.db");
    EXPECT_EQ(manager.AdvSyncLevel(), 2);
    EXPECT_EQ(manager.StatSyncLevel(), 2);
    EXPECT_TRUE(boxes.Seen().empty());
}

}  // namespace
