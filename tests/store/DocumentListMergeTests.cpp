// The document list merges (news, rubric, theme and issue documents) share
// one engine; every behaviour below runs against each of the four lists.
#include "ImportTestSupport.h"

#include "core/Globals.h"
#include "core/SqlFormat.h"
#include "core/TextUtils.h"
#include "core/XmlNode.h"

#include <functional>

namespace {

using Merge = std::function<int32_t(DbManager&, const std::wstring&, std::vector<int32_t>*)>;

// One of the four lists under test. It gives the element its documents sit in, the table and
// optional column that record membership, and the list id. It also gives the importer name used in
// parse error reports, a query for the statistics page the merge stores, and the call that runs
// the merge.
struct ListKind {
    const char* name;
    const wchar_t* listElement;
    const char* membershipTable;
    // The membership column that holds the list id; nullptr for the news.
    const char* listColumn;
    int32_t listId;
    const wchar_t* importerName;
    // Reported when the merge fails; nullptr: nothing is reported.
    const wchar_t* failureReport;
    const char* statPageQuery;
    // The list's own row; nullptr: none.
    const char* listRow;
    Merge merge;
};

// OrderedListMerge skips the first entry, the news, with kListKinds + 1. The theme's documents sit
// in Documents rather than Document, and its failureReport is nullptr, so a failed theme merge
// reports nothing.
const ListKind kListKinds[] = {
    {"News", L"Document", "News", nullptr, 0, L"UpdateNews", L"UpdateNews Exception!",
     "SELECT News FROM StatPages WHERE ID=1;", nullptr,
     [](DbManager& manager, const std::wstring& reply, std::vector<int32_t>* ids) {
         return manager.UpdateNews(ReplyOf(L"GetNewsAllShort", reply), ids);
     }},
    {"Rubric", L"Document", "Rubrics", "Rubric_ID", 4, L"UpdateRubric", L"UpdateRubrics Exception!",
     "SELECT StatPage FROM RubricList WHERE ID=4;",
     "INSERT INTO RubricList (ID, Rub_Name, nOrder, StatPage, toDelete) VALUES (4, 'r', 0, -1, 0);",
     [](DbManager& manager, const std::wstring& reply, std::vector<int32_t>* ids) {
         return manager.UpdateRubric(ReplyOf(L"GetDocsByRubric", reply), 4, ids);
     }},
    {"Theme", L"Documents", "Theme", "Theme_ID", 7, L"UpdateTheme", nullptr,
     "SELECT StatPage FROM ThemeList WHERE ID=7;",
     "INSERT INTO ThemeList (ID, Theme_Name, Rubric_ID, Timestamp, toDelete, StatPage, nOrder) "
     "VALUES (7, 't', 3, '1', 0, -1, 0);",
     [](DbManager& manager, const std::wstring& reply, std::vector<int32_t>* ids) {
         // UpdateTheme takes the counter by reference; here it is only a sink, and
         // ThemeReplyCreatesTheMissingThemeOrIsNotMerged checks what is written into it.
         int32_t counter = 0;
         return manager.UpdateTheme(ReplyOf(L"GetDocsForTheme", reply), 7, counter, ids);
     }},
    {"Issue", L"Document", "Issues", "Issue_ID", 9, L"UpdateIssue", L"UpdateIssues Exception!",
     "SELECT StatPage FROM IssuesList WHERE ID=9;",
     "INSERT INTO IssuesList (ID, Number, toDelete, StatPage, nOrder) VALUES (9, 1, 0, -1, 0);",
     [](DbManager& manager, const std::wstring& reply, std::vector<int32_t>* ids) {
         return manager.UpdateIssue(ReplyOf(L"GetDocsByIssue", reply), 9, ids);
     }},
};

std::string KindName(const ::testing::TestParamInfo<ListKind>& info) { return info.param.name; }

// Failures name the list instead of dumping the record's bytes.
void PrintTo(const ListKind& kind, std::ostream* out) { *out << kind.name; }

// Expected wide strings are turned into UTF-8 bytes so they can be compared with the text columns
// read back from SQLite.
std::string Utf8(const std::wstring& text) { return WideToAnsi(text, CP_UTF8); }

class DocumentListMerge : public ImportTest, public ::testing::WithParamInterface<ListKind> {
protected:
    void SetUp() override {
        // The rubric, theme and issue rows start with StatPage -1, so a later statistics page of 5
        // can only come from the merge; the news has no row of its own.
        if (Kind().listRow != nullptr) db.Execute(Kind().listRow);
    }

    const ListKind& Kind() const { return GetParam(); }

    // The statistics page defaults to 5, which the checks on statPageQuery expect.
    int32_t Merge(const std::vector<ReplyDocument>& documents, std::vector<int32_t>* ids = nullptr,
                  int statPage = 5) {
        return MergeReply(DocumentListReply(documents, Kind().listElement, statPage), ids);
    }
    int32_t MergeReply(const std::wstring& reply, std::vector<int32_t>* ids = nullptr) {
        return Kind().merge(manager, reply, ids);
    }

    // Puts the documents into a list of another kind: issue 99 for the news,
    // the news for the others.
    void MergeIntoOtherList(const std::vector<ReplyDocument>& documents) {
        // The news has no list column, so its other list is issue 99; every other kind uses the
        // news. Either merge must return 1 or the test stops.
        if (Kind().listColumn == nullptr) {
            ASSERT_EQ(manager.UpdateIssue(ReplyOf(L"GetDocsByIssue", DocumentListReply(documents)), 99, nullptr), 1);
        } else {
            ASSERT_EQ(manager.UpdateNews(ReplyOf(L"GetNewsAllShort", DocumentListReply(documents)), nullptr), 1);
        }
    }

    // Empty for the news, whose membership table holds only one list; for the rubric it gives "
    // WHERE Rubric_ID=4".
    std::string ListFilter() const {
        return Kind().listColumn == nullptr ? std::string()
                                            : FormatSql(" WHERE %s=%d", Kind().listColumn, Kind().listId);
    }
    std::vector<int> MemberIds() {
        return IntColumn(db, FormatSql("SELECT Base_Id FROM %s%s ORDER BY Base_Id;", Kind().membershipTable,
                                       ListFilter().c_str()));
    }
    int Links(int id) { return db.QueryInt(FormatSql("SELECT Links FROM Article WHERE Base_Id=%d;", id)); }
    int NeedUpdate(int id) { return db.QueryInt(FormatSql("SELECT NeedUpdate FROM Article WHERE Base_Id=%d;", id)); }
    std::string ArticleText(int id, const char* column) {
        return Column(db, FormatSql("SELECT %s FROM Article WHERE Base_Id=%d;", column, id)).at(0);
    }
    std::string ContentText(int id, const char* column) {
        return Column(db, FormatSql("SELECT %s FROM Content WHERE Base_Id=%d;", column, id)).at(0);
    }
    // As the full-article import leaves them.
    void MarkTextsFetched() { db.Execute("UPDATE Article SET NeedUpdate=0;"); }
};

// A first merge returns the new ids in reply order, makes each document a member, stores its
// fields, writes the statistics page and reports nothing.
TEST_P(DocumentListMerge, NewDocumentsBecomeArticlesWithOneLinkEach) {
    ReplyDocument first;
    first.id = 1;
    first.timeStamp = L"634036500000000000";
    first.title = L"Выборы в городе";
    first.subtitle = L"Итоги";
    first.description = L"Краткое описание";
    first.pubDate = L"2010-03-04T11:00:00";
    first.thumbUrl = L"http://img.example.invalid/1.jpg";
    first.rubricId = 17;
    std::vector<ReplyDocument> documents = {first};
    documents.push_back(Documents({2}).at(0));
    std::vector<int32_t> ids;

    EXPECT_EQ(Merge(documents, &ids), 1);

    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(MemberIds(), (std::vector<int>{1, 2}));
    // In SQLite a NULL operand makes || yield NULL, so this single expected string also shows that
    // Author is stored as empty text rather than NULL. NeedUpdate 1 and Links 1 mark a new
    // article.
    EXPECT_EQ(Column(db, "SELECT TimeSt||'|'||Date||'|'||Author||'|'||NeedUpdate||'|'||Rubric||'|'||Links "
                         "FROM Article WHERE Base_Id=1;"),
              (std::vector<std::string>{"634036500000000000|2010-03-04T11:00:00||1|17|1"}));
    // URL_Inner is likewise empty text rather than NULL, and the Cyrillic fields come back as
    // UTF-8.
    EXPECT_EQ(Column(db, "SELECT Title||'|'||Subtitle||'|'||ShortDesc||'|'||URL_Thumb||'|'||URL_Inner "
                         "FROM Content WHERE Base_Id=1;"),
              (std::vector<std::string>{Utf8(L"Выборы в городе|Итоги|Краткое описание|"
                                             L"http://img.example.invalid/1.jpg|")}));
    EXPECT_EQ(db.QueryInt(Kind().statPageQuery), 5);
    EXPECT_TRUE(reports.Reports().empty());
    EXPECT_TRUE(LinkMismatches(db).empty());
}

TEST_P(DocumentListMerge, SameReplyTwiceWritesOnlyTheStatisticsPage) {
    const std::vector<ReplyDocument> documents = Documents({1, 2, 3});
    ASSERT_EQ(Merge(documents, nullptr, 5), 1);
    const std::vector<std::string> before = Snapshot(db);
    // The triggers record any update of Article or Content and any insert into News, so the later
    // merges can be shown to write no member rows.
    db.Execute("CREATE TABLE WriteLog (What TEXT);"
               "CREATE TRIGGER LogArticle AFTER UPDATE ON Article BEGIN INSERT INTO WriteLog VALUES ('Article'); END;"
               "CREATE TRIGGER LogContent AFTER UPDATE ON Content BEGIN INSERT INTO WriteLog VALUES ('Content'); END;"
               "CREATE TRIGGER LogNews AFTER INSERT ON News BEGIN INSERT INTO WriteLog VALUES ('News'); END;");
    std::vector<int32_t> ids;

    EXPECT_EQ(Merge(documents, &ids, 5), 1);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(Snapshot(db), before);
    // A new statistics page alone changes nothing else: no id is reported and WriteLog stays
    // empty.
    EXPECT_EQ(Merge(documents, &ids, 6), 1);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(db.QueryInt(Kind().statPageQuery), 6);

    EXPECT_TRUE(Column(db, "SELECT What FROM WriteLog;").empty());
}

// Document 1 sits in two lists and so has two links. After its change it keeps both, gets
// NeedUpdate 1 again and is the only id reported, while unchanged document 2 keeps NeedUpdate 0.
TEST_P(DocumentListMerge, ChangedMemberIsRewrittenWithItsLinks) {
    ASSERT_EQ(Merge(Documents({1, 2})), 1);
    MergeIntoOtherList(Documents({1}));
    MarkTextsFetched();
    // The other list gives document 1 its second link before the change arrives.
    ASSERT_EQ(Links(1), 2);
    std::vector<ReplyDocument> documents = Documents({1, 2});
    documents[0].timeStamp = L"2";
    documents[0].title = L"Новый заголовок";
    documents[0].pubDate = L"2010-03-05T09:00:00";
    documents[0].rubricId = 21;
    documents[0].thumbUrl = L"http://img.example.invalid/new.jpg";
    std::vector<int32_t> ids;

    EXPECT_EQ(Merge(documents, &ids), 1);

    EXPECT_EQ(ids, (std::vector<int32_t>{1}));
    EXPECT_EQ(Column(db, "SELECT TimeSt||'|'||Date||'|'||NeedUpdate||'|'||Rubric||'|'||Links "
                         "FROM Article WHERE Base_Id=1;"),
              (std::vector<std::string>{"2|2010-03-05T09:00:00|1|21|2"}));
    EXPECT_EQ(ContentText(1, "Title"), Utf8(L"Новый заголовок"));
    EXPECT_EQ(ContentText(1, "URL_Thumb"), "http://img.example.invalid/new.jpg");
    EXPECT_EQ(NeedUpdate(2), 0);
    EXPECT_EQ(MemberIds(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(LinkMismatches(db).empty());
}

TEST_P(DocumentListMerge, DocumentOfAnotherListJoinsWithOneMoreLink) {
    const struct {
        const wchar_t* timeStamp;
        bool due;  // its text is due again
    } cases[] = {{L"1", false}, {L"2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "TimeStamp " << Utf8(c.timeStamp));
        // Each case starts from empty tables, since the fixture is set up once for both cases.
        db.Execute("DELETE FROM Article; DELETE FROM Content; DELETE FROM News; DELETE FROM Issues;"
                   "DELETE FROM Rubrics; DELETE FROM Theme;");
        MergeIntoOtherList(Documents({5}));
        MarkTextsFetched();
        std::vector<ReplyDocument> documents = Documents({5});
        documents[0].timeStamp = c.timeStamp;
        documents[0].title = L"Другой";
        std::vector<int32_t> ids;

        EXPECT_EQ(Merge(documents, &ids), 1);

        EXPECT_EQ(ids, c.due ? std::vector<int32_t>{5} : std::vector<int32_t>{});
        EXPECT_EQ(Links(5), 2);
        EXPECT_EQ(NeedUpdate(5), c.due ? 1 : 0);
        EXPECT_EQ(ArticleText(5, "TimeSt"), Utf8(c.timeStamp));
        EXPECT_EQ(ContentText(5, "Title"), c.due ? Utf8(L"Другой") : Utf8(L"Заголовок"));
        EXPECT_EQ(MemberIds(), (std::vector<int>{5}));
        EXPECT_TRUE(LinkMismatches(db).empty());
    }
}

// Links -1 is taken as no article at all. The merge rewrites the content, sets NeedUpdate, and
// sets Links to 1 instead of adding one to -1.
TEST_P(DocumentListMerge, ArticleWithNegativeLinksIsTakenAsNew) {
    db.Execute("INSERT INTO Article (Base_Id, TimeSt, NeedUpdate, Links) VALUES (5, '1', 0, -1);"
               "INSERT INTO Content (Base_Id, Title) VALUES (5, 'old');");
    std::vector<int32_t> ids;

    EXPECT_EQ(Merge(Documents({5}), &ids), 1);

    EXPECT_EQ(ids, (std::vector<int32_t>{5}));
    EXPECT_EQ(Links(5), 1);
    EXPECT_EQ(NeedUpdate(5), 1);
    EXPECT_EQ(ContentText(5, "Title"), Utf8(L"Заголовок"));
    EXPECT_EQ(MemberIds(), (std::vector<int>{5}));
}

// An empty list removes both members. Document 1 falls to 0 links while its Article row remains,
// and document 2 keeps the one link from the other list.
TEST_P(DocumentListMerge, EmptyListDropsEveryMemberWithItsLink) {
    ASSERT_EQ(Merge(Documents({1, 2})), 1);
    MergeIntoOtherList(Documents({2}));

    EXPECT_EQ(Merge({}), 1);

    EXPECT_TRUE(MemberIds().empty());
    EXPECT_EQ(Links(1), 0);
    EXPECT_EQ(Links(2), 1);
    EXPECT_TRUE(LinkMismatches(db).empty());
}

// Each refused reply must return 0, leave the ids vector and the database as they were, and give
// exactly one report. The report is the framing error, or the missing-list message when Body or
// the list element is absent.
TEST_P(DocumentListMerge, RefusedRepliesLeaveTheDatabaseAlone) {
    ASSERT_EQ(Merge(Documents({1, 2})), 1);
    const std::wstring list = L"<" + std::wstring(Kind().listElement) + L">" + DocumentXml(Documents({3}).at(0)) +
                              L"</" + Kind().listElement + L">";
    const std::wstring frameError = std::wstring(L"Ошибка в xml в ф-ии ") + Kind().importerName;
    const std::wstring noList = frameError + L": нет Body/" + Kind().listElement;
    // Cut off after the first of two documents: the parser still gives the
    // tree, with document 3 alone in the list.
    const std::wstring whole = DocumentListReply(Documents({3, 4}), Kind().listElement);
    // 6 is the length of </Doc>, so the cut keeps the first document whole and drops everything
    // after it, closing tags included.
    const std::wstring truncated = whole.substr(0, whole.find(L"</Doc>") + 6);
    XmlParseResult parse;
    // These assertions show the truncated text still yields a Body, so its refusal must come from
    // the parse error rather than from a missing list.
    ASSERT_FALSE(XmlNodeHandle::ParseText(truncated, &parse).ChildByPath(L"Body").IsEmpty());
    ASSERT_EQ(parse.error, XmlErrorEndTagMissing);
    const struct {
        const char* what;
        std::wstring reply;
        std::wstring report;
    } cases[] = {
        {"an error text", FramedReply(list, 5, L"database down"), frameError},
        {"an error entry with an empty list",
         FramedReply(L"<" + std::wstring(Kind().listElement) + L"/>", 5,
                     L"<Error><ID>5</ID><Message>down</Message></Error>"),
         frameError},
        {"a truncated download", truncated, frameError},
        {"no XML", L"Service Unavailable", frameError},
        {"an empty reply", L"", frameError},
        {"no Body", L"<R><Technik><Errors/></Technik></R>", noList},
        {"no list", FramedReply(L"<Other/>"), noList},
    };
    const std::vector<std::string> before = Snapshot(db);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.Clear();
        // 77 is seeded so that any append to ids, or any clearing of it, would show.
        std::vector<int32_t> ids = {77};

        EXPECT_EQ(MergeReply(c.reply, &ids), 0);

        EXPECT_EQ(ids, (std::vector<int32_t>{77}));
        EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{c.report});
        EXPECT_EQ(Snapshot(db), before);
    }
}

// An Error element marked i:nil="true" and a reply with no Technik part at all are both merged,
// and neither is reported.
TEST_P(DocumentListMerge, ErrorsMarkedNilAndMissingErrorsAreMerged) {
    const std::wstring list = L"<" + std::wstring(Kind().listElement) + L">" + DocumentXml(Documents({3}).at(0)) +
                              L"</" + Kind().listElement + L">";
    const std::wstring replies[] = {
        FramedReply(list, 5, L"i:nil=\"true\""),
        L"<R><Body>" + list + L"</Body></R>",
    };
    for (const std::wstring& reply : replies) {
        // Only Article is cleared, so each reply must store article 3 again with one link.
        db.Execute("DELETE FROM Article;");
        EXPECT_EQ(MergeReply(reply), 1);
        EXPECT_EQ(Links(3), 1);
    }
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_P(DocumentListMerge, FailureMidMergeLeavesTheDatabaseAsItWas) {
    ASSERT_EQ(Merge(Documents({1, 2})), 1);
    const std::vector<std::string> before = Snapshot(db);
    // The fourth document's Content row fails, after the statistics page,
    // a changed member and a new document have been written.
    db.Execute("CREATE TRIGGER Inject BEFORE INSERT ON Content WHEN NEW.Base_Id = 4 "
               "BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    // The whole merge must be undone. ids keeps only 77, the snapshot matches, the transaction
    // depth is 0, g_MainDbLock is free, and the report is the kind's failureReport or none.
    std::vector<ReplyDocument> documents = Documents({1, 3, 4});
    documents[0].timeStamp = L"2";
    std::vector<int32_t> ids = {77};

    EXPECT_EQ(Merge(documents, &ids, 9), 0);

    EXPECT_EQ(ids, (std::vector<int32_t>{77}));
    db.Execute("DROP TRIGGER Inject;");
    EXPECT_EQ(Snapshot(db), before);
    EXPECT_EQ(reports.Reports(), Kind().failureReport != nullptr
                                     ? std::vector<std::wstring>{Kind().failureReport}
                                     : std::vector<std::wstring>{});
    EXPECT_EQ(manager.MainTransDepth(), 0);
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
    // Nothing of the failed merge is left open: the same reply goes in now.
    EXPECT_EQ(Merge(documents, &ids, 9), 1);
    // The retry reports 2 first, because it left the list. Then come 1 (changed TimeStamp) and 3
    // and 4 (new), in reply order.
    EXPECT_EQ(ids, (std::vector<int32_t>{77, 2, 1, 3, 4}));
    EXPECT_EQ(db.QueryInt(Kind().statPageQuery), 9);
}

// A document that leaves the list and comes back, round after round, while
// another list holds it all along: its links follow its rows.
TEST_P(DocumentListMerge, LeavingAndComingBackKeepsLinksEqualToRows) {
    // Document 1 is in the other list throughout, so it never drops below one link.
    MergeIntoOtherList(Documents({1}));
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Rounds 1, 4, 7 and 10 leave document 1 out, so its links run 2, 1, 2, 2, 1, and so on.
        const bool listed = round % 3 != 1;
        ASSERT_EQ(Merge(listed ? Documents({1, 2}) : Documents({2})), 1);
        EXPECT_EQ(Links(1), listed ? 2 : 1);
        EXPECT_EQ(MemberIds(), (listed ? std::vector<int>{1, 2} : std::vector<int>{2}));
        EXPECT_TRUE(LinkMismatches(db).empty()) << testing::PrintToString(LinkMismatches(db));
    }
}

TEST_P(DocumentListMerge, RepeatedIdsAndMissingIdsAreMergedOnce) {
    // Id 0 is skipped and the second 5 is ignored. The title stays the first copy's, document 5
    // has one link, and no Article row has Base_Id 0.
    std::vector<ReplyDocument> documents = Documents({5, 0, 5, 6});
    documents[2].title = L"Второй раз";
    std::vector<int32_t> ids;

    EXPECT_EQ(Merge(documents, &ids), 1);

    EXPECT_EQ(ids, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(MemberIds(), (std::vector<int>{5, 6}));
    EXPECT_EQ(Links(5), 1);
    EXPECT_EQ(ContentText(5, "Title"), Utf8(L"Заголовок"));
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM Article WHERE Base_Id=0;"), 0);
    EXPECT_TRUE(LinkMismatches(db).empty());
}

TEST_P(DocumentListMerge, ApostrophesTravelAsQuoteEntity) {
    std::vector<ReplyDocument> documents = Documents({5});
    // The apostrophes in the title are stored as the &quote; entity; the TimeStamp carries one
    // too.
    documents[0].title = L"Д'Артаньян и 'мушкетёры'";
    documents[0].timeStamp = L"04.03.2010 11:00 o'clock";

    ASSERT_EQ(Merge(documents), 1);

    EXPECT_EQ(ContentText(5, "Title"), Utf8(L"Д&quote;Артаньян и &quote;мушкетёры&quote;"));
    EXPECT_EQ(AnsiToWide(ContentText(5, "Title"), CP_UTF8), documents[0].title);
    // The TimeStamp is compared as the text it was stored as.
    std::vector<int32_t> ids;
    // No id is due on the second merge, so the apostrophe in the TimeStamp does not make it differ
    // from the stored value.
    EXPECT_EQ(Merge(documents, &ids), 1);
    EXPECT_TRUE(ids.empty());
}

TEST_P(DocumentListMerge, DueIdsComeLeftMembersFirstThenInReplyOrder) {
    ASSERT_EQ(Merge(Documents({1, 2, 3, 6})), 1);
    MarkTextsFetched();
    db.Execute("UPDATE Article SET NeedUpdate=1 WHERE Base_Id=1;");
    std::vector<ReplyDocument> documents = Documents({5, 3, 6, 4});
    documents[1].timeStamp = L"2";
    // 77 shows that the due ids are appended after what the vector already holds.
    std::vector<int32_t> ids = {77};

    EXPECT_EQ(Merge(documents, &ids), 1);

    // 1 and 2 left (only 1 still needs its text), 3 changed, 6 unchanged.
    EXPECT_EQ(ids, (std::vector<int32_t>{77, 1, 5, 3, 4}));
}

TEST_P(DocumentListMerge, ArticleStoredFromItsFullTextAloneGetsTheListsThumbnail) {
    // A linked article comes in whole before any list names it: no thumbnail.
    ASSERT_EQ(
        manager.AddFullArticleToDB(
            ReplyOf(
                L"GetDocsByDocIdList",
                FramedReply(L"<Document><Doc><ID>1</ID><Title>t</Title><TimeStamp>1</TimeStamp></Doc></Document>", -1)),
            nullptr),
        1);
    // ifnull tells a NULL thumbnail apart from an empty one.
    ASSERT_EQ(ContentText(1, "ifnull(URL_Thumb, 'NULL')"), "NULL");
    ReplyDocument same;
    same.id = 1;
    same.thumbUrl = L"http://img.example.invalid/t1.jpg";
    ASSERT_EQ(Merge({same}), 1);
    EXPECT_EQ(ContentText(1, "URL_Thumb"), "http://img.example.invalid/t1.jpg");
    // A thumbnail the article has is kept by an unchanged member.
    same.thumbUrl = L"http://img.example.invalid/other.jpg";
    ASSERT_EQ(Merge({same}), 1);
    EXPECT_EQ(ContentText(1, "URL_Thumb"), "http://img.example.invalid/t1.jpg");
}

// Runs every DocumentListMerge test once for each of the four kinds, named by KindName.
INSTANTIATE_TEST_SUITE_P(Lists, DocumentListMerge, ::testing::ValuesIn(kListKinds), KindName);

// The rubric, theme and issue lists keep each document's position.
class OrderedListMerge : public DocumentListMerge {
protected:
    // Each row reads "id:position" for this list only, ordered by id.
    std::vector<std::string> Positions() {
        return Column(db, FormatSql("SELECT Base_Id||':'||nOrder FROM %s%s ORDER BY Base_Id;",
                                    Kind().membershipTable, ListFilter().c_str()));
    }
};

TEST_P(OrderedListMerge, PositionsFollowTheReplyInThisListOnly) {
    ASSERT_EQ(Merge(Documents({11})), 1);
    // 10 is held by another list of the same kind at position 3.
    db.Execute(FormatSql("INSERT INTO %s (Base_Id, %s, nOrder) VALUES (10, 55, 3);", Kind().membershipTable,
                         Kind().listColumn));
    // Article 10 already exists, held by list 55 with one link.
    db.Execute("INSERT INTO Article (Base_Id, TimeSt, NeedUpdate, Links) VALUES (10, '1', 0, 1);");

    ASSERT_EQ(Merge(Documents({10, 11, 12})), 1);
    EXPECT_EQ(Positions(), (std::vector<std::string>{"10:0", "11:1", "12:2"}));

    // Children 12, 0, 10 and 11 take positions 0 to 3. The id-0 child is skipped but still uses
    // position 1, so 10 gets 2 and 11 gets 3.
    std::vector<ReplyDocument> reordered = Documents({12, 0, 10, 11});
    reordered[3].timeStamp = L"2";
    ASSERT_EQ(Merge(reordered), 1);
    // Positions count every child of the list, skipped ones included.
    EXPECT_EQ(Positions(), (std::vector<std::string>{"10:2", "11:3", "12:0"}));
    // The row held by list 55 keeps its position 3.
    EXPECT_EQ(db.QueryInt(FormatSql("SELECT nOrder FROM %s WHERE Base_Id=10 AND %s=55;", Kind().membershipTable,
                                    Kind().listColumn)),
              3);
    EXPECT_TRUE(LinkMismatches(db).empty());
}

INSTANTIATE_TEST_SUITE_P(Lists, OrderedListMerge, ::testing::ValuesIn(kListKinds + 1, std::end(kListKinds)),
                         KindName);

// After the rubric changes to 30, the single News row for document 1 carries Rubric_Id 30.
TEST_F(ImportTest, NewsRowFollowsTheArticlesRubric) {
    std::vector<ReplyDocument> documents = Documents({1});
    ASSERT_EQ(manager.UpdateNews(ReplyOf(L"GetNewsAllShort", DocumentListReply(documents)), nullptr), 1);
    documents[0].timeStamp = L"2";
    documents[0].rubricId = 30;
    ASSERT_EQ(manager.UpdateNews(ReplyOf(L"GetNewsAllShort", DocumentListReply(documents)), nullptr), 1);
    EXPECT_EQ(Column(db, "SELECT Base_Id||':'||Rubric_Id FROM News;"), (std::vector<std::string>{"1:30"}));
}

// Leaving news members are reported by PubDate, newest first: 2 (March), 3 (February), 1
// (January).
TEST_F(ImportTest, NewsLeftMembersComeNewestFirst) {
    std::vector<ReplyDocument> documents = Documents({1, 2, 3});
    documents[0].pubDate = L"2010-01-01";
    documents[1].pubDate = L"2010-03-01";
    documents[2].pubDate = L"2010-02-01";
    ASSERT_EQ(manager.UpdateNews(ReplyOf(L"GetNewsAllShort", DocumentListReply(documents)), nullptr), 1);
    std::vector<int32_t> ids;
    ASSERT_EQ(manager.UpdateNews(ReplyOf(L"GetNewsAllShort", DocumentListReply({})), &ids), 1);
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 3, 1}));
}

// A theme without its ThemeList row could never be swept by the theme-list
// merge, and its members' links would never be taken: such a reply is not
// merged unless it names the theme so that the row can be made.
TEST_F(ImportTest, ThemeReplyCreatesTheMissingThemeOrIsNotMerged) {
    const std::wstring list = L"<Documents>" + DocumentXml(Documents({1}).at(0)) + L"</Documents>";
    // The expected row "7|Д&quote;Артаньян|3|0|0|8|-1" reads: id 7, the escaped name, rubric 3,
    // Timestamp 0, toDelete 0, statistics page 8 and position -1.
    const struct {
        const char* what;
        std::wstring reply;
        int32_t result;
        // The counter takes LastChangeID even when the reply is not merged (43), and becomes -1
        // when the reply has none.
        int32_t counter;
        std::vector<std::string> themeRow;  // empty: no row
    } cases[] = {
        {"theme and counter",
         FramedReply(list + L"<Theme><Name>Д'Артаньян</Name><RubricID>3</RubricID></Theme>", 8, L"",
                     L"<LastChangeID>42</LastChangeID>"),
         1, 42, {Utf8(L"7|Д&quote;Артаньян|3|0|0|8|-1")}},
        {"no theme", FramedReply(list, 8, L"", L"<LastChangeID>43</LastChangeID>"), 0, 43, {}},
        {"theme without rubric", FramedReply(list + L"<Theme><Name>x</Name></Theme>", 8), 0, -1, {}},
        {"theme without name", FramedReply(list + L"<Theme><RubricID>3</RubricID></Theme>", 8), 0, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db.Execute("DELETE FROM ThemeList; DELETE FROM Theme; DELETE FROM Article; DELETE FROM Content;");
        const std::vector<std::string> before = Snapshot(db);
        int32_t counter = 0;

        EXPECT_EQ(manager.UpdateTheme(ReplyOf(L"GetDocsForTheme", c.reply), 7, counter, nullptr), c.result);

        EXPECT_EQ(counter, c.counter);
        EXPECT_EQ(Column(db, "SELECT ID||'|'||Theme_Name||'|'||Rubric_ID||'|'||Timestamp||'|'||toDelete||'|'||"
                             "StatPage||'|'||nOrder FROM ThemeList;"),
                  c.themeRow);
        // Only a reply that is not merged must leave the database as it was.
        if (c.result == 0) {
            EXPECT_EQ(Snapshot(db), before);
        }
        EXPECT_TRUE(LinkMismatches(db).empty());
    }
    // Every case, merged or not, must leave g_MainDbLock released.
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
}

// Unlike a reply that lacks its theme, a reply carrying an error text leaves the counter at 5.
TEST_F(ImportTest, ThemeCounterIsLeftAloneByARefusedReply) {
    int32_t counter = 5;
    EXPECT_EQ(
        manager.UpdateTheme(ReplyOf(L"GetDocsForTheme", FramedReply(L"<Documents/>", 5, L"down")), 7, counter, nullptr),
        0);
    EXPECT_EQ(counter, 5);
}

// Element names are matched without regard to case, and the first Rubric ID is taken (9, not 10).
// An apostrophe becomes &quote;, missing numbers read 0, and missing texts read empty.
TEST(ParseDocumentNode, ReadsEveryFieldAndLeavesMissingOnesEmpty) {
    const struct {
        const wchar_t* element;
        std::string fields;  // id|publishing|issue|title|subtitle|description|date|thumb|rubric|stamp
    } cases[] = {
        {L"<Doc><ID>5</ID><PublishingID>2</PublishingID><IssueID>3</IssueID><Title>Т'</Title>"
         L"<SubTitle>s</SubTitle><Description>d</Description><PubDate>p</PubDate><TimeStamp>t</TimeStamp>"
         L"<Photo><PicThumbnail>u</PicThumbnail></Photo><Rubrics><Rubric><ID>9</ID></Rubric>"
         L"<Rubric><ID>10</ID></Rubric></Rubrics></Doc>",
         Utf8(L"5|2|3|Т&quote;|s|d|p|u|9|t")},
        {L"<doc><id>6</id><title>x</title><photo/><rubrics><rubric/></rubrics></doc>", "6|0|0|x|||||0|"},
        {L"<Doc><ID/><Title/></Doc>", "0|0|0||||||0|"},
    };
    for (const auto& c : cases) {
        std::vector<DocumentRecord> documents;
        EXPECT_EQ(DbManager::ParseDocumentNode(XmlNodeHandle::ParseText(c.element), documents), 1);
        ASSERT_EQ(documents.size(), 1u);
        const DocumentRecord& d = documents[0];
        EXPECT_EQ(std::to_string(d.id) + "|" + std::to_string(d.publishingId) + "|" + std::to_string(d.issueId) +
                      "|" + d.title + "|" + d.subtitle + "|" + d.description + "|" + d.pubDate + "|" + d.thumbUrl +
                      "|" + std::to_string(d.rubricId) + "|" + d.timeStamp,
                  c.fields);
        // A parsed record starts at position 0, as an unchanged member.
        EXPECT_EQ(d.order, 0);
        EXPECT_EQ(d.mergeState, kUnchangedMember);
    }
    std::vector<DocumentRecord> documents;
    // An empty handle returns 0 and adds nothing.
    EXPECT_EQ(DbManager::ParseDocumentNode(XmlNodeHandle(), documents), 0);
    EXPECT_TRUE(documents.empty());
}

}  // namespace
