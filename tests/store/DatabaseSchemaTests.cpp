#include "ImportTestSupport.h"
#include "StoreTestSupport.h"

#include "core/WholeFile.h"

#include "core/Globals.h"
#include "core/Hashes.h"
#include "core/ListRecords.h"
#include "core/Options.h"
#include "core/SqliteException.h"
#include "core/TextUtils.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

namespace {

// Tables compares whole lists, so this order matters: it is the order in which a fresh file's
// tables are expected to be created. It also names the tables that one test drops and the tables
// expected after the ones already present.
const std::vector<std::string> kMainTables = {
    "Article", "Content",  "Gallery",      "GalleryList", "News",   "Rubrics",   "RubricList", "Theme",
    "ThemeList", "Issues", "IssuesList",   "GalleryLinks", "Pagers", "DocThemes", "StatPages"};

// Names come in sqlite_master rowid order, which follows the order of creation. sqlite_sequence is
// left out because SQLite makes it by itself for AUTOINCREMENT tables.
std::vector<std::string> Tables(SqliteDb& db) {
    return Column(db, "SELECT name FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence' "
                      "ORDER BY rowid;");
}

// Joins each row into one text, so the seeded row reads "1,-1,-1,-1,-1,-1". A table with no rows
// gives an empty vector.
std::vector<std::string> StatPagesRows(SqliteDb& db) {
    return Column(db, "SELECT ID||','||News||','||Rubrics||','||Themes||','||Issues||','||Gall "
                      "FROM StatPages;");
}

// Answers the message of a CppSQLite3Exception thrown by the action, or "no exception" if none was
// thrown. Exceptions of other types pass through to the test.
std::string ErrorOf(void (*action)(DbManager&), DbManager& manager) {
    try {
        action(manager);
    } catch (const CppSQLite3Exception& error) {
        return error.Message();
    }
    return "no exception";
}

// Both files are new here, so every table must be made and StatPages must be seeded.
TEST(DatabaseSchema, FreshFolderGetsEveryTableAndOneStatPagesRow) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    {
        // The scope closes the manager before SqliteDb opens the same files for the checks.
        DbManager manager;
        manager.OpenMainDatabase(folder.MainDatabase());
        manager.OpenArchiveDatabase(folder.ArchiveDatabase());
    }
    EXPECT_TRUE(boxes.Seen().empty());

    SqliteDb main;
    main.Open(folder.MainDatabase());
    EXPECT_EQ(Tables(main), kMainTables);
    // Exactly one row, with -1 in every column but ID.
    EXPECT_EQ(StatPagesRows(main), std::vector<std::string>{"1,-1,-1,-1,-1,-1"});
    // New files hold their texts as UTF-16, as on the device.
    EXPECT_EQ(Column(main, "PRAGMA encoding;"), std::vector<std::string>{"UTF-16le"});
    // Spellings that the later statements rely on.
    EXPECT_EQ(Column(main, "SELECT name FROM pragma_table_info('DocThemes') WHERE name='Ribric_ID';").size(), 1u);

    SqliteDb archive;
    archive.Open(folder.ArchiveDatabase());
    // The archive's three tables in their order of creation.
    EXPECT_EQ(Tables(archive), (std::vector<std::string>{"Docs", "Photos", "Galery"}));
    EXPECT_EQ(Column(archive, "PRAGMA encoding;"), std::vector<std::string>{"UTF-16le"});
}

// Tables and rows that already exist must survive; only the absent tables are added.
TEST(DatabaseSchema, CreatesOnlyMissingTablesAndKeepsRows) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    GetOptions().SetDocumentsFolder(folder.Path());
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
    // Tables already present keep their rowids and stay in front; the missing ones follow in
    // kMainTables order, so the list reads Article, StatPages, Content, Gallery and so on.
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
    // Photos existed before, so it comes first and keeps its row.
    EXPECT_EQ(Tables(archive), (std::vector<std::string>{"Photos", "Docs", "Galery"}));
    EXPECT_EQ(Column(archive, "SELECT GalId FROM Photos;"), std::vector<std::string>{"3"});
}

TEST(DatabaseSchema, StatPagesWithoutItsRowIsSeeded) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    GetOptions().SetDocumentsFolder(folder.Path());
    {
        SqliteDb old;
        old.Open(folder.MainDatabase());
        old.Execute("CREATE TABLE StatPages( ID INTEGER, News INTEGER, Rubrics INTEGER, Themes INTEGER, "
                    "Issues INTEGER, Gall INTEGER);");
    }
    // Two starts: the first seeds the empty table, and the second must not add a second row.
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
    // The folder in this path does not exist, so the open fails.
    manager.OpenMainDatabase(folder.Path() + L"\\missing\\database.db");

    const std::vector<RecordedMessageBox> seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    // The main open failure shows this text with an empty caption and only an OK button.
    EXPECT_EQ(seen[0].text, L"SQLite Open Error");
    EXPECT_EQ(seen[0].caption, L"");
    EXPECT_EQ(seen[0].flags, static_cast<UINT>(MB_OK));
    // A later query throws the wrapper's not-open error, code 1000, which shows the failed open
    // left no connection.
    EXPECT_EQ(ErrorOf([](DbManager& m) { m.IsUpdateNeeded(1); }, manager),
              "CPPSQLITE_ERROR[1000]: Database not open");
    // The failed open still leaves the main database lock released.
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
}

TEST(DatabaseSchema, ArchiveOpenFailureShowsItsBox) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    DbManager manager;
    // Same as for the main file, with the archive's own box text.
    manager.OpenArchiveDatabase(folder.Path() + L"\\missing\\archive.db");

    const std::vector<RecordedMessageBox> seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, L"SQLite: Archive Open Error");
    EXPECT_EQ(seen[0].caption, L"");
    EXPECT_EQ(seen[0].flags, static_cast<UINT>(MB_OK));
    EXPECT_EQ(ErrorOf([](DbManager& m) { m.IsDocArchived(1); }, manager),
              "CPPSQLITE_ERROR[1000]: Database not open");
}

// A file that is no database opens (SQLite reads it lazily); its integrity
// check finds it, and it is kept aside and made anew.
TEST(DatabaseSchema, FileThatIsNoDatabase) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    // 4096 bytes with no SQLite header at all.
    const std::string garbage(4096, 'x');
    folder.scratch.WriteBytes(L"data\\database.db", garbage);
    folder.scratch.WriteBytes(L"archive.db", garbage);
    DbManager manager;

    manager.OpenMainDatabase(folder.MainDatabase());
    // Repairing the main file leaves its lock released.
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
    manager.OpenArchiveDatabase(folder.ArchiveDatabase());
    EXPECT_TRUE(boxes.Seen().empty());
    // The unreadable archive is kept byte for byte under the .damaged name.
    EXPECT_EQ(folder.scratch.ReadBytes(L"archive.db.damaged"), garbage);
    // The archive made anew holds no documents.
    EXPECT_FALSE(manager.IsDocArchived(1));
}

// A database file with one page (past the schema) overwritten.
std::string DamagedDatabase(const std::wstring& path) {
    FillWithManyPages(path);
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    // More than four pages, so the overwritten third page is whole and lies past page one, which
    // holds the header and the schema.
    EXPECT_GT(bytes.size(), 4u * 4096u);
    // The page size sits at offset 16, big-endian.
    const size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    // Pages count from one, so the third page starts at 2 * pageSize. With 4096-byte pages, bytes
    // 8192 to 12287 are overwritten with a fixed byte.
    bytes.replace(2 * pageSize, pageSize, std::string(pageSize, '\x5A'));
    EXPECT_TRUE(WriteWholeFile(path, bytes));
    return bytes;
}

// A damaged main database would fail every import for ever: it is kept
// aside, a new one is made, and the service hears of it once.
TEST(DatabaseSchema, DamagedMainDatabaseIsMovedAsideAndMadeAnew) {
    // Two kinds of damage: a real database with one bad page, and a file that has no database
    // header at all.
    for (const bool garbage : {false, true}) {
        SCOPED_TRACE(garbage ? "no database at all" : "a damaged page");
        MessageBoxRecorder boxes;
        ErrorReportRecorder reports;
        ProgramFolder folder;
        // The damaged page is made through the real file; the garbage is only written on the next
        // line.
        const std::string damaged =
            garbage ? std::string(4096, 'x') : DamagedDatabase(folder.MainDatabase());
        if (garbage) folder.scratch.WriteBytes(L"data\\database.db", damaged);
        {
            DbManager manager;
            manager.OpenMainDatabase(folder.MainDatabase());
            // The import runs on the database that the open has just made anew, so it already
            // succeeds at this first start.
            EXPECT_EQ(manager.UpdateNews(ReplyOf(L"GetNewsAllShort",
                                                 L"<R><Technik><Errors/></Technik><Body><Document><D><ID>5</ID>"
                                                 L"<TimeStamp>1</TimeStamp></D></Document></Body></R>"),
                                         nullptr),
                      1);
        }
        EXPECT_TRUE(boxes.Seen().empty());
        EXPECT_TRUE(LockIsFree(g_MainDbLock));
        EXPECT_EQ(folder.scratch.ReadBytes(L"data\\database.db.damaged"), damaged);
        const std::vector<std::wstring> sent = reports.Reports();
        ASSERT_EQ(sent.size(), 1u);
        // rfind from position 0 equal to 0 means the report begins with this prefix.
        EXPECT_EQ(sent[0].rfind(L"Damaged database " + folder.MainDatabase() + L": ", 0), 0u);
        EXPECT_NE(sent[0].find(L"; moved to " + folder.MainDatabase() + L".damaged"), std::wstring::npos);

        SqliteDb db;
        db.Open(folder.MainDatabase());
        EXPECT_EQ(Tables(db), kMainTables);
        EXPECT_EQ(StatPagesRows(db), std::vector<std::string>{"1,-1,-1,-1,-1,-1"});
        // The imported item's ID, 5, lands in the new file.
        EXPECT_EQ(Column(db, "SELECT Base_Id FROM News;"), std::vector<std::string>{"5"});

        // The new database is sound: the next start reports nothing.
        reports.Clear();
        // A second open of the new file must find it sound and send no report.
        DbManager next;
        next.OpenMainDatabase(folder.MainDatabase());
        EXPECT_TRUE(reports.Reports().empty());
    }
}

// The stored change counters describe the lists of the database they came
// with: a main database made anew, however it came to be, forgets them, so
// that the start loads every list; a sound one keeps them.
TEST(DatabaseSchema, StoredCountersAreForgottenWhenTheMainDatabaseIsMadeAnew) {
    // Each way a start can find the main file. Every one but Sound leads to a main database made
    // anew.
    enum class Start { Sound, DamagedPage, NotADatabase, Truncated, Emptied, Missing, OneTableLost, TablesLost };
    const std::pair<Start, const char*> starts[] = {
        {Start::Sound, "sound"},           {Start::DamagedPage, "a damaged page"},
        {Start::NotADatabase, "no database"}, {Start::Truncated, "cut to half"},
        {Start::Emptied, "emptied"},       {Start::Missing, "missing"},
        {Start::OneTableLost, "one table lost"}, {Start::TablesLost, "every table lost"}};
    // Counters as stored in hashes.dat: the news and rubric totals, and one per-rubric entry, for
    // rubric 2.
    const std::string stored = "<hash><allnews>7</allnews><allrubrics>9</allrubrics>"
                               "<rubrics><item id=\"2\">3</item></rubrics></hash>";
    for (const auto& start : starts) {
        SCOPED_TRACE(start.second);
        MessageBoxRecorder boxes;
        ErrorReportRecorder reports;
        ProgramFolder folder;
        { DbManager().OpenMainDatabase(folder.MainDatabase()); }
        const std::wstring path = folder.MainDatabase();
        switch (start.first) {
            case Start::Sound: break;
            case Start::DamagedPage: DamagedDatabase(path); break;
            case Start::NotADatabase: folder.scratch.WriteBytes(L"data\\database.db", std::string(4096, 'x')); break;
            case Start::Truncated: {
                FillWithManyPages(path);
                std::string bytes = folder.scratch.ReadBytes(L"data\\database.db");
                bytes.resize(bytes.size() / 2);
                folder.scratch.WriteBytes(L"data\\database.db", bytes);
                break;
            }
            case Start::Emptied: folder.scratch.WriteBytes(L"data\\database.db", std::string()); break;
            // With the file gone, the open makes a new database.
            case Start::Missing: EXPECT_TRUE(DeleteFileW(path.c_str())); break;
            case Start::OneTableLost:
            case Start::TablesLost: {
                SqliteDb db;
                db.Open(path);
                for (const std::string& table : kMainTables) {
                    // OneTableLost drops only News; TablesLost drops every table.
                    if (start.first == Start::OneTableLost && table != "News") continue;
                    db.Execute("DROP TABLE " + table + ";");
                }
                break;
            }
        }
        // The counters are written and loaded after the damage, so the open below is the only
        // thing that can clear them.
        folder.scratch.WriteBytes(L"data\\hashes.dat", stored);
        Hashes& hashes = GetHashes();
        LoadHashes(hashes);
        // This proves the load worked, so a 0 afterwards can only mean the counters were
        // forgotten.
        ASSERT_EQ(hashes.allnews.load(), 7);

        DbManager().OpenMainDatabase(path);

        const bool kept = start.first == Start::Sound;
        // Outside Sound, the stored file is removed, and the loaded counters, including the map
        // entry for rubric 2, drop to 0.
        EXPECT_EQ(folder.scratch.Exists(L"data\\hashes.dat"), kept);
        EXPECT_EQ(hashes.allnews.load(), kept ? 7 : 0);
        EXPECT_EQ(hashes.allrubrics.load(), kept ? 9 : 0);
        EXPECT_EQ(hashes.Counter(HashMap::Rubrics, 2), kept ? 3 : 0);
        // What the start then reads is what a fresh start has.
        Hashes next;
        LoadHashes(next);
        EXPECT_EQ(next.allnews.load(), kept ? 7 : 0);
        DestroyHashes();
    }
}

// The reader's saves that SQLite cannot read are kept whole beside a new
// archive, with the pages and pictures that they name; the service hears of
// it once and the shell tells the reader.
TEST(DatabaseSchema, DamagedArchiveIsMovedAsideAndMadeAnew) {
    MessageBoxRecorder boxes;
    ErrorReportRecorder reports;
    ProgramFolder folder;
    // With its tables, so that opening it writes nothing.
    DbManager().OpenArchiveDatabase(folder.ArchiveDatabase());
    // The archive already has all its tables, so only the damaged page makes it unreadable.
    const std::string damaged = DamagedDatabase(folder.ArchiveDatabase());
    // The archive's saved pages and pictures, and files of other names.
    const std::vector<std::wstring> saved = {L"d5.html", L"d1234567.html", L"i0A1B2C3D.jpg", L"iFFFFFFFF.jpg"};
    const std::vector<std::wstring> others = {L"d.html", L"d5x.html", L"d5.htm", L"i0A1B2C3.jpg", L"i0A1B2C3G.jpg",
                                              L"notes.txt", L"i0A1B2C3D"};
    // Each saved file holds its own name, so its moved copy can be matched to it.
    for (const std::wstring& name : saved) folder.scratch.WriteBytes(name, WideToAnsi(name, CP_UTF8));
    for (const std::wstring& name : others) folder.scratch.WriteBytes(name, "other");
    DbManager manager;
    manager.OpenArchiveDatabase(folder.ArchiveDatabase());

    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(folder.scratch.ReadBytes(L"archive.db.damaged"), damaged);
    // Taking the set-aside path clears it: a second take answers empty.
    EXPECT_EQ(manager.TakeArchiveSetAside(), folder.ArchiveDatabase() + L".damaged");
    EXPECT_EQ(manager.TakeArchiveSetAside(), L"");
    const std::vector<std::wstring> sent = reports.Reports();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind(L"Damaged database " + folder.ArchiveDatabase() + L": ", 0), 0u);
    EXPECT_NE(sent[0].find(L"; moved to " + folder.ArchiveDatabase() + L".damaged"), std::wstring::npos);
    SqliteDb archive;
    archive.Open(folder.ArchiveDatabase());
    EXPECT_EQ(Tables(archive), (std::vector<std::string>{"Docs", "Photos", "Galery"}));
    for (const std::wstring& name : saved) {
        EXPECT_FALSE(folder.scratch.Exists(name)) << WideToAnsi(name, CP_UTF8);
        // Saved files are moved into a folder named after the kept archive.
        EXPECT_EQ(folder.scratch.ReadBytes(L"archive.db.damaged.files\\" + name), WideToAnsi(name, CP_UTF8));
    }
    for (const std::wstring& name : others) EXPECT_EQ(folder.scratch.ReadBytes(name), "other");
}

// An archive made before an article's row named its picture opens with its
// saved articles, gains the column, and saves and deletes as a new one.
TEST(DatabaseSchema, AnArchiveFromBeforeThePictureColumnKeepsItsArticles) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    GetOptions().SetDocumentsFolder(folder.Path());
    {
        SqliteDb old;
        old.Open(folder.ArchiveDatabase());
        // The old Docs table has no Picture column.
        old.Execute("CREATE TABLE Docs ( ID INTEGER PRIMARY KEY AUTOINCREMENT, DocId INTEGER, Date CHAR(32), "
                    "Title CHAR(100),SubTitle CHAR(100), Thumb CHAR(260), RubricID INTEGER) ;");
        old.Execute("INSERT INTO Docs(DocId, Date, Title, SubTitle, Thumb, RubricId) "
                    "VALUES (7, '01.02.2011 12:00', 'Old', 'Kept', '', 3);");
    }
    DbManager manager;
    manager.OpenArchiveDatabase(folder.ArchiveDatabase());
    EXPECT_TRUE(boxes.Seen().empty());
    std::vector<ListItem> docs;
    // The old row is still read after the open adds the column.
    manager.ReadArchivedDocs(docs);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].id, 7);
    EXPECT_EQ(docs[0].title, L"Old");
    EXPECT_TRUE(manager.IsDocArchived(7));
    // Delete works on the extended table as on a new one.
    manager.DeleteArchivedDoc(7);
    EXPECT_FALSE(manager.IsDocArchived(7));
    SqliteDb archive;
    archive.Open(folder.ArchiveDatabase());
    // The open added the Picture column to the existing table.
    EXPECT_EQ(Column(archive, "SELECT name FROM pragma_table_info('Docs') WHERE name='Picture';"),
              std::vector<std::string>{"Picture"});
}

}  // namespace

namespace {

// The plan's detail texts of the statement.
std::string QueryPlan(SqliteDb& db, const std::string& sql) {
    std::string plan;
    // Each plan row's detail text is appended with " | ", so a statement with several steps gives
    // one string to search.
    for (SqliteQuery row = db.Query("EXPLAIN QUERY PLAN " + sql); !row.Eof(); row.NextRow()) {
        plan += row.TextFieldByName("detail") + " | ";
    }
    return plan;
}

}  // namespace

// The lookups that the imports make once per item of a reply find their rows
// by an index, also in a file made before the indexes were: without one a
// reply's import grows with the square of its length.
TEST(DatabaseSchema, StoredFileGainsTheIndexesOfThePerItemLookups) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    GetOptions().SetDocumentsFolder(folder.Path());
    {
        SqliteDb old;
        old.Open(folder.MainDatabase());
        // Tables made without their indexes, plus one Pagers row that must survive.
        old.Execute("CREATE TABLE GalleryList( ID INTEGER PRIMARY KEY AUTOINCREMENT, GallId INTEGER, LastChangeID "
                    "CHAR(50), StatPage INTEGER, URL_BigPic CHAR(260), URL_Thumb CHAR(260), Comment CHAR(500), Name "
                    "CHAR(260), DateOut CHAR(50), Count INTEGER, nOrder INTEGER);"
                    "CREATE TABLE Pagers( ID INTEGER PRIMARY KEY AUTOINCREMENT, Article_ID INTEGER, Pager INTEGER, "
                    "nOrder INTEGER);"
                    "CREATE TABLE DocThemes( ID INTEGER PRIMARY KEY AUTOINCREMENT, Article_ID INTEGER, Theme_ID "
                    "INTEGER, ThemeName CHAR(260), Ribric_ID INTEGER);"
                    "INSERT INTO Pagers (Article_ID, Pager) VALUES (5, 6);");
    }
    { DbManager().OpenMainDatabase(folder.MainDatabase()); }

    SqliteDb main;
    main.Open(folder.MainDatabase());
    // The three per-item lookups that the imports make.
    for (const char* lookup : {"select * FROM Pagers WHERE Article_ID = 5;", "select * FROM DocThemes WHERE Article_ID = 5;",
                               "SELECT GallId FROM GalleryList WHERE GallId=5;"}) {
        const std::string plan = QueryPlan(main, lookup);
        // Both words must be present, as in SQLite's "USING INDEX" or "USING COVERING INDEX". A
        // full-table scan names no index.
        EXPECT_NE(plan.find("USING"), std::string::npos) << lookup << ": " << plan;
        EXPECT_NE(plan.find("INDEX"), std::string::npos) << lookup << ": " << plan;
    }
    // Adding the indexes kept the existing row.
    EXPECT_EQ(main.QueryInt("SELECT count(*) FROM Pagers;"), 1);
}
