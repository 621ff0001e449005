// The catalogue merges (rubrics, themes, issues, event galleries): mark and
// sweep, and the links that a removed list takes from its articles.
#include "ImportTestSupport.h"

#include "core/Globals.h"
#include "core/SqlFormat.h"
#include "core/SqliteException.h"
#include "core/TextUtils.h"

namespace {

// The database holds text as UTF-8, so expected Cyrillic values are converted before comparing.
std::string Utf8(const std::wstring& text) { return WideToAnsi(text, CP_UTF8); }

// Builds <name>content</name> with no escaping; empty content gives an element with nothing
// inside.
std::wstring Item(const wchar_t* name, const std::wstring& content) {
    return std::wstring(L"<") + name + L">" + content + L"</" + name + L">";
}

// The picture address and timestamp carry the id, so RubricItem(1, ...) yields the r1 and ts1
// values seen in the stored rows.
std::wstring RubricItem(int id, const std::wstring& name, int order) {
    return Item(L"Rubric", Item(L"ID", std::to_wstring(id)) + Item(L"Name", name) +
                               Item(L"Order", std::to_wstring(order)) +
                               Item(L"ImgUrlBig", L"http://img.example.invalid/r" + std::to_wstring(id)) +
                               Item(L"ImgTimestamp", L"ts" + std::to_wstring(id)));
}

// Every theme belongs to rubric 3 and gets timestamp t plus its id, for example t5 for theme 5.
std::wstring ThemeItem(int id) {
    return Item(L"Theme", Item(L"ID", std::to_wstring(id)) + Item(L"Name", L"Тема " + std::to_wstring(id)) +
                              Item(L"RubricID", L"3") + Item(L"TimeStamp", L"t" + std::to_wstring(id)));
}

// All issues share one number, date and publishing (id 2), so only the id tells them apart.
std::wstring IssueItem(int id) {
    return Item(L"Issue", Item(L"ID", std::to_wstring(id)) + Item(L"Number", L"12") +
                              Item(L"DatePub", L"2010-03-04") +
                              Item(L"Publishings", Item(L"ID", L"2") + Item(L"Name", L"Вестник")) +
                              Item(L"ImgUrl", L"http://img.example.invalid/i") + Item(L"ImgTimeStamp", L"its"));
}

// Order is given apart from the id so tests can check that galleries keep the service's Order.
std::wstring GalleryItem(int id, int order) {
    return Item(L"Gallery", Item(L"Comments", L"c" + std::to_wstring(id)) + Item(L"CountPhotos", L"4") +
                                Item(L"DateOut", L"2010-03-04") + Item(L"GalID", std::to_wstring(id)) +
                                Item(L"Hint", L"Галерея " + std::to_wstring(id)) + Item(L"ImgSrc", L"big") +
                                Item(L"StatPage", L"31") + Item(L"Order", std::to_wstring(order)) +
                                Item(L"SmallImgSrc", L"small"));
}

// A catalogue reply: Body/<list> holding the items.
std::wstring CatalogueReply(const wchar_t* list, const std::wstring& items, int statPage = 6,
                            const std::wstring& serverInfo = L"") {
    // The stat page defaults to 6, which the catalogue imports record in StatPages; serverInfo
    // carries extra entries such as LastChangeID.
    return FramedReply(Item(list, items), statPage, L"", serverInfo);
}

// Order is id * 10, so rubrics 1 and 2 get 10 and 20.
std::wstring RubricsReply(const std::vector<int>& ids) {
    std::wstring items;
    for (const int id : ids) items += RubricItem(id, L"Рубрика", id * 10);
    return CatalogueReply(L"Rubric", items);
}

std::wstring ThemesReply(const std::vector<int>& ids) {
    std::wstring items;
    for (const int id : ids) items += ThemeItem(id);
    return CatalogueReply(L"Themes", items);
}

std::wstring IssuesReply(const std::vector<int>& ids) {
    std::wstring items;
    for (const int id : ids) items += IssueItem(id);
    return CatalogueReply(L"Issue", items);
}

class CatalogueImport : public ImportTest {
protected:
    // Reads the article's Links counter, the value the list merges raise and lower.
    int Links(int id) { return db.QueryInt(FormatSql("SELECT Links FROM Article WHERE Base_Id=%d;", id)); }
    // True while the article row exists, whatever its link count.
    bool HasArticle(int id) {
        return db.QueryInt(FormatSql("SELECT count(*) FROM Article WHERE Base_Id=%d;", id)) > 0;
    }
};

// The second merge of the same list rewrites each row from the reply, so the StatPage set to 12
// returns to -1; nothing is marked for deletion (toDelete 0) and nothing is reported.
TEST_F(CatalogueImport, IdenticalRubricListRewritesEveryRowAndSweepsNothing) {
    ASSERT_EQ(manager.UpdateRubricList(ReplyOf(L"GetRubrics", RubricsReply({1, 2}))), 1);
    // As the rubric's document merge leaves it.
    db.Execute("UPDATE RubricList SET StatPage=12 WHERE ID=1;");

    EXPECT_EQ(manager.UpdateRubricList(ReplyOf(L"GetRubrics", RubricsReply({1, 2}))), 1);

    const std::string name = Utf8(L"Рубрика");
    EXPECT_EQ(Column(db, "SELECT ID||'|'||Rub_Name||'|'||nOrder||'|'||StatPage||'|'||ImgURL||'|'||ImgPath||'|'||"
                         "ImgTimestamp||'|'||toDelete FROM RubricList ORDER BY ID;"),
              (std::vector<std::string>{"1|" + name + "|10|-1|http://img.example.invalid/r1||ts1|0",
                                        "2|" + name + "|20|-1|http://img.example.invalid/r2||ts2|0"}));
    // StatPages takes the reply's stat page 6.
    EXPECT_EQ(db.QueryInt("SELECT Rubrics FROM StatPages WHERE ID=1;"), 6);
    EXPECT_TRUE(reports.Reports().empty());
}

// Rubrics and issues share this run: article 10 is in list 1 and the news, 11 in lists 1 and 2.
// Dropping list 1 takes one link from each, leaving 10 at 1 through the news and 11 at 1 through
// list 2; dropping list 2 then takes 11 to 0 while its row stays.
TEST_F(CatalogueImport, RemovedListTakesOneLinkPerMembershipRow) {
    const struct {
        const char* what;
        std::function<int32_t(const std::vector<int>&)> catalogue;
        std::function<int32_t(int, const std::vector<int>&)> documents;
        const char* membership;
    } cases[] = {
        {"rubrics",
         [&](const std::vector<int>& ids) {
             return manager.UpdateRubricList(ReplyOf(L"GetRubrics", RubricsReply(ids)));
         },
         [&](int list, const std::vector<int>& ids) {
             return manager.UpdateRubric(ReplyOf(L"GetDocsByRubric", DocumentListReply(Documents(ids))), list, nullptr);
         },
         "Rubrics"},
        {"issues",
         [&](const std::vector<int>& ids) {
             return manager.UpdateIssueList(ReplyOf(L"GetCurrentIssues", IssuesReply(ids)));
         },
         [&](int list, const std::vector<int>& ids) {
             return manager.UpdateIssue(ReplyOf(L"GetDocsByIssue", DocumentListReply(Documents(ids))), list, nullptr);
         },
         "Issues"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, since both cases share the database.
        db.Execute("DELETE FROM Article; DELETE FROM News; DELETE FROM Rubrics; DELETE FROM Issues;");
        ASSERT_EQ(c.catalogue({1, 2}), 1);
        ASSERT_EQ(c.documents(1, {10, 11}), 1);
        ASSERT_EQ(c.documents(2, {11}), 1);
        // News membership gives article 10 a link that the catalogue merges do not touch.
        ASSERT_EQ(manager.UpdateNews(ReplyOf(L"GetNewsAllShort", DocumentListReply(Documents({10}))), nullptr), 1);

        EXPECT_EQ(c.catalogue({2}), 1);

        // 10 stays visible in the news; 11 keeps its place in list 2.
        EXPECT_EQ(Links(10), 1);
        EXPECT_EQ(Links(11), 1);
        // The membership table keeps only list 2's row for article 11.
        EXPECT_EQ(Column(db, FormatSql("SELECT Base_Id FROM %s ORDER BY Base_Id;", c.membership)),
                  (std::vector<std::string>{"11"}));
        EXPECT_TRUE(LinkMismatches(db).empty());
        // Unlinked articles wait for the theme list or the shut-down purge.
        EXPECT_EQ(c.catalogue({}), 1);
        EXPECT_EQ(Links(11), 0);
        EXPECT_TRUE(HasArticle(11));
    }
    // Both catalogues end empty after the last case's empty list.
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM RubricList;"), 0);
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM IssuesList;"), 0);
}

// Theme 7 holds articles 20 and 21, and 21 is also in the news. Dropping theme 7 deletes 20, held
// by nothing else, with its content, pager, theme rows and text file, while 21 keeps one link and
// its text.
TEST_F(CatalogueImport, RemovedThemeDeletesItsOrphanedArticlesAndTheirTexts) {
    ASSERT_EQ(manager.UpdateThemeList(ReplyOf(L"GetActiveTemes", ThemesReply({7, 8}))), 1);
    int32_t counter = 0;
    ASSERT_EQ(manager.UpdateTheme(ReplyOf(L"GetDocsForTheme", DocumentListReply(Documents({20, 21}), L"Documents")), 7,
                                  counter, nullptr),
              1);
    ASSERT_EQ(manager.UpdateNews(ReplyOf(L"GetNewsAllShort", DocumentListReply(Documents({21}))), nullptr), 1);
    // Side rows for both articles: those of 20 must go with it, and those of 21 must stay.
    db.Execute("INSERT INTO Pagers (Article_ID, Pager) VALUES (20, 21);");
    db.Execute("INSERT INTO DocThemes (Article_ID, Theme_ID) VALUES (20, 7), (21, 7);");
    for (const int id : {20, 21}) folder.scratch.WriteBytes(L"data\\d" + std::to_wstring(id), "text");

    EXPECT_EQ(manager.UpdateThemeList(ReplyOf(L"GetActiveTemes", ThemesReply({8}))), 1);

    EXPECT_FALSE(HasArticle(20));
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM Content WHERE Base_Id=20;"), 0);
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM Pagers WHERE Article_ID=20;"), 0);
    // Only 21's DocThemes row stays, although it names the removed theme 7.
    EXPECT_EQ(Column(db, "SELECT Article_ID FROM DocThemes;"), (std::vector<std::string>{"21"}));
    EXPECT_FALSE(folder.scratch.Exists(L"data\\d20"));
    EXPECT_EQ(Links(21), 1);
    EXPECT_TRUE(folder.scratch.Exists(L"data\\d21"));
    EXPECT_EQ(Column(db, "SELECT ID FROM ThemeList;"), (std::vector<std::string>{"8"}));
    // The theme membership table is emptied along with the theme.
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM Theme;"), 0);
    EXPECT_TRUE(LinkMismatches(db).empty());
}

// The article open in the reader (21) survives the theme's removal with Links 0 and its text,
// while 20, also held only by the theme, is deleted.
TEST_F(CatalogueImport, RemovedThemeKeepsTheArticleTheReaderHasOpen) {
    ASSERT_EQ(manager.UpdateThemeList(ReplyOf(L"GetActiveTemes", ThemesReply({7}))), 1);
    int32_t counter = 0;
    ASSERT_EQ(manager.UpdateTheme(ReplyOf(L"GetDocsForTheme", DocumentListReply(Documents({20, 21}), L"Documents")), 7,
                                  counter, nullptr),
              1);
    for (const int id : {20, 21}) folder.scratch.WriteBytes(L"data\\d" + std::to_wstring(id), "text");
    ArticleRecord open;
    open.id = 21;
    g_CurrentArticle.Set(std::move(open));

    EXPECT_EQ(manager.UpdateThemeList(ReplyOf(L"GetActiveTemes", ThemesReply({}))), 1);
    // Reset so that the open article does not carry over into later tests.
    g_CurrentArticle.Set(ArticleRecord());

    EXPECT_FALSE(HasArticle(20));
    EXPECT_FALSE(folder.scratch.Exists(L"data\\d20"));
    // Kept with its text, unlisted, for the purge to take once it is closed.
    EXPECT_TRUE(HasArticle(21));
    EXPECT_EQ(Links(21), 0);
    EXPECT_TRUE(folder.scratch.Exists(L"data\\d21"));
}

// The trigger aborts while 20's Content row is deleted, after the sweep of the theme list. The
// exception reaches the caller instead of being reported, the database returns to its snapshot,
// the text file stays and the main lock is released.
TEST_F(CatalogueImport, FailedThemeListKeepsRowsAndTextsAndGoesToTheCaller) {
    ASSERT_EQ(manager.UpdateThemeList(ReplyOf(L"GetActiveTemes", ThemesReply({7}))), 1);
    int32_t counter = 0;
    ASSERT_EQ(manager.UpdateTheme(ReplyOf(L"GetDocsForTheme", DocumentListReply(Documents({20}), L"Documents")), 7,
                                  counter, nullptr),
              1);
    folder.scratch.WriteBytes(L"data\\d20", "text");
    const std::vector<std::string> before = Snapshot(db);
    // Fails after the sweep, while the orphaned article is being deleted.
    db.Execute("CREATE TRIGGER Inject BEFORE DELETE ON Content WHEN OLD.Base_Id = 20 "
               "BEGIN SELECT RAISE(ABORT, 'injected'); END;");

    EXPECT_THROW(manager.UpdateThemeList(ReplyOf(L"GetActiveTemes", ThemesReply({}))), CppSQLite3Exception);

    db.Execute("DROP TRIGGER Inject;");
    EXPECT_EQ(Snapshot(db), before);
    EXPECT_TRUE(folder.scratch.Exists(L"data\\d20"));
    EXPECT_TRUE(reports.Reports().empty());
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
}

// A theme first seen through its documents is stored with nOrder -1 and the stat page 14 of that
// reply. Listing it as active gives it position 1 and keeps StatPage 14; a later list without it
// removes the theme and article 30, which nothing else holds.
TEST_F(CatalogueImport, ThemeMadeByItsDocumentsGoesUnlessActive) {
    const std::wstring themeDocuments =
        FramedReply(L"<Documents>" + DocumentXml(Documents({30}).at(0)) +
                    L"</Documents><Theme><Name>n</Name><RubricID>3</RubricID></Theme>", 14);
    int32_t counter = 0;
    ASSERT_EQ(manager.UpdateTheme(ReplyOf(L"GetDocsForTheme", themeDocuments), 8, counter, nullptr), 1);
    ASSERT_EQ(Column(db, "SELECT nOrder FROM ThemeList WHERE ID=8;"), (std::vector<std::string>{"-1"}));

    // Listed as active: it gets its position and keeps its statistics page.
    EXPECT_EQ(manager.UpdateThemeList(ReplyOf(L"GetActiveTemes", ThemesReply({7, 8}))), 1);
    EXPECT_EQ(Column(db, "SELECT nOrder||'|'||StatPage FROM ThemeList WHERE ID=8;"),
              (std::vector<std::string>{"1|14"}));

    // No longer active: the theme goes, and its article with it.
    EXPECT_EQ(manager.UpdateThemeList(ReplyOf(L"GetActiveTemes", ThemesReply({7}))), 1);
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM ThemeList WHERE ID=8;"), 0);
    EXPECT_FALSE(HasArticle(30));
}

// Rubric Orders 40 and 3 are kept as sent; themes and issues take their child index 0 and 2
// because the empty element at index 1 is counted; galleries use their Orders 9 and 2.
TEST_F(CatalogueImport, PositionsOfEachCatalogue) {
    // A rubric keeps the service's Order, themes and issues take their place
    // among the list's children (an empty child counts), galleries the
    // service's Order again.
    ASSERT_EQ(
        manager.UpdateRubricList(ReplyOf(
            L"GetRubrics", CatalogueReply(L"Rubric", RubricItem(5, L"a", 40) + L"<Rubric/>" + RubricItem(6, L"b", 3)))),
        1);
    ASSERT_EQ(manager.UpdateThemeList(
                  ReplyOf(L"GetActiveTemes", CatalogueReply(L"Themes", ThemeItem(5) + L"<Theme/>" + ThemeItem(6)))),
              1);
    ASSERT_EQ(manager.UpdateIssueList(
                  ReplyOf(L"GetCurrentIssues", CatalogueReply(L"Issue", IssueItem(5) + L"<Issue/>" + IssueItem(6)))),
              1);
    // The gallery reply carries LastChangeID 3 among the server entries.
    ASSERT_EQ(manager.UpdateGalleryList(
                  ReplyOf(L"GetEventGallery", CatalogueReply(L"Galleries", GalleryItem(5, 9) + GalleryItem(6, 2), 6,
                                                             L"<LastChangeID>3</LastChangeID>"))),
              1);

    EXPECT_EQ(Column(db, "SELECT ID||':'||nOrder FROM RubricList ORDER BY ID;"),
              (std::vector<std::string>{"5:40", "6:3"}));
    EXPECT_EQ(Column(db, "SELECT ID||':'||nOrder FROM ThemeList ORDER BY ID;"),
              (std::vector<std::string>{"5:0", "6:2"}));
    EXPECT_EQ(Column(db, "SELECT ID||':'||nOrder FROM IssuesList ORDER BY ID;"),
              (std::vector<std::string>{"5:0", "6:2"}));
    EXPECT_EQ(Column(db, "SELECT GallId||':'||nOrder FROM GalleryList ORDER BY GallId;"),
              (std::vector<std::string>{"5:9", "6:2"}));
    // Empty children make no rows.
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM RubricList WHERE ID=0;") +
                  db.QueryInt("SELECT count(*) FROM ThemeList WHERE ID=0;") +
                  db.QueryInt("SELECT count(*) FROM IssuesList WHERE ID=0;"),
              0);
}

// ImgPath stays empty after import and StatPage is -1 for themes and issues, while a gallery takes
// its StatPage 31 from the item; all three catalogues record the reply's page 6 in StatPages.
TEST_F(CatalogueImport, FieldsOfThemesIssuesAndGalleries) {
    ASSERT_EQ(manager.UpdateThemeList(ReplyOf(L"GetActiveTemes", ThemesReply({5}))), 1);
    ASSERT_EQ(manager.UpdateIssueList(ReplyOf(L"GetCurrentIssues", IssuesReply({5}))), 1);
    ASSERT_EQ(manager.UpdateGalleryList(ReplyOf(L"GetEventGallery", CatalogueReply(L"Galleries", GalleryItem(5, 9), 6,
                                                                                   L"<LastChangeID>3</LastChangeID>"))),
              1);

    EXPECT_EQ(Column(db, "SELECT ID||'|'||Theme_Name||'|'||Rubric_ID||'|'||Timestamp||'|'||toDelete||'|'||"
                         "StatPage FROM ThemeList;"),
              (std::vector<std::string>{Utf8(L"5|Тема 5|3|t5|0|-1")}));
    EXPECT_EQ(Column(db, "SELECT ID||'|'||Number||'|'||DatePub||'|'||Publ_ID||'|'||szName||'|'||ImgURL||'|'||"
                         "ImgPath||'|'||ImgTimestamp||'|'||toDelete||'|'||StatPage FROM IssuesList;"),
              (std::vector<std::string>{Utf8(L"5|12|2010-03-04|2|Вестник|http://img.example.invalid/i||its|0|-1")}));
    EXPECT_EQ(Column(db, "SELECT GallId||'|'||StatPage||'|'||URL_BigPic||'|'||URL_Thumb||'|'||Comment||'|'||Name||"
                         "'|'||DateOut||'|'||Count||'|'||LastChangeID FROM GalleryList;"),
              (std::vector<std::string>{Utf8(L"5|31|big|small|c5|Галерея 5|2010-03-04|4|3")}));
    EXPECT_EQ(Column(db, "SELECT Themes||','||Issues||','||Gall FROM StatPages;"),
              (std::vector<std::string>{"6,6,6"}));
}

// The apostrophe is stored as the &quote; entity shown, in UTF-8.
TEST_F(CatalogueImport, ApostropheInANameIsStoredAsQuoteEntity) {
    ASSERT_EQ(
        manager.UpdateRubricList(ReplyOf(L"GetRubrics", CatalogueReply(L"Rubric", RubricItem(5, L"Д'Артаньян", 1)))),
        1);
    const std::string stored = Column(db, "SELECT Rub_Name FROM RubricList;").at(0);
    EXPECT_EQ(stored, Utf8(L"Д&quote;Артаньян"));
    EXPECT_EQ(AnsiToWide(stored, CP_UTF8), L"Д'Артаньян");
}

// Rows absent from a reply are swept only when the reply carries a LastChangeID, and 0 counts as
// one: gallery 3 goes with id 0, nothing goes without an id (gallery 1 gets an empty change id, 2
// keeps 0), and an empty list with id 6 removes every gallery.
TEST_F(CatalogueImport, GalleriesAreSweptByTheirMarkOnly) {
    const auto reply = [](const std::vector<int>& ids, const std::wstring& lastChangeId) {
        std::wstring items;
        for (const int id : ids) items += GalleryItem(id, id);
        return CatalogueReply(L"Galleries", items, 6,
                              lastChangeId.empty() ? L"" : L"<LastChangeID>" + lastChangeId + L"</LastChangeID>");
    };
    const struct {
        const char* what;
        std::wstring reply;
        std::vector<std::string> galleries;  // GallId:LastChangeID
    } steps[] = {
        {"first list", reply({1, 2, 3}, L"5"), {"1:5", "2:5", "3:5"}},
        {"a real change id of 0", reply({1, 2}, L"0"), {"1:0", "2:0"}},
        {"no change id: nothing is swept", reply({1}, L""), {"1:", "2:0"}},
        {"an empty list", reply({}, L"6"), {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(manager.UpdateGalleryList(ReplyOf(L"GetEventGallery", step.reply)), 1);
        EXPECT_EQ(Column(db, "SELECT GallId||':'||LastChangeID FROM GalleryList ORDER BY GallId;"), step.galleries);
    }
}

// Three kinds of bad reply go to each catalogue: a frame with an error in its server entries, a
// service error entry with an empty list, and a body without the list. Each returns 0, reports a
// message naming the importer, and leaves the database as it was.
TEST_F(CatalogueImport, RefusedRepliesChangeNothing) {
    ASSERT_EQ(manager.UpdateRubricList(ReplyOf(L"GetRubrics", RubricsReply({1}))), 1);
    const std::vector<std::string> before = Snapshot(db);
    const struct {
        const wchar_t* importer;
        const wchar_t* list;
        std::function<int32_t(const std::wstring&)> merge;
    } importers[] = {
        {L"UpdateRubricList", L"Rubric",
         [&](const std::wstring& r) { return manager.UpdateRubricList(ReplyOf(L"GetRubrics", r)); }},
        {L"UpdateThemeList", L"Themes",
         [&](const std::wstring& r) { return manager.UpdateThemeList(ReplyOf(L"GetActiveTemes", r)); }},
        {L"UpdateIssueList", L"Issue",
         [&](const std::wstring& r) { return manager.UpdateIssueList(ReplyOf(L"GetCurrentIssues", r)); }},
        {L"UpdateGalleryList", L"Galleries",
         [&](const std::wstring& r) { return manager.UpdateGalleryList(ReplyOf(L"GetEventGallery", r)); }},
    };
    for (const auto& importer : importers) {
        SCOPED_TRACE(Utf8(importer.importer));
        const std::vector<std::wstring> frameError = {std::wstring(L"Ошибка в xml в ф-ии ") + importer.importer};
        reports.Clear();
        // The third argument puts an error text into the frame.
        EXPECT_EQ(importer.merge(FramedReply(L"", 6, L"database down")), 0);
        EXPECT_EQ(reports.Reports(), frameError);
        // The service's error entries come with an empty list, which merged
        // would sweep the whole catalogue.
        reports.Clear();
        EXPECT_EQ(importer.merge(FramedReply(Item(importer.list, L""), 6,
                                             L"<Error><ID>5</ID><Message>down</Message></Error>")),
                  0);
        EXPECT_EQ(reports.Reports(), frameError);
        reports.Clear();
        EXPECT_EQ(importer.merge(FramedReply(L"<Other/>")), 0);
        // For the missing body, the same message gains the list's path within Body.
        EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{frameError[0] + L": нет Body/" + importer.list});
        EXPECT_EQ(Snapshot(db), before);
    }
}

// A trigger aborts each catalogue at its second item. The rubric and issue merges catch the error,
// report it and return 0, while the gallery merge lets the exception through; in every case the
// earlier rows come back and the lock is free.
TEST_F(CatalogueImport, FailuresRollBackAndAreReportedOrPassedOn) {
    ASSERT_EQ(manager.UpdateRubricList(ReplyOf(L"GetRubrics", RubricsReply({1}))), 1);
    ASSERT_EQ(manager.UpdateIssueList(ReplyOf(L"GetCurrentIssues", IssuesReply({1}))), 1);
    ASSERT_EQ(manager.UpdateGalleryList(ReplyOf(L"GetEventGallery", CatalogueReply(L"Galleries", GalleryItem(1, 1), 6,
                                                                                   L"<LastChangeID>3</LastChangeID>"))),
              1);
    const std::vector<std::string> before = Snapshot(db);
    // Every catalogue fails at its second item.
    db.Execute("CREATE TRIGGER FailRubric BEFORE INSERT ON RubricList WHEN NEW.ID = 2 "
               "BEGIN SELECT RAISE(ABORT, 'injected'); END;"
               "CREATE TRIGGER FailIssue BEFORE INSERT ON IssuesList WHEN NEW.ID = 2 "
               "BEGIN SELECT RAISE(ABORT, 'injected'); END;"
               "CREATE TRIGGER FailGallery BEFORE INSERT ON GalleryList WHEN NEW.GallId = 2 "
               "BEGIN SELECT RAISE(ABORT, 'injected'); END;");

    // Item 3 is inserted before 2 fails, yet the snapshot check below shows that 3 does not
    // remain.
    EXPECT_EQ(manager.UpdateRubricList(ReplyOf(L"GetRubrics", RubricsReply({3, 2}))), 0);
    EXPECT_EQ(manager.UpdateIssueList(ReplyOf(L"GetCurrentIssues", IssuesReply({3, 2}))), 0);
    EXPECT_THROW(manager.UpdateGalleryList(
                     ReplyOf(L"GetEventGallery", CatalogueReply(L"Galleries", GalleryItem(3, 1) + GalleryItem(2, 2), 6,
                                                                L"<LastChangeID>4</LastChangeID>"))),
                 CppSQLite3Exception);

    EXPECT_EQ(reports.Reports(),
              (std::vector<std::wstring>{L"UpdateRubricsList Exception!", L"UpdateIssuesList Exception!"}));
    db.Execute("DROP TRIGGER FailRubric; DROP TRIGGER FailIssue; DROP TRIGGER FailGallery;");
    EXPECT_EQ(Snapshot(db), before);
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
}

}  // namespace
