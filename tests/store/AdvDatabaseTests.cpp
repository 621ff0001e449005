/*
 * Tests DbManager's advertising and statistics databases through the AdvTest fixture and its own
 * short-lived managers. Opening checks cover the exact schema, UTF-16 encoding, WAL mode and the
 * message box for each failure. Selection tests show how the statistics page, the kind's loaded
 * flag and the downloaded orientations choose banners. Drawing tests show how orientations fill a
 * BannerRecord. Storing tests cover over-long colours and duplicate IDs. Concurrency tests show
 * that error reports and message boxes run outside the database lock, and that two threads never
 * nest transactions.
 */
#include "AdvTestSupport.h"

#include "core/DateTime.h"
#include "core/SqliteException.h"
#include "store/DbMessageBox.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The files made by earlier versions of the program hold exactly these.
const std::vector<std::string> kAdvSchema = {
    "CREATE TABLE Banners ( ID_B INTEGER PRIMARY KEY AUTOINCREMENT, BannerID INTEGER, nBannerKind INTEGER, "
    "BannerPlatformID INTEGER, clBackgroundColor CHAR(100), nSchemeType INTEGER, isDownloaded INTEGER, isDownloaded_L "
    "INTEGER, szForBannerSmall BLOB, szForHtmlBig BLOB, szForBannerSmall_L BLOB, szForHtmlBig_L BLOB);",
    "CREATE TABLE ShortBanners ( ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_B INTEGER,LastTime CHAR(21), DeltaTime "
    "INTEGER, nShowForBanner INTEGER, nShowCount INTEGER, nShowForSession INTEGER, nShowPerCompaign INTEGER, "
    "ShowBannerBeginDate CHAR(21), ShowBannerEndDate CHAR(21), CampaignEndDate CHAR(21));",
    "CREATE TABLE StatPageT( ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_B INTEGER, \tStatPage INTEGER);",
    "CREATE TABLE Animations( AnimID INTEGER PRIMARY KEY AUTOINCREMENT, ID_B INTEGER, isPortrait INTEGER, IDAnimation "
    "INTEGER, nNextAnimation INTEGER, nAnimationTime INTEGER);",
    "CREATE TABLE Objects( ID INTEGER PRIMARY KEY AUTOINCREMENT, AnimID INTEGER, nX INTEGER, nY  INTEGER, fAlpha "
    "FLOAT, fRotate FLOAT, fSize FLOAT);",
    "CREATE TABLE Graphs ( ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_B INTEGER, isPortrait INTEGER, szSourceURL "
    "CHAR(260), nActionID INTEGER, szActionURL CHAR(260));",
    "CREATE TABLE SchemeLoaded ( ID INTEGER PRIMARY KEY AUTOINCREMENT, nSchemeType INTEGER, isLoaded  INTEGER);",
    "CREATE TABLE ImgTable ( ID INTEGER PRIMARY KEY AUTOINCREMENT, szSourceURL CHAR(260), nSchemeType_1 INTEGER, "
    "nSchemeType_2 INTEGER);",
};

// The statistics file's two tables. Each Events row points at a Stats row through ID_Stat.
const std::vector<std::string> kStatSchema = {
    "CREATE TABLE Stats (ID_Stat INTEGER PRIMARY KEY AUTOINCREMENT, BannerID INTEGER, AdvPlatformID INTEGER, "
    "EventBeginDate CHAR(21),szHash CHAR(100));",
    "CREATE TABLE Events (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_Stat INTEGER, EventID INTEGER, Count INTEGER);",
};

// The CREATE texts in creation order; SQLite keeps them without the ";".
std::vector<std::string> Schema(SqliteDb& db) {
    // sqlite_sequence is skipped because SQLite makes it itself for AUTOINCREMENT tables. Ordering
    // by rowid gives creation order.
    std::vector<std::string> texts =
        Column(db, "SELECT sql FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence' ORDER BY rowid;");
    // The ";" is put back so the texts compare equal to the constants above.
    for (std::string& text : texts) text += ";";
    return texts;
}

// Converts to the same integer units that the manager returns in its records, so expectations can
// compare numbers.
int64_t Utc(const wchar_t* text) { return UtcTextToUnits(text); }

// For selections whose order the manager does not fix, as with the two banners on page 6 below.
std::vector<int32_t> Sorted(std::vector<int32_t> values) {
    std::sort(values.begin(), values.end());
    return values;
}

// The statistics file is opened first, and advDbOpen must stay 0 until the advertising file itself
// is open.
TEST(AdvDatabaseOpening, FreshFilesGetTheExactTablesAsUtf16) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    const std::wstring stat = folder.scratch.MakeFolder(L"stat");
    {
        DbManager manager;
        manager.OpenStatDatabase(stat + L"\\statdatabase.db");
        EXPECT_EQ(manager.advDbOpen, 0);
        manager.OpenAdvDatabase(stat + L"\\advdatabase.db");
        EXPECT_EQ(manager.advDbOpen, 1);
    }
    EXPECT_TRUE(boxes.Seen().empty());
    SqliteDb adv;
    adv.Open(stat + L"\\advdatabase.db");
    EXPECT_EQ(Schema(adv), kAdvSchema);
    EXPECT_EQ(Column(adv, "PRAGMA encoding;"), std::vector<std::string>{"UTF-16le"});
    SqliteDb statDb;
    statDb.Open(stat + L"\\statdatabase.db");
    EXPECT_EQ(Schema(statDb), kStatSchema);
    EXPECT_EQ(Column(statDb, "PRAGMA encoding;"), std::vector<std::string>{"UTF-16le"});
}

TEST(AdvDatabaseOpening, BothFilesKeepAWriteAheadLogAndItsFileGoesWithTheConnection) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    const std::wstring stat = folder.scratch.MakeFolder(L"stat");
    // The first pass creates the files; the second reopens the ones that now exist. Both must end
    // in the same state.
    for (bool again : {false, true}) {
        {
            DbManager manager;
            manager.OpenStatDatabase(stat + L"\\statdatabase.db");
            manager.OpenAdvDatabase(stat + L"\\advdatabase.db");
            // Rows written beside the manager's connections go through the log.
            SqliteDb adv;
            adv.Open(stat + L"\\advdatabase.db");
            adv.Execute("INSERT INTO ShortBanners (ID_B, nShowForSession) VALUES (7, 3);");
            SqliteDb events;
            events.Open(stat + L"\\statdatabase.db");
            events.Execute("INSERT INTO Events (ID_Stat, EventID, Count) VALUES (1, 2, 3);");
        }
        // GetFileAttributesW gives INVALID_FILE_ATTRIBUTES for a missing file, so this checks that
        // the -wal file is gone after every connection closed. The journal_mode check shows that
        // WAL still holds in the file.
        for (const wchar_t* name : {L"advdatabase.db", L"statdatabase.db"}) {
            const std::wstring path = stat + L"\\" + name;
            EXPECT_EQ(GetFileAttributesW((path + L"-wal").c_str()), INVALID_FILE_ATTRIBUTES) << again;
            SqliteDb db;
            db.Open(path);
            EXPECT_EQ(Column(db, "PRAGMA journal_mode;"), std::vector<std::string>{"wal"}) << again;
        }
    }
    // One row per pass was inserted with nShowForSession 3. The second opening reset the first
    // row, and the second row came after it.
    SqliteDb adv;
    adv.Open(stat + L"\\advdatabase.db");
    // Each opening started the session's shows again at 0; the rows stayed.
    EXPECT_EQ(Column(adv, "SELECT nShowForSession FROM ShortBanners ORDER BY ID;"),
              (std::vector<std::string>{"0", "3"}));
    SqliteDb events;
    events.Open(stat + L"\\statdatabase.db");
    // One Events row per pass, so 2 in all.
    EXPECT_EQ(Column(events, "SELECT count(*) FROM Events;"), std::vector<std::string>{"2"});
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST(AdvDatabaseOpening, FailuresShowTheirBoxAndLeaveAdvertisingOff) {
    // A damaged file is kept aside and made anew without a box; what remains
    // after that still shows its box.
    struct Case {
        bool advertising;
        bool tablesRefused;  // a sound file whose tables cannot be made; else a folder that does not exist
        const wchar_t* text;
        const wchar_t* caption;
    };
    // For each database: a missing folder, so the open fails, and a sound file where CREATE TABLE
    // fails. Each has its own box text, and only the table failure carries a caption.
    const Case cases[] = {
        {true, false, L"SQLite: Adv Open Error", L""},
        {true, true, L"Create Adv database error!", L"Квиллмарч"},
        {false, false, L"SQLite: Adv_Stat Open Error", L""},
        {false, true, L"Create Adv_Stat database error!", L"Квиллмарч"},
    };
    for (const Case& c : cases) {
        MessageBoxRecorder boxes;
        ProgramFolder folder;
        // The "missing" subfolder is never created, so the file cannot be opened.
        std::wstring path = folder.Path() + L"\\missing\\file.db";
        if (c.tablesRefused) {
            path = folder.Path() + L"\\refusing.db";
            SqliteDb db;
            db.Open(path);
            // A view already holding the table's name makes the CREATE TABLE for that name fail,
            // while the file itself opens.
            db.Execute(c.advertising ? "CREATE VIEW Banners AS SELECT 1;" : "CREATE VIEW Stats AS SELECT 1;");
        }
        DbManager manager;
        if (c.advertising) {
            manager.OpenAdvDatabase(path);
        } else {
            manager.OpenStatDatabase(path);
        }
        const std::vector<RecordedMessageBox> seen = boxes.Seen();
        // Exactly one box per failure. A second box would show that the failure went on into later
        // steps.
        ASSERT_EQ(seen.size(), 1u) << c.text;
        EXPECT_EQ(seen[0].text, c.text);
        EXPECT_EQ(seen[0].caption, c.caption);
        EXPECT_EQ(seen[0].flags, static_cast<UINT>(MB_OK));
        EXPECT_EQ(manager.advDbOpen, 0) << c.text;
        // Advertising that never opened shows no banner and no further box.
        EXPECT_EQ(manager.IsSchemeLoaded(0), 0);
        EXPECT_EQ(boxes.Seen().size(), 1u);
    }
}

TEST_F(AdvTest, ReopeningStartsTheSessionShowsAgainAndKeepsTheRest) {
    // The banner is fully selectable before the show update, so the reopened manager can find it.
    const int32_t id = Add(0, PictureBanner(5, L"", L""));
    manager.AddBannerStatPage(id, 0);
    manager.SetSchemeLoaded(0, 1);
    const int64_t shown = Utc(L"2009-3-5T7:8:9Z");
    manager.UpdateBannerShows(id, 7, 4, shown);
    // LastTime is stored as text without zero padding, the same form as the input.
    EXPECT_EQ(Column(adv, "SELECT LastTime FROM ShortBanners;"), std::vector<std::string>{"2009-3-5T7:8:9Z"});

    // A second manager on the same file. Its opening resets the session shows, while the show
    // count of 7 and LastTime are kept.
    DbManager reopened;
    reopened.OpenAdvDatabase(AdvDatabase());
    std::vector<ShortBannerRecord> banners;
    ASSERT_EQ(reopened.SelectBanners(0, 1, banners), 1);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].nShowForSession, 0);
    EXPECT_EQ(banners[0].nShowCount, 7);
    EXPECT_EQ(banners[0].LastTime, shown);
}

TEST_F(AdvTest, PixelBannerQualifiesAtOnceWithItsRotationRecord) {
    ShortBannerRecord rotation;
    rotation.DeltaTime = 1200;
    rotation.nShowForBanner = 10;
    rotation.nShowPerCompaign = 100;
    rotation.nShowCount = 55;  // the import never sets it: stored as 0
    rotation.beginDateText = L"2009-3-5T7:8:9Z";
    rotation.endDateText = L"2010-12-31T23:59:59Z";
    rotation.campaignEndDateText = L"2011-1-2T3:4:5Z";
    const int32_t id = Add(0, PictureBanner(5, L"", L""), rotation);
    ASSERT_NE(id, 0);
    manager.AddBannerStatPage(id, 0);
    // Kind 0 needs no SetBannerDownloaded, but nothing is offered until its kind is marked loaded.
    EXPECT_EQ(Selected(0, 3), std::vector<int32_t>{}) << "kind not loaded yet";
    manager.SetSchemeLoaded(0, 1);

    std::vector<ShortBannerRecord> banners;
    ASSERT_EQ(manager.SelectBanners(0, 3, banners), 1);
    ASSERT_EQ(banners.size(), 1u);
    const ShortBannerRecord& banner = banners[0];
    EXPECT_EQ(banner.BannerID, 5);
    EXPECT_EQ(banner.ID_B, id);
    EXPECT_EQ(banner.nBannerKind, 1);
    EXPECT_EQ(banner.BannerPlatformID, 75);
    EXPECT_EQ(banner.LastTime, 0);
    EXPECT_EQ(banner.DeltaTime, 1200);
    EXPECT_EQ(banner.nShowForBanner, 10);
    // The 55 given above is not stored; new rotation rows start at 0.
    EXPECT_EQ(banner.nShowCount, 0);
    EXPECT_EQ(banner.nShowForSession, 0);
    EXPECT_EQ(banner.nShowPerCompaign, 100);
    EXPECT_EQ(banner.ShowBannerBeginDate, Utc(L"2009-3-5T7:8:9Z"));
    EXPECT_EQ(banner.ShowBannerEndDate, Utc(L"2010-12-31T23:59:59Z"));
    EXPECT_EQ(banner.CampaignEndDate, Utc(L"2011-1-2T3:4:5Z"));
    // The date texts are input only. Selection returns the parsed numbers and leaves the texts
    // empty.
    EXPECT_TRUE(banner.beginDateText.empty());

    // No candidate leaves the caller's list as it was.
    EXPECT_EQ(manager.SelectBanners(1, 3, banners), 0);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].BannerID, 5);
}

// Page 0 matches every page. Banner 1 has pages 0 and 4, so page 4 matches it twice and gives {1,
// 1}. Page 6 gives banner 1 through page 0 and banner 2 through page 6. Page 9 gives only banner
// 1.
TEST_F(AdvTest, StatisticsPagesChooseTheCandidates) {
    const int32_t everywhere = Add(0, PictureBanner(1, L"", L""));
    manager.AddBannerStatPage(everywhere, 0);
    manager.AddBannerStatPage(everywhere, 4);
    manager.AddBannerStatPage(Add(0, PictureBanner(2, L"", L"")), 6);
    manager.SetSchemeLoaded(0, 1);
    EXPECT_EQ(Selected(0, 4), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(Sorted(Selected(0, 6)), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Selected(0, 9), std::vector<int32_t>{1});
}

TEST_F(AdvTest, OnlyBannersWithADownloadedOrientationQualify) {
    manager.SetSchemeLoaded(1, 1);
    struct Case {
        int32_t portrait, landscape;
        bool offered;
    };
    // Portrait and landscape downloaded flags. Any one set is enough.
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {1, 1, true}};
    for (const Case& c : cases) {
        const int32_t id = Add(1, PictureBanner(9, L"http://p", L"http://l"));
        manager.AddBannerStatPage(id, 0);
        EXPECT_EQ(Selected(1, 2), std::vector<int32_t>{}) << "a new list banner waits for its pictures";
        manager.SetBannerDownloaded(id, L"", L"", c.portrait, c.landscape);
        EXPECT_EQ(Selected(1, 2).size(), c.offered ? 1u : 0u) << c.portrait << c.landscape;
        // Clears kind 1 so that each case starts with a single fresh banner.
        manager.DeleteSchemeBanners(1);
    }
}

TEST_F(AdvTest, LandscapeOnlyPictureBannerFillsOnlyTheLandscapeSlot) {
    BannerRecord stored = PictureBanner(8, L"", L"http://pic.example/land.png");
    stored.BackgroundColor = L"#00FF00";
    const int32_t id = Add(1, stored);
    // The second argument 0 files steps under landscape; banner.landscape gets steps 0 and 1
    // below.
    EXPECT_EQ(manager.AddAnimationStep(id, 0, Step(0, 1, 5, {{1, 2, 1000, 0, 1000}, {3, 4, 500, 10, 2000}})), 1);
    EXPECT_EQ(manager.AddAnimationStep(id, 1, Step(0, -1, 9, {{9, 9, 9, 9, 9}})), 1);
    EXPECT_EQ(manager.AddAnimationStep(id, 0, Step(1, -1, 3, {{-5, -6, 0, 3142, 1}})), 1);
    // A step without objects is refused and returns 0.
    EXPECT_EQ(manager.AddAnimationStep(id, 0, Step(2, 0, 1, {})), 0);
    EXPECT_EQ(manager.AddGraphicsElement(id, 0, Graphic(L"http://pic.example/a.png", -2, L"")), 1);
    manager.AddGraphicsElement(id, 1, Graphic(L"http://pic.example/portrait.png", -1, L""));
    manager.AddGraphicsElement(id, 0, Graphic(L"http://pic.example/b.png", 3, L"http://go.example/?q='да'"));
    manager.SetSchemeLoaded(1, 1);
    // Portrait 0, landscape 1. Only the landscape parts are read into the record.
    manager.SetBannerDownloaded(id, L"", L"", 0, 1);

    BannerRecord banner;
    ASSERT_EQ(manager.LoadBannerDrawing(1, 8, banner), 1);
    EXPECT_EQ(banner.BannerID, 8);
    EXPECT_EQ(banner.BannerKind, 1);
    EXPECT_EQ(banner.BannerPlatformID, 78);
    EXPECT_EQ(banner.BackgroundColor, L"#00FF00");
    EXPECT_EQ(banner.landscape.ImageURL, L"http://pic.example/land.png");
    EXPECT_TRUE(banner.portrait.ImageURL.empty());
    EXPECT_TRUE(banner.portrait.animations.empty());
    EXPECT_TRUE(banner.portrait.graphics.empty());

    const std::vector<AnimationStep>& steps = banner.landscape.animations;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].IDAnimation, 0);
    EXPECT_EQ(steps[0].NextAnimation, 1);
    EXPECT_EQ(steps[0].AnimationTime, 5);
    ASSERT_EQ(steps[0].objects.size(), 2u);
    EXPECT_EQ(steps[0].objects[0].X, 1);
    EXPECT_EQ(steps[0].objects[0].Alpha, 1000);
    EXPECT_EQ(steps[0].objects[1].X, 3);
    EXPECT_EQ(steps[0].objects[1].Y, 4);
    EXPECT_EQ(steps[0].objects[1].Alpha, 500);
    EXPECT_EQ(steps[0].objects[1].Rotate, 10);
    EXPECT_EQ(steps[0].objects[1].Size, 2000);
    EXPECT_EQ(steps[1].IDAnimation, 1);
    EXPECT_EQ(steps[1].NextAnimation, -1);
    ASSERT_EQ(steps[1].objects.size(), 1u);
    EXPECT_EQ(steps[1].objects[0].X, -5);
    EXPECT_EQ(steps[1].objects[0].Rotate, 3142);

    const std::vector<GraphicsElement>& graphics = banner.landscape.graphics;
    ASSERT_EQ(graphics.size(), 2u);
    EXPECT_EQ(graphics[0].SourceURL, L"http://pic.example/a.png");
    EXPECT_EQ(graphics[0].ActionID, -2);
    EXPECT_EQ(graphics[1].SourceURL, L"http://pic.example/b.png");
    EXPECT_EQ(graphics[1].ActionID, 3);
    EXPECT_EQ(graphics[1].ActionURL, L"http://go.example/?q='да'");
    // Loading the drawing does not load pictures; the picture pointer stays null.
    EXPECT_EQ(static_cast<CArgbSurface*>(graphics[1].picture), nullptr);

    BannerRecord other;
    // An unknown banner ID, the right ID under another kind, and a kind no longer loaded each
    // return 0 and give no record.
    EXPECT_EQ(manager.LoadBannerDrawing(1, 99, other), 0);
    EXPECT_EQ(manager.LoadBannerDrawing(2, 8, other), 0);
    manager.SetSchemeLoaded(1, 0);
    EXPECT_EQ(manager.LoadBannerDrawing(1, 8, other), 0);
}

// Landscape is read first; an orientation without key frames must not keep
// the portrait one from being read.
TEST_F(AdvTest, AnOrientationWithoutKeyFramesLeavesTheOtherComplete) {
    const int32_t id = Add(1, PictureBanner(3, L"http://p.png", L"http://l.png"));
    manager.AddGraphicsElement(id, 0, Graphic(L"http://l/g.png", -1, L""));
    manager.AddAnimationStep(id, 1, Step(0, -1, 2, {{1, 1, 1, 1, 1}}));
    manager.AddGraphicsElement(id, 1, Graphic(L"http://p/g.png", -2, L""));
    manager.SetSchemeLoaded(1, 1);
    manager.SetBannerDownloaded(id, L"", L"", 1, 1);

    BannerRecord banner;
    ASSERT_EQ(manager.LoadBannerDrawing(1, 3, banner), 1);
    // Landscape has no key frames, yet its graphic is still read, and portrait comes through in
    // full.
    EXPECT_TRUE(banner.landscape.animations.empty());
    ASSERT_EQ(banner.landscape.graphics.size(), 1u);
    ASSERT_EQ(banner.portrait.animations.size(), 1u);
    ASSERT_EQ(banner.portrait.graphics.size(), 1u);
    EXPECT_EQ(banner.portrait.graphics[0].SourceURL, L"http://p/g.png");
}

TEST_F(AdvTest, HtmlTextsRoundTripThroughTheBlobsAsUtf16) {
    // Cyrillic text, quotes and dashes check that the text survives the bytes unchanged.
    const std::wstring small = L"<p style='color:red'>Привет, мир</p>";
    const std::wstring big = L"<div>Большая страница «ёлка» — 'цитата'</div>";
    const std::wstring smallLandscape = L"<b>Альбомная</b>";
    const std::wstring bigLandscape = L"<i>Широкая страница</i>";
    const int32_t id = Add(2, HtmlBanner(4, small, big, smallLandscape, bigLandscape));
    manager.SetSchemeLoaded(2, 1);

    // Two bytes a character, no terminator.
    EXPECT_EQ(Column(adv, "SELECT typeof(szForBannerSmall)||','||length(CAST(szForBannerSmall AS BLOB)) FROM Banners;"),
              std::vector<std::string>{"blob," + std::to_string(small.size() * 2)});

    // With only landscape downloaded, the portrait texts come back empty even though they are
    // stored.
    manager.SetBannerDownloaded(id, L"", L"", 0, 1);
    BannerRecord landscapeOnly;
    ASSERT_EQ(manager.LoadBannerDrawing(2, 4, landscapeOnly), 1);
    EXPECT_EQ(landscapeOnly.BannerKind, 2);
    EXPECT_TRUE(landscapeOnly.bannerhtml1.empty());
    EXPECT_TRUE(landscapeOnly.bannerhtml2.empty());
    EXPECT_EQ(landscapeOnly.bannerhtml1_L, smallLandscape);
    EXPECT_EQ(landscapeOnly.bannerhtml2_L, bigLandscape);

    manager.SetBannerDownloaded(id, L"", L"", 1, 1);
    BannerRecord banner;
    ASSERT_EQ(manager.LoadBannerDrawing(2, 4, banner), 1);
    EXPECT_EQ(banner.bannerhtml1, small);
    EXPECT_EQ(banner.bannerhtml2, big);
    EXPECT_EQ(banner.bannerhtml1_L, smallLandscape);
    EXPECT_EQ(banner.bannerhtml2_L, bigLandscape);
}

TEST_F(AdvTest, BackgroundColourLongerThanHundredBytesIsRefusedUnreported) {
    struct Case {
        std::wstring colour;
        bool stored;
    };
    // The limit counts UTF-8 bytes. 'ж' takes 2 bytes, so 50 of them make 100 and are stored,
    // while 51 make 102 and are refused. ASCII shows the same edge at 100 and 101.
    const Case cases[] = {
        {std::wstring(50, L'ж'), true},   // 100 bytes of UTF-8
        {std::wstring(51, L'ж'), false},  // 102
        {std::wstring(100, L'a'), true},
        {std::wstring(101, L'a'), false},
    };
    int32_t bannerId = 1;
    for (const Case& c : cases) {
        BannerRecord banner = PictureBanner(bannerId++, L"", L"");
        banner.BackgroundColor = c.colour;
        EXPECT_EQ(Add(0, banner) != 0, c.stored) << c.colour.size();
    }
    // Banners 2 and 4 were refused. Since only two ShortBanners rows exist, a refused banner
    // leaves no rotation row either.
    EXPECT_EQ(IntColumn(adv, "SELECT BannerID FROM Banners ORDER BY ID_B;"), (std::vector<int>{1, 3}));
    EXPECT_EQ(IntColumn(adv, "SELECT count(*) FROM ShortBanners;"), std::vector<int>{2});
    // This refusal sends no report, unlike a duplicate ID.
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(AdvTest, DuplicateBannerIdIsRefusedAndReportedWithinOneKindOnly) {
    EXPECT_NE(Add(1, PictureBanner(5, L"http://a", L"")), 0);
    // The second banner with ID 5 in kind 1 is refused and sends one report naming the ID and the
    // kind.
    EXPECT_EQ(Add(1, PictureBanner(5, L"http://b", L"")), 0);
    EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{L"Ошибка. В схеме рекаламы обнаружено повторение Id "
                                                           L"баннера: (BannerID =5, Тип схемы =1)"});
    // The same ID under kind 2 is accepted without a report.
    EXPECT_NE(Add(2, PictureBanner(5, L"http://c", L"")), 0);
    EXPECT_EQ(IntColumn(adv, "SELECT nSchemeType FROM Banners WHERE BannerID = 5 ORDER BY ID_B;"),
              (std::vector<int>{1, 2}));
    EXPECT_EQ(reports.Reports().size(), 1u);
}

HANDLE g_ReleaseSender = nullptr;
HANDLE g_SenderEntered = nullptr;

// Signals that the report is being sent, then blocks for up to 10 seconds until the test releases
// it.
void HeldUpSender(const std::wstring&) {
    SetEvent(g_SenderEntered);
    WaitForSingleObject(g_ReleaseSender, 10000);
}

// A duplicate is added on another thread, so its report reaches HeldUpSender and blocks there. A
// database call made meanwhile must finish at once, which shows the lock is not held while the
// report is sent.
TEST_F(AdvTest, DuplicateReportIsSentWithoutHoldingTheDatabase) {
    Add(1, PictureBanner(5, L"", L""));
    g_ReleaseSender = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_SenderEntered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Keeps the fixture's sender so that it can be put back at the end.
    const ErrorReportSender recorder = SetErrorReportSender(&HeldUpSender);
    std::future<int32_t> adding = std::async(std::launch::async, [this] {
        int32_t rowId = 0;
        return manager.AddBanner(1, PictureBanner(5, L"", L""), ShortBannerRecord(), rowId);
    });
    ASSERT_EQ(WaitForSingleObject(g_SenderEntered, 10000), WAIT_OBJECT_0);
    {
        // No scheme is loaded for kind 1, so the answer is 0. What matters is that the call does
        // not wait.
        BackgroundCall asking([this] { EXPECT_EQ(manager.IsSchemeLoaded(1), 0); });
        EXPECT_TRUE(asking.EndsAtOnce());
        // Releasing inside the block lets the adding thread finish its report and return.
        SetEvent(g_ReleaseSender);
    }
    // The duplicate returns 0.
    EXPECT_EQ(adding.get(), 0);
    SetErrorReportSender(recorder);
    CloseHandle(g_ReleaseSender);
    CloseHandle(g_SenderEntered);
}

DbManager* g_BoxManager = nullptr;
std::vector<std::wstring> g_BoxTexts;
// Joined once the method has returned: while the box is up it may wait for
// a lock that the method still holds.
std::unique_ptr<BackgroundCall> g_CallDuringBox;
bool g_OtherThreadGotIn = false;

// Records "text|caption". While the box is up, it starts a database call on another thread and
// notes whether that call finished at once.
int WINAPI BoxThatUsesTheDatabase(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
    g_BoxTexts.push_back(std::wstring(text) + L"|" + caption);
    g_CallDuringBox.reset(new BackgroundCall([] { g_BoxManager->AddBannerStatPage(1, 0); }));
    g_OtherThreadGotIn = g_CallDuringBox->EndsAtOnce();
    return IDOK;
}

TEST_F(AdvTest, SchemeQueryFailureShowsItsBoxOutsideTheLock) {
    manager.SetSchemeLoaded(1, 1);
    // Dropping SchemeLoaded makes IsSchemeLoaded fail, which brings up the box.
    adv.Execute("DROP TABLE SchemeLoaded;");
    g_BoxManager = &manager;
    g_BoxTexts.clear();
    g_OtherThreadGotIn = false;
    SetDbMessageBoxFunction(&BoxThatUsesTheDatabase);
    EXPECT_EQ(manager.IsSchemeLoaded(1), 0);
    g_CallDuringBox.reset();
    SetDbMessageBoxFunction(nullptr);
    EXPECT_EQ(g_BoxTexts, std::vector<std::wstring>{L"ADV error!|Квиллмарч"});
    // The other thread got through while the box was up, so the box was shown after the lock was
    // released.
    EXPECT_TRUE(g_OtherThreadGotIn);
}

TEST_F(AdvTest, FailingStatementLeavesTheNextMethodWorking) {
    const int32_t id = Add(1, PictureBanner(5, L"", L""));
    adv.Execute("DROP TABLE StatPageT;");
    // The exception reaches the caller. The following calls show that no lock or transaction is
    // left behind, and that no box appeared.
    EXPECT_THROW(manager.AddBannerStatPage(id, 0), CppSQLite3Exception);
    manager.SetSchemeLoaded(1, 1);
    EXPECT_EQ(manager.IsSchemeLoaded(1), 1);
    EXPECT_NE(Add(1, PictureBanner(6, L"", L"")), 0);
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(AdvTest, DeletingAKindRemovesEveryRowOfItsBannersOnly) {
    const int32_t twoSteps = Add(1, PictureBanner(1, L"http://a", L""));
    manager.AddAnimationStep(twoSteps, 1, Step(0, 1, 1, {{1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}}));
    manager.AddAnimationStep(twoSteps, 1, Step(1, -1, 1, {{3, 3, 3, 3, 3}}));
    manager.AddGraphicsElement(twoSteps, 1, Graphic(L"http://g1", -1, L""));
    manager.AddBannerStatPage(twoSteps, 0);
    const int32_t oneStep = Add(1, PictureBanner(2, L"http://b", L""));
    manager.AddAnimationStep(oneStep, 0, Step(0, -1, 1, {{4, 4, 4, 4, 4}}));
    manager.AddBannerStatPage(oneStep, 3);
    const int32_t kept = Add(2, PictureBanner(3, L"http://c", L""));
    manager.AddAnimationStep(kept, 1, Step(0, -1, 1, {{5, 5, 5, 5, 5}}));
    manager.AddGraphicsElement(kept, 1, Graphic(L"http://g2", -1, L""));
    manager.AddBannerStatPage(kept, 0);
    // An ImgTable row for kind 1. Deleting the kind must leave it in place.
    manager.RegisterSchemeImage(1, L"0123456789abcdef0123456789abcdef");

    manager.DeleteSchemeBanners(1);
    // Only kind 2's banner remains in each table. Its one step's object (nX 5) is the only one
    // left in Objects, so the objects of deleted steps go too.
    EXPECT_EQ(IntColumn(adv, "SELECT ID_B FROM Banners;"), std::vector<int>{kept});
    EXPECT_EQ(IntColumn(adv, "SELECT ID_B FROM ShortBanners;"), std::vector<int>{kept});
    EXPECT_EQ(IntColumn(adv, "SELECT ID_B FROM StatPageT;"), std::vector<int>{kept});
    EXPECT_EQ(IntColumn(adv, "SELECT ID_B FROM Animations;"), std::vector<int>{kept});
    EXPECT_EQ(IntColumn(adv, "SELECT nX FROM Objects;"), std::vector<int>{5});
    EXPECT_EQ(IntColumn(adv, "SELECT ID_B FROM Graphs;"), std::vector<int>{kept});
    EXPECT_EQ(IntColumn(adv, "SELECT count(*) FROM ImgTable;"), std::vector<int>{1});
}

TEST_F(AdvTest, ShowsAndImportsOnTwoThreadsNeverNestTransactions) {
    manager.SetSchemeLoaded(0, 1);
    manager.AddBannerStatPage(Add(0, PictureBanner(5, L"", L"")), 0);
    // Failures are counted instead of stopping a thread, and the first message is kept for the
    // final expectation.
    std::atomic<int> failures{0};
    std::string firstFailure;
    std::mutex failureLock;
    auto run = [&](auto body) {
        for (int i = 0; i < 120; ++i) {
            try {
                body(i);
            } catch (const CppSQLite3Exception& error) {
                std::lock_guard<std::mutex> hold(failureLock);
                // failures++ == 0 is true only for the first failure, so only that message is
                // kept.
                if (failures++ == 0) firstFailure = error.Message();
            }
        }
    };
    std::thread shows([&] {
        run([&](int i) {
            std::vector<ShortBannerRecord> banners;
            // A show is written only when a candidate was found between an import's delete and its
            // re-add.
            if (manager.SelectBanners(0, 1, banners) == 1) manager.UpdateBannerShows(banners[0].ID_B, i, i, 0);
            BannerRecord banner;
            manager.LoadBannerDrawing(0, 5, banner);
        });
    });
    std::thread imports([&] {
        run([&](int) {
            manager.DeleteSchemeBanners(0);
            manager.AddBannerStatPage(Add(0, PictureBanner(5, L"", L"")), 0);
            manager.SetSchemeLoaded(0, 1);
        });
    });
    shows.join();
    imports.join();
    EXPECT_EQ(failures.load(), 0) << firstFailure;
    // Each import pass deletes the kind and adds one banner, and shows never add any, so exactly
    // one remains.
    EXPECT_EQ(IntColumn(adv, "SELECT count(*) FROM Banners;"), std::vector<int>{1});
}

}  // namespace
