// Opening the main and archive databases and creating the tables they lack,
// and the tables of the advertising and statistics databases.
// The CREATE texts are kept exactly, irregular spacing and spellings
// included: existing database files were made from them.
#include "store/DbManager.h"

#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/Hashes.h"
#include "core/SqliteException.h"
#include "store/DamagedDatabase.h"
#include "store/DbMessageBox.h"

#include <windows.h>

#include <utility>

namespace {

struct TableText {
    const char* name;
    const char* create;
};

// In the order of creation.
const TableText kMainTables[] = {
    {"Article",
     "CREATE TABLE Article ( Base_Id INTEGER PRIMARY KEY, TimeSt CHAR(20), Date CHAR(20), Author CHAR(260), NeedUpdate INTEGER, StatPage INTEGER, Rubric INTEGER, Links INTEGER);"},
    {"Content",
     "CREATE TABLE Content ( Base_Id INTEGER PRIMARY KEY,  ShortDesc CHAR(260), Title CHAR(100), Subtitle CHAR(100), GallID INTEGER, URL_Thumb CHAR(260),URL_Inner CHAR(260), PhotoOwner CHAR(260), PhotoCount INTEGER) ;"},
    {"Gallery",
     "CREATE TABLE Gallery( ID INTEGER PRIMARY KEY AUTOINCREMENT, GallId INTEGER, nOrder INTEGER, Owner CHAR(150), Comment CHAR(500), URL_BigPic CHAR(260), URL_Thumb CHAR(260), toDelete INTEGER);"},
    {"GalleryList",
     "CREATE TABLE GalleryList( ID INTEGER PRIMARY KEY AUTOINCREMENT, GallId INTEGER, LastChangeID CHAR(50), StatPage INTEGER, URL_BigPic CHAR(260), URL_Thumb CHAR(260), Comment CHAR(500), Name CHAR(260), DateOut CHAR(50), Count INTEGER, nOrder INTEGER);"},
    {"News",
     "CREATE TABLE News ( Base_Id INTEGER PRIMARY KEY,  Rubric_Id INTEGER) ;"},
    {"Rubrics",
     "CREATE TABLE Rubrics ( ID INTEGER PRIMARY KEY AUTOINCREMENT,  Base_Id INTEGER, Rubric_ID INTEGER, nOrder INTEGER);"},
    {"RubricList",
     "CREATE TABLE RubricList ( ID INTEGER PRIMARY KEY AUTOINCREMENT,  Rub_Name CHAR(50), nOrder INTEGER, StatPage INTEGER,  ImgURL CHAR(260),ImgPath CHAR(260) , ImgTimestamp CHAR(20) , toDelete INTEGER) ;"},
    {"Theme",
     "CREATE TABLE Theme ( ID INTEGER PRIMARY KEY AUTOINCREMENT,  Base_Id INTEGER, Theme_ID INTEGER, nOrder Integer) ;"},
    {"ThemeList",
     "CREATE TABLE ThemeList ( ID INTEGER PRIMARY KEY AUTOINCREMENT,  Theme_Name CHAR(50), Rubric_ID INTEGER, Timestamp CHAR(20), toDelete INTEGER, StatPage INTEGER, nOrder INTEGER);"},
    {"Issues",
     "CREATE TABLE Issues ( ID INTEGER PRIMARY KEY AUTOINCREMENT,  Base_Id INTEGER, Issue_ID INTEGER, nOrder Integer);"},
    {"IssuesList",
     "CREATE TABLE IssuesList ( ID INTEGER PRIMARY KEY AUTOINCREMENT, Number INTEGER, DatePub CHAR(20), Publ_ID INTEGER, szName CHAR(50), ImgURL CHAR(260),ImgPath CHAR(260), ImgTimestamp CHAR(20), toDelete INTEGER, StatPage INTEGER, nOrder INTEGER) ;"},
    {"GalleryLinks",
     "CREATE TABLE GalleryLinks( ID INTEGER PRIMARY KEY AUTOINCREMENT, GallID INTEGER, Cnt INTEGER);"},
    {"Pagers",
     "CREATE TABLE Pagers( ID INTEGER PRIMARY KEY AUTOINCREMENT, Article_ID INTEGER, Pager INTEGER, nOrder INTEGER);"},
    {"DocThemes",
     "CREATE TABLE DocThemes( ID INTEGER PRIMARY KEY AUTOINCREMENT, Article_ID INTEGER, Theme_ID INTEGER, ThemeName CHAR(260), Ribric_ID INTEGER);"},
    {"StatPages",
     "CREATE TABLE StatPages( ID INTEGER, News INTEGER, Rubrics INTEGER, Themes INTEGER, Issues INTEGER, Gall INTEGER);"},
};

const TableText kArchiveTables[] = {
    {"Docs",
     "CREATE TABLE Docs ( ID INTEGER PRIMARY KEY AUTOINCREMENT, DocId INTEGER, Date CHAR(32), Title CHAR(100),SubTitle CHAR(100), Thumb CHAR(260), RubricID INTEGER) ;"},
    {"Photos",
     "CREATE TABLE Photos( ID INTEGER PRIMARY KEY AUTOINCREMENT, GalId INTEGER, Url CHAR(260), Path CHAR(100), Autor CHAR(100), Comment CHAR(500) );"},
    {"Galery",
     "CREATE TABLE Galery( ID INTEGER PRIMARY KEY AUTOINCREMENT, GalId INTEGER, Name CHAR(100), Comment CHAR(500), Date CHAR(20), Count INTEGER, Saved INTEGER, ThumbPath CHAR(100), DocId INTEGER);"},
};

const TableText kAdvTables[] = {
    {"Banners",
     "CREATE TABLE Banners ( ID_B INTEGER PRIMARY KEY AUTOINCREMENT, BannerID INTEGER, nBannerKind INTEGER, BannerPlatformID INTEGER, clBackgroundColor CHAR(100), nSchemeType INTEGER, isDownloaded INTEGER, isDownloaded_L INTEGER, szForBannerSmall BLOB, szForHtmlBig BLOB, szForBannerSmall_L BLOB, szForHtmlBig_L BLOB);"},
    {"ShortBanners",
     "CREATE TABLE ShortBanners ( ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_B INTEGER,LastTime CHAR(21), DeltaTime INTEGER, nShowForBanner INTEGER, nShowCount INTEGER, nShowForSession INTEGER, nShowPerCompaign INTEGER, ShowBannerBeginDate CHAR(21), ShowBannerEndDate CHAR(21), CampaignEndDate CHAR(21));"},
    {"StatPageT",
     "CREATE TABLE StatPageT( ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_B INTEGER, \tStatPage INTEGER);"},
    {"Animations",
     "CREATE TABLE Animations( AnimID INTEGER PRIMARY KEY AUTOINCREMENT, ID_B INTEGER, isPortrait INTEGER, IDAnimation INTEGER, nNextAnimation INTEGER, nAnimationTime INTEGER);"},
    {"Objects",
     "CREATE TABLE Objects( ID INTEGER PRIMARY KEY AUTOINCREMENT, AnimID INTEGER, nX INTEGER, nY  INTEGER, fAlpha FLOAT, fRotate FLOAT, fSize FLOAT);"},
    {"Graphs",
     "CREATE TABLE Graphs ( ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_B INTEGER, isPortrait INTEGER, szSourceURL CHAR(260), nActionID INTEGER, szActionURL CHAR(260));"},
    {"SchemeLoaded",
     "CREATE TABLE SchemeLoaded ( ID INTEGER PRIMARY KEY AUTOINCREMENT, nSchemeType INTEGER, isLoaded  INTEGER);"},
    {"ImgTable",
     "CREATE TABLE ImgTable ( ID INTEGER PRIMARY KEY AUTOINCREMENT, szSourceURL CHAR(260), nSchemeType_1 INTEGER, nSchemeType_2 INTEGER);"},
};

const TableText kStatTables[] = {
    {"Stats",
     "CREATE TABLE Stats (ID_Stat INTEGER PRIMARY KEY AUTOINCREMENT, BannerID INTEGER, AdvPlatformID INTEGER, EventBeginDate CHAR(21),szHash CHAR(100));"},
    {"Events",
     "CREATE TABLE Events (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_Stat INTEGER, EventID INTEGER, Count INTEGER);"},
};

// Made at every opening when missing, so that stored files gain them: the
// full-article import looks up an article's related articles and themes, and
// the gallery list each gallery, once per item of a reply; without them a
// reply's import grows with the square of its length.
const char* const kMainIndexes[] = {
    "CREATE INDEX IF NOT EXISTS PagersArticle ON Pagers(Article_ID);",
    "CREATE INDEX IF NOT EXISTS DocThemesArticle ON DocThemes(Article_ID);",
    "CREATE INDEX IF NOT EXISTS GalleryListGallId ON GalleryList(GallId);",
};

// The same for the banner tables: a scheme's import looks its banner id up
// once per banner, and clearing a scheme finds each banner's rows by ID_B.
const char* const kAdvIndexes[] = {
    "CREATE INDEX IF NOT EXISTS BannersBannerID ON Banners(BannerID);",
    "CREATE INDEX IF NOT EXISTS ShortBannersBanner ON ShortBanners(ID_B);",
    "CREATE INDEX IF NOT EXISTS StatPageTBanner ON StatPageT(ID_B);",
    "CREATE INDEX IF NOT EXISTS AnimationsBanner ON Animations(ID_B);",
    "CREATE INDEX IF NOT EXISTS ObjectsAnimation ON Objects(AnimID);",
    "CREATE INDEX IF NOT EXISTS GraphsBanner ON Graphs(ID_B);",
};

const char kSeedStatPages[] =
    "INSERT INTO StatPages (ID, News, Rubrics,Themes, Issues, Gall) VALUES (1,-1,-1,-1,-1,-1);";

// The picture that a saved article's page shows, the article's own (kept,
// read and deleted with its row, whether or not the article has a gallery).
// Added to a file made before it; the Docs table's own text is kept as
// existing files hold it.
const char kArchivePictureColumn[] = "ALTER TABLE Docs ADD COLUMN Picture CHAR(260);";

bool HasColumn(SqliteDb& db, const std::string& table, const std::string& column) {
    for (SqliteQuery row = db.Query("PRAGMA table_info(" + table + ");"); !row.Eof(); row.NextRow()) {
        if (row.TextFieldByName("name") == column) return true;
    }
    return false;
}

// Answers whether any table was missing.
bool CreateMissingTables(SqliteDb& db, const TableText* tables, size_t count) {
    bool created = false;
    for (size_t i = 0; i < count; ++i) {
        if (db.TableExists(tables[i].name)) continue;
        db.Execute(tables[i].create);
        created = true;
    }
    return created;
}

}  // namespace

void DbManager::OpenMainDatabase(const std::wstring& path) {
    bool opened = false;
    // Set aside, missing or without its tables: nothing of what the stored
    // change counters describe is left.
    bool madeAnew = false;
    std::wstring damage;  // reported once the lock is left
    {
        CLockHolder hold(g_MainDbLock);
        try {
            mainDb.Open(path);
            opened = true;
        } catch (const CppSQLite3Exception& error) {
            TraceSqliteException(error);
        }
        if (opened) {
            // Asked before the tables are made: a damaged file would fail
            // every later import for ever.
            const DamagedDatabase damaged = SetDamagedDatabaseAside(mainDb, path);
            if (damaged.Found()) damage = damaged.Report(path);
            madeAnew = !damaged.aside.empty();
        }
        if (mainDb.IsOpen()) {
            try {
                // Before the tables: a new file's tables are made one
                // statement each, and each waited for its writes to reach
                // the disk.
                mainDb.Query("PRAGMA synchronous = 0;");
                // Room for the pages a large merge touches (2 MB by default):
                // pages pushed out mid-merge were read back, at a system
                // call each, and a re-merge spent a third of its time so.
                mainDb.Query("PRAGMA cache_size = -4000;");
                if (CreateMainTables()) madeAnew = true;
            } catch (const CppSQLite3Exception& error) {
                // The program starts with the tables that exist.
                TraceSqliteException(error);
            }
        }
    }
    if (madeAnew) ForgetStoredHashes();
    if (!damage.empty()) SendErrorReport(damage);
    if (!opened) ShowDbMessageBox(L"SQLite Open Error", L"");
}

bool DbManager::CreateMainTables() {
    const bool created = CreateMissingTables(mainDb, kMainTables, sizeof(kMainTables) / sizeof(kMainTables[0]));
    for (const char* index : kMainIndexes) mainDb.Execute(index);
    // Every catalogue list reads its statistics page from the row with ID 1,
    // also in a file whose StatPages table was left without it.
    if (mainDb.QueryInt("SELECT count(*) FROM StatPages WHERE ID=1;") == 0) {
        mainDb.Execute(kSeedStatPages);
    }
    return created;
}

void DbManager::OpenArchiveDatabase(const std::wstring& path) {
    const wchar_t* failure = nullptr;
    const wchar_t* caption = L"";
    std::wstring damage;  // reported once the lock is left
    {
        CLockHolder hold(archiveDbLock);
        try {
            archiveDb.Open(path);
        } catch (const CppSQLite3Exception& error) {
            TraceSqliteException(error);
            failure = L"SQLite: Archive Open Error";
        }
        if (failure == nullptr) {
            // The reader's saves in a file that SQLite cannot read: kept
            // aside whole, and the archive starts again empty.
            const DamagedDatabase damaged = SetDamagedDatabaseAside(archiveDb, path);
            if (damaged.Found()) {
                damage = damaged.Report(path);
                archiveSetAside = damaged.aside;
            }
            // Its pages and pictures belong to it, not to the new archive.
            const size_t folderEnd = path.find_last_of(L"\\/");
            if (!damaged.aside.empty() && folderEnd != std::wstring::npos) {
                SetArchiveFilesAside(path.substr(0, folderEnd), damaged.aside + L".files");
            }
            try {
                CreateArchiveTables();
            } catch (const CppSQLite3Exception& error) {
                TraceSqliteException(error);
                failure = L"Create archive database error!";
                caption = kProgramCaption;
            }
        }
    }
    if (!damage.empty()) SendErrorReport(damage);
    if (failure != nullptr) ShowDbMessageBox(failure, caption);
}

std::wstring DbManager::TakeArchiveSetAside() {
    CLockHolder hold(archiveDbLock);
    return std::exchange(archiveSetAside, std::wstring());
}

void DbManager::CreateArchiveTables() {
    CreateMissingTables(archiveDb, kArchiveTables, sizeof(kArchiveTables) / sizeof(kArchiveTables[0]));
    if (!HasColumn(archiveDb, "Docs", "Picture")) archiveDb.Execute(kArchivePictureColumn);
}

bool DbManager::CreateAdvTables() {
    const bool sessionsKept = advDb.TableExists("ShortBanners");
    CreateMissingTables(advDb, kAdvTables, sizeof(kAdvTables) / sizeof(kAdvTables[0]));
    for (const char* index : kAdvIndexes) advDb.Execute(index);
    return sessionsKept;
}

void DbManager::CreateStatTables() {
    CreateMissingTables(statDb, kStatTables, sizeof(kStatTables) / sizeof(kStatTables[0]));
}
