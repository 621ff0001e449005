// The journal's gathered writes must reach its file before any page of the
// database is overwritten: a program that dies in the middle of a
// transaction leaves a journal from which the next open restores the file.
#include "core/SqlFormat.h"
#include "core/SqliteDb.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kRows = 400;

std::string RowText(int row, char fill) { return std::to_string(row) + std::string(300, fill); }

// The rows as one text, to compare whole tables.
std::string Contents(SqliteDb& db) {
    std::string contents;
    for (SqliteQuery row = db.Query("SELECT Id, Text FROM Filler ORDER BY Id;"); !row.Eof(); row.NextRow()) {
        contents += std::to_string(row.IntField(0)) + ":" + row.TextField(1) + "\n";
    }
    return contents;
}

// The transaction changes far more pages than its cache holds, so SQLite
// writes pages of the database before the commit; without syncs (as the
// program runs its main database) nothing but the gathering layer itself
// puts the journal into its file first. The process then dies before the
// commit, as a crash would end it.
TEST(SqliteJournalBufferDeathTest, AnInterruptedTransactionIsRolledBackOnTheNextOpen) {
    // The dying process runs this test again from its start: it finds the
    // database that this one made through the environment it inherits.
    static const wchar_t kDatabaseVariable[] = L"NORVALE_JOURNAL_TEST_DATABASE";
    wchar_t inherited[MAX_PATH * 2] = {};
    if (GetEnvironmentVariableW(kDatabaseVariable, inherited, MAX_PATH * 2) > 0) {
        SqliteDb db;
        db.Open(inherited);
        db.Query("PRAGMA synchronous = 0;");
        db.Query("PRAGMA cache_size = 8;");
        db.Execute("BEGIN;");
        for (int row = 0; row < kRows; ++row) {
            db.Execute(FormatSql("UPDATE Filler SET Text='%s' WHERE Id=%d;", RowText(row, 'b').c_str(), row));
        }
        TerminateProcess(GetCurrentProcess(), 7);
    }
    ScratchFolder folder;
    const std::wstring path = folder.Path() + L"\\journal.db";
    std::string before;
    {
        SqliteDb db;
        db.Open(path);
        db.Execute("CREATE TABLE Filler (Id INTEGER PRIMARY KEY, Text TEXT); BEGIN;");
        for (int row = 0; row < kRows; ++row) {
            db.Execute(FormatSql("INSERT INTO Filler VALUES (%d, '%s');", row, RowText(row, 'a').c_str()));
        }
        db.Execute("COMMIT;");
        before = Contents(db);
    }

    SetEnvironmentVariableW(kDatabaseVariable, path.c_str());
    EXPECT_EXIT(std::abort(), ::testing::ExitedWithCode(7), "");
    SetEnvironmentVariableW(kDatabaseVariable, nullptr);

    ASSERT_TRUE(folder.Exists(L"journal.db-journal")) << "the transaction should have left its journal";
    SqliteDb db;
    db.Open(path);
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM Filler WHERE substr(Text, -1) = 'b';"), 0);
    EXPECT_TRUE(Contents(db) == before) << "the rows differ from those before the transaction";
    SqliteQuery check = db.Query("pragma integrity_check;");
    EXPECT_EQ(check.TextField(0), "ok");
}

}  // namespace
