// The sync level of the advertising and statistics connections follows the
// journal mode that SQLite answers, and a commit that the program acts on is
// made to outlive a power loss first.
#include "StoreTestSupport.h"

#include "store/DbManager.h"
#include "store/DurableCommits.h"

#include <gtest/gtest.h>

namespace {

// What the file itself holds, without its log: what a power loss leaves of
// commits that were never synced.
std::vector<std::string> InTheFileAlone(const std::wstring& path, const std::string& sql) {
    const std::wstring copy = path + L".alone";
    EXPECT_TRUE(CopyFileW(path.c_str(), copy.c_str(), FALSE));
    std::vector<std::string> rows;
    {
        SqliteDb db;
        db.Open(copy);
        rows = Column(db, sql);
    }
    DeleteFileW(copy.c_str());
    DeleteFileW((copy + L"-wal").c_str());
    DeleteFileW((copy + L"-shm").c_str());
    return rows;
}

TEST(DurableCommits, TheSyncLevelFollowsTheJournalModeAnswered) {
    ProgramFolder folder;
    const struct {
        const char* what;
        std::wstring path;
        const char* mode;  // what SQLite answers to the write-ahead log
        int32_t level;
    } cases[] = {
        // The log is synced at each checkpoint; SyncCommits makes one.
        {"a file: the log", folder.Path() + L"\\data\\durable.db", "wal", 1},
        // No log can be had: the journal is kept, and every commit synced
        // with its folder.
        {"in memory: no log", L":memory:", "memory", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SqliteDb db;
        db.Open(c.path);
        EXPECT_EQ(ChooseSyncLevel(db), c.level);
        EXPECT_EQ(Column(db, "PRAGMA journal_mode;"), std::vector<std::string>{c.mode});
        EXPECT_EQ(Column(db, "PRAGMA synchronous;"), std::vector<std::string>{std::to_string(c.level)});
        db.Execute("CREATE TABLE T (v INTEGER);");
        db.Execute("INSERT INTO T VALUES (7);");
        EXPECT_TRUE(SyncCommits(db));
    }
}

// A commit with the log is in the file itself only once SyncCommits ran.
TEST(DurableCommits, SyncCommitsPutsTheLoggedCommitsIntoTheSyncedFile) {
    ProgramFolder folder;
    const std::wstring path = folder.Path() + L"\\data\\durable.db";
    SqliteDb db;
    db.Open(path);
    ASSERT_EQ(ChooseSyncLevel(db), 1);
    db.Execute("CREATE TABLE T (v INTEGER);");
    db.Execute("INSERT INTO T VALUES (7);");
    EXPECT_TRUE(InTheFileAlone(path, "SELECT name FROM sqlite_master;").empty()) << "synced without asking";
    EXPECT_TRUE(SyncCommits(db));
    EXPECT_EQ(InTheFileAlone(path, "SELECT v FROM T;"), std::vector<std::string>{"7"});
}

TEST(DurableCommits, TheAdvertisingAndStatisticsConnectionsKeepALogAndSyncAtCheckpoints) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    DbManager manager;
    manager.OpenAdvDatabase(folder.Path() + L"\\data\\advdatabase.db");
    manager.OpenStatDatabase(folder.Path() + L"\\data\\statdatabase.db");
    EXPECT_EQ(manager.AdvSyncLevel(), 1);
    EXPECT_EQ(manager.StatSyncLevel(), 1);
    EXPECT_TRUE(manager.SyncAdvCommits());
    EXPECT_TRUE(boxes.Seen().empty());
}

}  // namespace
