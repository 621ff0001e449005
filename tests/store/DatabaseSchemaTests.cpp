#include "StoreTestSupport.h"

#include "core/Globals.h"
#include "core/SqliteException.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> kMainTables = {
    "Article", "Content",  "Gallery",      "GalleryList", "News",   "Rubrics",   "RubricList", "Theme",
    "ThemeList", "Issues", "IssuesList",   "GalleryLinks", "Pagers", "DocThemes", "StatPages"};

std::vector<std::string> Tables(SqliteDb& db) {
    return Column(db, "SELECT name FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence' "
                      "ORDER BY rowid;");
}

std::vector<std::string> StatPagesRows(SqliteDb& db) {
    return Column(db, "SELECT ID||','||News||','||Rubrics||','||Themes||','||Issues||','||Gall "
                      "FROM StatPages;");
}

std::string ErrorOf(void (*action)(DbManager&), DbManager& manager) {
    try {
        action(manager);
    } catch (const CppSQLite3Exception& error) {
        return error.Message();
    }
    return "no exception";
}

TEST(DatabaseSchema, FreshFolderGetsEveryTableAndOneStatPagesRow) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    {
        DbManager manager;
        manager.OpenMainDatabase(folder.MainDatabase());
        manager.OpenArchiveDatabase(folder.ArchiveDatabase());
    }
    EXPECT_TRUE(boxes.Seen().empty());

    SqliteDb main;
    main.Open(folder.MainDatabase());
    EXPECT_EQ(Tables(main), kMainTables);
    EXPECT_EQ(StatPagesRows(main), std::vector<std::string>{"1,-1,-1,-1,-1,-1"});
    // New files hold their texts as UTF-16, as on the device.
    EXPECT_EQ(Column(main, "PRAGMA encoding;"), std::vector<std::string>{"UTF-16le"});
    // Spellings that the later statements rely on.
    EXPECT_EQ(Column(main, "SELECT name FROM pragma_table_info('DocThemes') WHERE name='Ribric_ID';").size(), 1u);

    SqliteDb archive;
    archive.Open(folder.ArchiveDatabase());
    EXPECT_EQ(Tables(archive), (std::vector<std::string>{"Docs", "Photos", "Galery"}));
    EXPECT_EQ(Column(archive, "PRAGMA encoding;"), std::vector<std::string>{"UTF-16le"});
}

TEST(DatabaseSchema, CreatesOnlyMissingTablesAndKeepsRows) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    {
        SqliteDb old;
        old.Open(folder.MainDatabase());
        old.Execute("CREATE TABLE Article ( Base_Id INTEGER PRIMARY KEY, Links INTEGER);"
                    "INSERT INTO Article VALUES (7, 2);"
                    "CREATE TABLE StatPages( ID INTEGER, News INTEGER, Rubrics INTEGER, Themes INTEGER, "
                    "Issues INTEGER, Gall INTEGER);"
                    "INSERT INTO StatPages VALUES (1,5,6,7,8,9);");
        SqliteDb oldArchive;
        oldArchive.Open(folder.ArchiveDatabase());
        oldArchive.Execute("CREATE TABLE Photos( ID INTEGER, GalId INTEGER); INSERT INTO Photos VALUES (1, 3);");
    }
    {
        DbManager manager;
        manager.OpenMainDatabase(folder.MainDatabase());
        manager.OpenArchiveDatabase(folder.ArchiveDatabase());
    }
    EXPECT_TRUE(boxes.Seen().empty());

    SqliteDb main;
    main.Open(folder.MainDatabase());
    std::vector<std::string> expected = {"Article", "StatPages"};
    for (const std::string& table : kMainTables) {
        if (table != "Article" && table != "StatPages") expected.push_back(table);
    }
    EXPECT_EQ(Tables(main), expected);
    // The existing tables keep their own columns and rows.
    EXPECT_EQ(Column(main, "SELECT Base_Id||':'||Links FROM Article;"), std::vector<std::string>{"7:2"});
    EXPECT_EQ(StatPagesRows(main), std::vector<std::string>{"1,5,6,7,8,9"});

    SqliteDb archive;
    archive.Open(folder.ArchiveDatabase());
    EXPECT_EQ(Tables(archive), (std::vector<std::string>{"Photos", "Docs", "Galery"}));
    EXPECT_EQ(Column(archive, "SELECT GalId FROM Photos;"), std::vector<std::string>{"3"});
}

TEST(DatabaseSchema, StatPagesWithoutItsRowIsSeeded) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    {
        SqliteDb old;
        old.Open(folder.MainDatabase());
        old.Execute("CREATE TABLE StatPages( ID INTEGER, News INTEGER, Rubrics INTEGER, Themes INTEGER, "
                    "Issues INTEGER, Gall INTEGER);");
    }
    for (int start = 0; start < 2; ++start) {
        DbManager manager;
        manager.OpenMainDatabase(folder.MainDatabase());
    }
    SqliteDb main;
    main.Open(folder.MainDatabase());
    EXPECT_EQ(StatPagesRows(main), std::vector<std::string>{"1,-1,-1,-1,-1,-1"});
}

TEST(DatabaseSchema, MainOpenFailureShowsItsBoxAndLeavesTheConnectionClosed) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    DbManager manager;
    manager.OpenMainDatabase(folder.Path() + L"\\missing\\database.db");

    const std::vector<RecordedMessageBox> seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, L"SQLite Open Error");
    EXPECT_EQ(seen[0].caption, L"");
    EXPECT_EQ(seen[0].flags, static_cast<UINT>(MB_OK));
    EXPECT_EQ(ErrorOf([](DbManager& m) { m.IsUpdateNeeded(1); }, manager),
              "CPPSQLITE_ERROR[1000]: Database not open");
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
}

TEST(DatabaseSchema, ArchiveOpenFailureShowsItsBox) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    DbManager manager;
    manager.OpenArchiveDatabase(folder.Path() + L"\\missing\\archive.db");

    const std::vector<RecordedMessageBox> seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, L"SQLite: Archive Open Error");
    EXPECT_EQ(seen[0].caption, L"");
    EXPECT_EQ(seen[0].flags, static_cast<UINT>(MB_OK));
    EXPECT_EQ(ErrorOf([](DbManager& m) { m.IsDocArchived(1); }, manager),
              "CPPSQLITE_ERROR[1000]: Database not open");
}

// A file that is no database opens (SQLite reads it lazily) and then fails at
// the first table check.
TEST(DatabaseSchema, FileThatIsNoDatabase) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    const std::string garbage(4096, 'x');
    folder.scratch.WriteBytes(L"data\\database.db", garbage);
    folder.scratch.WriteBytes(L"archive.db", garbage);
    DbManager manager;

    // The main database's schema steps fail silently.
    manager.OpenMainDatabase(folder.MainDatabase());
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_TRUE(LockIsFree(g_MainDbLock));

    manager.OpenArchiveDatabase(folder.ArchiveDatabase());
    const std::vector<RecordedMessageBox> seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, L"Create archive database error!");
    EXPECT_EQ(seen[0].caption, L"Квиллмарч");
    EXPECT_EQ(seen[0].flags, static_cast<UINT>(MB_OK));
    EXPECT_EQ(folder.scratch.ReadBytes(L"archive.db"), garbage);
}

}  // namespace
