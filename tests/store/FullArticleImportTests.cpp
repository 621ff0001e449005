/*
 * Tests DbManager::AddFullArticleToDB, which takes a GetDocsByDocIdList reply and does four things
 * for each document: it stores the fields in Article and Content, replaces the document's Pagers
 * and DocThemes rows, writes its full text to data\dN, and appends related ids that still need
 * fetching to the optional linked vector. Each test seeds the main database through the fixture's
 * second connection db, calls the manager, then reads rows back as '|'-joined strings so one
 * comparison covers a whole row. The failure tests check three more things: a document that fails
 * midway is undone, cut or erroneous replies store nothing and are reported once, and the main
 * lock and transaction depth are back to zero afterwards.
 */
#include "ImportTestSupport.h"
#include "SchemaChange.h"

#include "core/Globals.h"
#include "core/Options.h"

#include <gtest/gtest.h>

namespace {

// Puts the ID first and the inner XML after it: Doc(3, L"") gives "<Doc><ID>3</ID></Doc>".
std::wstring Doc(int id, const std::wstring& inner) {
    return L"<Doc><ID>" + std::to_wstring(id) + L"</ID>" + inner + L"</Doc>";
}

// The documents go one after another into a single Document element. The -1 leaves StatPage out of
// ServerInfo, so any StatPage can only come from the documents themselves.
std::wstring FullReply(const std::vector<std::wstring>& documents) {
    std::wstring list;
    for (const std::wstring& document : documents) list += document;
    return FramedReply(L"<Document>" + list + L"</Document>", -1);
}

// Every field of a full article.
const wchar_t kFullFields[] =
    L"<StatPage>5</StatPage><Title>Full</Title><SubTitle>Full sub</SubTitle><Description>Lead's</Description>"
    L"<PubDate>2011-03-05T10:20:00</PubDate><TimeStamp>42</TimeStamp><Authors>O'Brien</Authors>"
    L"<PhotoGalery><Count>3</Count><Owner>Photographer</Owner><PicInner>http://i/x.jpg</PicInner>"
    L"<GalID>70</GalID></PhotoGalery>";

// The bytes the text file is expected to hold: sizeof(wchar_t) bytes per character, with nothing
// added before or after. Comparing this with ReadBytes checks the file's exact content.
std::string Utf16Bytes(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

class FullArticleImport : public ImportTest {
protected:
    // One string per Article row of that id, or an empty vector when there is none. Links and
    // Rubric are wrapped in ifnull, so a NULL there reads "NULL".
    std::vector<std::string> ArticleRow(int id) {
        return Column(db, "SELECT ifnull(Links, 'NULL') || '|' || ifnull(Rubric, 'NULL') || '|' || NeedUpdate || '|' "
                          "|| StatPage || '|' || Author || '|' || TimeSt || '|' || Date FROM Article WHERE Base_Id = " +
                              std::to_string(id) + ";");
    }
    // Same for Content; only URL_Thumb is wrapped in ifnull here.
    std::vector<std::string> ContentRow(int id) {
        return Column(db, "SELECT Title || '|' || Subtitle || '|' || ShortDesc || '|' || GallID || '|' || "
                          "ifnull(URL_Thumb, 'NULL') || '|' || URL_Inner || '|' || PhotoOwner || '|' || PhotoCount "
                          "FROM Content WHERE Base_Id = " +
                              std::to_string(id) + ";");
    }
};

// Article 1 exists with Links 0, so no list holds it; article 2 is held by two lists; article 3 is
// new. The import returns 1 on success. Articles 1 and 3 end with exactly one link and no rubric.
// Article 2 keeps what its lists gave it and takes the remaining fields from the reply.
TEST_F(FullArticleImport, LinkedArticlesAreCompletedAndUnlinkedOnesGetOneLink) {
    db.Execute(
        "INSERT INTO Article (Base_Id, TimeSt, Date, Author, NeedUpdate, StatPage, Rubric, Links) VALUES"
        " (1, '1', '2010-01-01T00:00:00', 'Old', 1, 3, 9, 0), (2, '1', '2010-01-01T00:00:00', 'Old', 1, 3, 8, 2);"
        "INSERT INTO Content (Base_Id, ShortDesc, Title, Subtitle, GallID, URL_Thumb, URL_Inner, PhotoOwner, "
        "PhotoCount) VALUES (1, 'old', 'List 1', 'Sub 1', 0, 'http://t/1.jpg', '', '', 0),"
        " (2, 'old', 'List 2', 'Sub 2', 0, 'http://t/2.jpg', '', '', 0);");
    // Stays empty because no document carries a Pager element.
    std::vector<int32_t> linked;
    ASSERT_EQ(
        manager.AddFullArticleToDB(
            ReplyOf(L"GetDocsByDocIdList", FullReply({Doc(1, kFullFields), Doc(2, kFullFields), Doc(3, kFullFields)})),
            &linked),
        1);
    // No list held 1 any more, 3 was not stored: one link each, no rubric,
    // the texts of the reply.
    for (const int id : {1, 3}) {
        SCOPED_TRACE(id);
        // Links 1, Rubric NULL, NeedUpdate 0, StatPage 5 from the document, then Author, TimeSt 42
        // and Date. The apostrophe is expected in its stored form "&quote;".
        EXPECT_EQ(ArticleRow(id),
                  std::vector<std::string>{"1|NULL|0|5|O&quote;Brien|42|2011-03-05T10:20:00"});
        EXPECT_EQ(ContentRow(id),
                  std::vector<std::string>{"Full|Full sub|Lead&quote;s|70|NULL|http://i/x.jpg|Photographer|3"});
    }
    // 2 keeps its links, rubric, list title and thumbnail.
    EXPECT_EQ(ArticleRow(2), std::vector<std::string>{"2|8|0|5|O&quote;Brien|42|2011-03-05T10:20:00"});
    // Title, Subtitle and URL_Thumb keep the seeded list values. ShortDesc, the gallery fields and
    // the inner picture come from the reply.
    EXPECT_EQ(ContentRow(2),
              std::vector<std::string>{"List 2|Sub 2|Lead&quote;s|70|http://t/2.jpg|http://i/x.jpg|Photographer|3"});
    EXPECT_TRUE(linked.empty());

    // ReadArticle turns the stored "&quote;" back into an apostrophe.
    ArticleRecord article;
    ASSERT_EQ(manager.ReadArticle(2, article), 1);
    EXPECT_EQ(article.author, L"O'Brien");
    EXPECT_EQ(article.shortDesc, L"Lead's");
}

// StatPage is inherited from the nearest earlier document that has one. Documents 1..5 give -1
// (nothing earlier), 4, 4 (from 2), 6, 6 (from 4). A null linked pointer is also accepted here.
TEST_F(FullArticleImport, StatPageCarriesOverToDocumentsWithoutOne) {
    ASSERT_EQ(manager.AddFullArticleToDB(
                  ReplyOf(L"GetDocsByDocIdList", FullReply({Doc(1, L""), Doc(2, L"<StatPage>4</StatPage>"), Doc(3, L""),
                                                            Doc(4, L"<StatPage>6</StatPage>"), Doc(5, L"")})),
                  nullptr),
              1);
    EXPECT_EQ(IntColumn(db, "SELECT StatPage FROM Article ORDER BY Base_Id;"), (std::vector<int>{-1, 4, 4, 6, 6}));
}

// Article 1's old Pagers and DocThemes rows are replaced; the rows of article 2, which the reply
// does not name, stay. Articles 11 (NeedUpdate 0) and 12 (NeedUpdate 1) exist so the test can
// check which related ids are reported for fetching.
TEST_F(FullArticleImport, RelatedArticlesAndThemesAreReplaced) {
    db.Execute(
        "INSERT INTO Article (Base_Id, NeedUpdate, Links) VALUES (11, 0, 1), (12, 1, 1);"
        "INSERT INTO Pagers (Article_ID, Pager, nOrder) VALUES (1, 50, 0), (2, 51, 0);"
        "INSERT INTO DocThemes (Article_ID, Theme_ID, ThemeName, Ribric_ID) VALUES (1, 60, 'Old', 1), (2, 61, 'Keep', "
        "1);");
    // The pager entries cover four cases: 10 is unknown, one entry has no ID, 11 is stored and up
    // to date, and 12 is stored but still due. Of the two themes, only the first has an ID.
    const std::wstring first = Doc(
        1, L"<Pager><Documents><D><ID>10</ID><Order>1</Order></D><D><Order>5</Order></D><D><ID>11</ID></D>"
           L"<D><ID>12</ID><Order>3</Order></D></Documents></Pager>"
           L"<Themes><T><ID>7</ID><Name>Тема's</Name><RubricID>5</RubricID></T><T><Name>Без</Name></T></Themes>");
    const std::wstring third = Doc(3, L"<Pager><Documents><D><ID>10</ID></D></Documents></Pager>");
    // Starts with 99 so the result shows the import appends to the vector instead of clearing it.
    std::vector<int32_t> linked{99};
    ASSERT_EQ(manager.AddFullArticleToDB(ReplyOf(L"GetDocsByDocIdList", FullReply({first, third})), &linked), 1);

    // The entry without an ID is left out, and 11, which has no Order, gets nOrder 0. Rows follow
    // the reply's order.
    EXPECT_EQ(Column(db, "SELECT Pager || '|' || nOrder FROM Pagers WHERE Article_ID = 1 ORDER BY ID;"),
              (std::vector<std::string>{"10|1", "11|0", "12|3"}));
    // The theme without an ID is dropped. The name keeps its Cyrillic text, with the apostrophe
    // stored as "&quote;".
    EXPECT_EQ(Column(db,
                     "SELECT Theme_ID || '|' || ThemeName || '|' || Ribric_ID FROM DocThemes "
                     "WHERE Article_ID = 1 ORDER BY ID;"),
              (std::vector<std::string>{"7|Тема&quote;s|5"}));
    // Rows of articles that the reply does not name stay.
    EXPECT_EQ(Column(db, "SELECT Pager FROM Pagers WHERE Article_ID = 2;"), std::vector<std::string>{"51"});
    // Expected linked ids: 10 (unknown), then 12 (due), then 10 again from document 3. Names are
    // not collapsed, and 11 is skipped because it is up to date.
    EXPECT_EQ(Column(db, "SELECT ThemeName FROM DocThemes WHERE Article_ID = 2;"), std::vector<std::string>{"Keep"});
    // 11 is stored and up to date; 10 is unknown and named twice.
    EXPECT_EQ(linked, (std::vector<int32_t>{99, 10, 12, 10}));
}

// The entity case is decoded twice: XML parsing turns "&amp;quot;" into "&quot;", then the import
// turns that into '"' and "&mdash;" into "-". An empty FullText element writes an empty file,
// while a missing one leaves the file as it was. In every case NeedUpdate ends at 0.
TEST_F(FullArticleImport, TextFiles) {
    const struct Case {
        const char* name;
        std::wstring fullText;
        std::wstring expected;  // the file's text
    } cases[] = {
        {"entities", L"<FullText>Текст &amp;quot;b&amp;quot; &amp;mdash; c</FullText>", L"Текст \"b\" - c"},
        {"empty element", L"<FullText/>", L""},
        {"no element", L"", L"old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is reset to "old" before each case, so the "no element" case can show the file
        // was not touched.
        folder.scratch.WriteBytes(L"data\\d1", Utf16Bytes(L"old"));
        ASSERT_EQ(manager.AddFullArticleToDB(ReplyOf(L"GetDocsByDocIdList", FullReply({Doc(1, c.fullText)})), nullptr),
                  1);
        EXPECT_EQ(folder.scratch.ReadBytes(L"data\\d1"), Utf16Bytes(c.expected));
        EXPECT_EQ(IntColumn(db, "SELECT NeedUpdate FROM Article WHERE Base_Id = 1;"), std::vector<int>{0});
    }
    // A document without an ID is left out and reported: no article 0, no
    // "d0" that another such document would overwrite.
    reports.Clear();
    // A document without an ID is skipped, yet the call still returns 1 and sends exactly one
    // report.
    ASSERT_EQ(manager.AddFullArticleToDB(
                  ReplyOf(L"GetDocsByDocIdList", FullReply({L"<Doc><FullText>x</FullText></Doc>"})), nullptr),
              1);
    EXPECT_FALSE(folder.scratch.Exists(L"data\\d0"));
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM Article WHERE Base_Id = 0;"), 0);
    EXPECT_EQ(reports.Reports().size(), 1u);
}

// The trigger aborts article 2's theme insert, after its Article and Pagers work has started.
// Document 1 stays fully stored, document 2 is rolled back to its seeded row, and document 3 is
// never reached. The call returns 0.
TEST_F(FullArticleImport, AFailingDocumentIsUndoneAndTheOnesBeforeItStay) {
    db.Execute(
        "INSERT INTO Article (Base_Id, Author, NeedUpdate, Links) VALUES (2, 'Old', 1, 1);"
        "INSERT INTO Content (Base_Id, Title) VALUES (2, 'List');");
    // ChangeSchema installs the trigger for the test.
    ChangeSchema(db, manager,
                 "CREATE TRIGGER RefuseSecond BEFORE INSERT ON DocThemes WHEN NEW.Article_Id = 2"
                 " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const std::wstring fields = L"<Authors>New</Authors><FullText>text</FullText>"
                                L"<Pager><Documents><D><ID>40</ID></D></Documents></Pager>"
                                L"<Themes><T><ID>7</ID><Name>T</Name></T></Themes>";
    std::vector<int32_t> linked;
    EXPECT_EQ(manager.AddFullArticleToDB(
                  ReplyOf(L"GetDocsByDocIdList", FullReply({Doc(1, fields), Doc(2, fields), Doc(3, fields)})), &linked),
              0);

    // Article 2 keeps Author "Old" and NeedUpdate 1, so it will be fetched again.
    EXPECT_EQ(Column(db, "SELECT Base_Id || '|' || Author || '|' || NeedUpdate FROM Article ORDER BY Base_Id;"),
              (std::vector<std::string>{"1|New|0", "2|Old|1"}));
    EXPECT_EQ(IntColumn(db, "SELECT Article_ID FROM Pagers;"), std::vector<int>{1});
    EXPECT_EQ(IntColumn(db, "SELECT Article_ID FROM DocThemes;"), std::vector<int>{1});
    // Only document 1's text file exists: the failing document wrote none, and the one after it
    // was never processed.
    EXPECT_TRUE(folder.scratch.Exists(L"data\\d1"));
    EXPECT_FALSE(folder.scratch.Exists(L"data\\d2"));
    EXPECT_FALSE(folder.scratch.Exists(L"data\\d3"));
    // Holds 40 only once: the pager entry of the rolled-back document is not reported.
    EXPECT_EQ(linked, std::vector<int32_t>{40});
    // The main lock and the transaction depth must be released even though the call failed.
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
    EXPECT_EQ(manager.MainTransDepth(), 0);
}

// A folder sitting at data\d1 makes the text write fail. Article 1's fields are still stored, but
// NeedUpdate stays 1 so the article will be fetched again. Document 2 goes through, and the call
// returns 1.
TEST_F(FullArticleImport, AnUnwrittenTextKeepsTheArticleDue) {
    // A folder where the text file belongs: the file cannot be put there.
    folder.scratch.MakeFolder(L"data\\d1");
    ASSERT_EQ(manager.AddFullArticleToDB(
                  ReplyOf(L"GetDocsByDocIdList", FullReply({Doc(1, L"<Authors>A</Authors><FullText>one</FullText>"),
                                                            Doc(2, L"<FullText>two</FullText>")})),
                  nullptr),
              1);
    // Document 2 has no Authors element, so its Author is empty.
    EXPECT_EQ(Column(db, "SELECT Base_Id || '|' || Author || '|' || NeedUpdate FROM Article ORDER BY Base_Id;"),
              (std::vector<std::string>{"1|A|1", "2||0"}));
    EXPECT_EQ(folder.scratch.ReadBytes(L"data\\d2"), Utf16Bytes(L"two"));
}

// Three replies without a Document list: a frame around another element, a frame with no Body, and
// an empty string. Each returns 0, and the snapshot shows nothing changed.
TEST_F(FullArticleImport, RepliesWithoutDocumentsStoreNothing) {
    const std::vector<std::string> before = Snapshot(db);
    for (const std::wstring& reply : {FramedReply(L"<Other/>"), std::wstring(L"<R><Technik/></R>"), std::wstring()}) {
        EXPECT_EQ(manager.AddFullArticleToDB(ReplyOf(L"GetDocsByDocIdList", reply), nullptr), 0);
    }
    EXPECT_EQ(Snapshot(db), before);
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
}

// A server that closes the connection inside a reply (HTTP/1.0 replies carry
// no length) hands over a cut text; stored, it would mark the articles done
// with cut texts and emptied fields, and they would never be fetched again.
TEST_F(FullArticleImport, RefusedRepliesStoreNothingAndAreReported) {
    // Seeded rows and an existing d1 file let each case show that nothing was overwritten or
    // added.
    db.Execute(
        "INSERT INTO Article (Base_Id, TimeSt, Date, Author, NeedUpdate, Links) VALUES"
        " (1, '1', '2010-01-01T00:00:00', 'Old', 1, 1), (2, '1', '2010-01-01T00:00:00', 'Old', 1, 1);"
        "INSERT INTO Content (Base_Id, ShortDesc, Title, GallID, URL_Inner, PhotoCount) VALUES"
        " (1, 'old', 'List 1', 9, 'http://i/old.jpg', 4), (2, 'old', 'List 2', 9, 'http://i/old.jpg', 4);");
    folder.scratch.WriteBytes(L"data\\d1", Utf16Bytes(L"old"));
    // A complete two-document reply. Each case below is this reply cut somewhere, or a reply
    // carrying a service error.
    const std::wstring whole = FullReply({Doc(1, std::wstring(kFullFields) + L"<FullText>Первый текст</FullText>"),
                                          Doc(2, std::wstring(kFullFields) + L"<FullText>Второй текст</FullText>")});
    // Where each cut falls: "+ 3" keeps the first three letters of the first text; "+ 6" is the
    // length of "</Doc>", so the cut falls just after the first document; "+ 14" is the length of
    // "2011-03-05T10:", so the date is left unfinished. The last two are whole replies whose
    // Errors element holds a text or an error entry.
    const struct {
        const char* what;
        std::wstring reply;
    } cases[] = {
        {"cut inside the first text", whole.substr(0, whole.find(L"Первый") + 3)},
        {"cut after the first document", whole.substr(0, whole.find(L"</Doc>") + 6)},
        {"cut inside a date", whole.substr(0, whole.find(L"2011-03-05T10:") + 14)},
        {"an error text", FramedReply(L"<Document>" + Doc(1, kFullFields) + L"</Document>", -1, L"database down")},
        {"an error entry", FramedReply(L"<Document/>", -1, L"<Error><ID>3</ID><Message>x</Message></Error>")},
    };
    const std::vector<std::string> before = Snapshot(db);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.Clear();
        std::vector<int32_t> linked;
        // Every case must return 0, leave both tables and both files unchanged, add nothing to
        // linked, and send exactly one report.
        EXPECT_EQ(manager.AddFullArticleToDB(ReplyOf(L"GetDocsByDocIdList", c.reply), &linked), 0);
        EXPECT_EQ(Snapshot(db), before);
        EXPECT_EQ(folder.scratch.ReadBytes(L"data\\d1"), Utf16Bytes(L"old"));
        EXPECT_FALSE(folder.scratch.Exists(L"data\\d2"));
        EXPECT_TRUE(linked.empty());
        EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{L"Ошибка в xml в ф-ии AddFullArticleToDB"});
    }
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
}

// With an empty program folder, the call returns 1 but writes no file, and the article stays due.
TEST_F(FullArticleImport, WithoutAProgramFolderTheTextIsNotWrittenAndStaysDue) {
    GetOptions().SetProgramFolder(L"");
    const int32_t result = manager.AddFullArticleToDB(
        ReplyOf(L"GetDocsByDocIdList", FullReply({Doc(1, L"<FullText>one</FullText>")})), nullptr);
    // The folder option is restored right after the call, before any check, so later tests see the
    // normal folder.
    GetOptions().SetProgramFolder(folder.Path());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(IntColumn(db, "SELECT NeedUpdate FROM Article WHERE Base_Id = 1;"), std::vector<int>{1});
    EXPECT_FALSE(folder.scratch.Exists(L"data\\d1"));
}

}  // namespace
