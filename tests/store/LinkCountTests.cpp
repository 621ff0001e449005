// Article.Links against the membership rows over a long run of merges of
// every list and catalogue, full-article imports and shut-down purges: the
// count that decides what the readers show and what the purge deletes must
// never drift, and storage must not grow without bound.
//
// The rule the run checks: Links is the number of membership rows, plus the
// one link the full-article import gives an article that it stores outside
// every list. At shut-down every article goes, with its text file, that no
// list holds and that no held article names as related; the article the
// reader has open is never deleted.
#include "ImportTestSupport.h"

#include "core/Globals.h"
#include "core/SqlFormat.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

enum class ListType { kNews, kRubric, kTheme, kIssue };

struct ListKey {
    ListType type;
    int id;
    bool operator<(const ListKey& other) const {
        return type != other.type ? type < other.type : id < other.id;
    }
};

const ListKey kLists[] = {{ListType::kNews, 0},  {ListType::kRubric, 1}, {ListType::kRubric, 2},
                          {ListType::kTheme, 7}, {ListType::kTheme, 8},  {ListType::kIssue, 9}};

// Articles 1 .. kPool come in lists; the full-article import also meets
// kPool + 1 .. kAll, related articles that no list names.
constexpr int kPool = 25;
constexpr int kAll = 35;

struct ArticleState {
    int links;
    int rows;
};

class LinkCount : public ImportTest {
protected:
    LinkCount() {
        GetDbManager()->OpenMainDatabase(folder.MainDatabase());
        g_CurrentArticle.Set(ArticleRecord());
    }
    ~LinkCount() override {
        g_CurrentArticle.Set(ArticleRecord());
        ReleaseDbManager();
    }

    static DbManager& Store() { return *GetDbManager(); }

    int Pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); }

    // Merges a random selection of the article pool into the list and
    // remembers what the list now holds.
    void MergeDocuments(const ListKey& list) {
        std::vector<int> ids(kPool);
        for (int i = 0; i < kPool; ++i) ids[i] = i + 1;
        std::shuffle(ids.begin(), ids.end(), random);
        ids.resize(std::uniform_int_distribution<size_t>(0, 10)(random));
        std::set<int> held(ids.begin(), ids.end());
        // Now and then a repeated id and one without an id.
        if (!ids.empty() && random() % 4 == 0) ids.push_back(ids.front());
        if (random() % 5 == 0) ids.insert(ids.begin(), 0);
        // A list none of whose documents has an id is refused: the list
        // stays as it was.
        const bool refused = held.empty() && !ids.empty();
        std::vector<ReplyDocument> documents = Documents(ids);
        for (ReplyDocument& document : documents) document.timeStamp = std::to_wstring(random() % 3);

        std::wstring reply =
            DocumentListReply(documents, list.type == ListType::kTheme ? L"Documents" : L"Document");
        int32_t counter = 0;
        int32_t result = 0;
        switch (list.type) {
        case ListType::kNews: result = Store().UpdateNews(ReplyOf(L"GetNewsAllShort", reply), nullptr); break;
        case ListType::kRubric: result = Store().UpdateRubric(ReplyOf(L"GetDocsByRubric", reply), list.id, nullptr); break;
        case ListType::kTheme:
            // The theme's row is made from the reply when the catalogue lacks it.
            reply.insert(reply.find(L"</Body>"), L"<Theme><Name>t</Name><RubricID>1</RubricID></Theme>");
            result = Store().UpdateTheme(ReplyOf(L"GetDocsForTheme", reply), list.id, counter, nullptr);
            if (!refused) inCatalogue.insert(list);
            break;
        case ListType::kIssue: result = Store().UpdateIssue(ReplyOf(L"GetDocsByIssue", reply), list.id, nullptr); break;
        }
        ASSERT_EQ(result, refused ? 0 : 1);
        if (!refused) expected[list] = held;
    }

    // Merges a catalogue that lists a random part of its lists; the lists it
    // drops lose their members.
    void MergeCatalogue(ListType type) {
        std::vector<int> listed;
        for (const ListKey& list : kLists) {
            if (list.type == type && random() % 3 != 0) listed.push_back(list.id);
        }
        std::wstring items;
        for (const int id : listed) {
            const std::wstring number = std::to_wstring(id);
            items += L"<I><ID>" + number + L"</ID><Name>n</Name><RubricID>1</RubricID><TimeStamp>1</TimeStamp></I>";
        }
        switch (type) {
        case ListType::kRubric:
            ASSERT_EQ(Store().UpdateRubricList(ReplyOf(L"GetRubrics", FramedReply(L"<Rubric>" + items + L"</Rubric>"))),
                      1);
            break;
        case ListType::kTheme:
            ASSERT_EQ(
                Store().UpdateThemeList(ReplyOf(L"GetActiveTemes", FramedReply(L"<Themes>" + items + L"</Themes>"))),
                1);
            break;
        default:
            ASSERT_EQ(
                Store().UpdateIssueList(ReplyOf(L"GetCurrentIssues", FramedReply(L"<Issue>" + items + L"</Issue>"))),
                1);
            break;
        }
        for (const ListKey& list : kLists) {
            // A list that the catalogue never held keeps its rows.
            if (list.type == type && inCatalogue.count(list) > 0 &&
                std::find(listed.begin(), listed.end(), list.id) == listed.end()) {
                expected[list].clear();
            }
        }
        for (const ListKey& list : kLists) {
            if (list.type == type) inCatalogue.erase(list);
        }
        for (const int id : listed) inCatalogue.insert({type, id});
    }

    // Full texts of one to three articles, each naming up to three related
    // ones; an article stored outside every list gets a link of its own.
    void ImportFullArticles() {
        const std::map<int, ArticleState> before = Articles();
        std::wstring documents;
        std::set<int> imported;
        for (int n = Pick(1, 3); n > 0; --n) {
            const int id = Pick(1, kAll);
            if (!imported.insert(id).second) continue;
            std::wstring related;
            for (int r = Pick(0, 3); r > 0; --r) {
                related += L"<D><ID>" + std::to_wstring(Pick(1, kAll)) + L"</ID><Order>" + std::to_wstring(r) +
                           L"</Order></D>";
            }
            documents += L"<Doc><ID>" + std::to_wstring(id) + L"</ID><TimeStamp>" + std::to_wstring(random() % 3) +
                         L"</TimeStamp><Title>t</Title><FullText>text " + std::to_wstring(id) +
                         L"</FullText><Pager><Documents>" + related + L"</Documents></Pager></Doc>";
            const auto found = before.find(id);
            if (found == before.end() || found->second.links == 0) ownLink.insert(id);
        }
        ASSERT_EQ(
            Store().AddFullArticleToDB(
                ReplyOf(L"GetDocsByDocIdList", FramedReply(L"<Document>" + documents + L"</Document>", -1)), nullptr),
            1);
        for (const int id : imported) EXPECT_TRUE(folder.scratch.Exists(L"data\\d" + std::to_wstring(id))) << id;
    }

    // The shut-down purge, then the next start.
    void ShutDownAndStart() {
        const std::set<int> kept = KeptByTheRule();
        ReleaseDbManager();
        GetDbManager()->OpenMainDatabase(folder.MainDatabase());
        std::set<int> left;
        for (const auto& article : Articles()) left.insert(article.first);
        ASSERT_EQ(left, kept);
        for (auto it = ownLink.begin(); it != ownLink.end();) {
            it = kept.count(*it) > 0 ? std::next(it) : ownLink.erase(it);
        }
    }

    // The reader opens an article (or closes the one open).
    void ShowArticle() {
        ArticleRecord article;
        const std::map<int, ArticleState> articles = Articles();
        if (!articles.empty() && random() % 4 != 0) {
            auto it = articles.begin();
            std::advance(it, Pick(0, static_cast<int>(articles.size()) - 1));
            article.id = it->first;
        }
        shown = article.id;
        g_CurrentArticle.Set(std::move(article));
    }

    // Every article with its Links and membership rows.
    std::map<int, ArticleState> Articles() {
        std::map<int, ArticleState> articles;
        for (SqliteQuery row = db.Query(
                 "SELECT Base_Id, ifnull(Links, -99),"
                 " (SELECT count(*) FROM News m WHERE m.Base_Id = a.Base_Id)"
                 " + (SELECT count(*) FROM Rubrics m WHERE m.Base_Id = a.Base_Id)"
                 " + (SELECT count(*) FROM Theme m WHERE m.Base_Id = a.Base_Id)"
                 " + (SELECT count(*) FROM Issues m WHERE m.Base_Id = a.Base_Id) FROM Article a;");
             !row.Eof(); row.NextRow()) {
            articles[row.IntField(0)] = {row.IntField(1), row.IntField(2)};
        }
        return articles;
    }

    // What the purge must keep: the articles held by a list (a membership
    // row and Links above 0), those that a held article names as related,
    // and the one open.
    std::set<int> KeptByTheRule() {
        const std::map<int, ArticleState> articles = Articles();
        std::set<int> held;
        for (const auto& article : articles) {
            if (article.second.links >= 1 && article.second.rows > 0) held.insert(article.first);
        }
        std::set<int> kept = held;
        for (SqliteQuery row = db.Query("SELECT Article_ID, Pager FROM Pagers;"); !row.Eof(); row.NextRow()) {
            const int pager = row.IntField(1);
            const auto found = articles.find(pager);
            if (held.count(row.IntField(0)) > 0 && found != articles.end() && found->second.links >= 1) {
                kept.insert(pager);
            }
        }
        if (articles.count(shown) > 0) kept.insert(shown);
        return kept;
    }

    std::set<int> Held(const ListKey& list) {
        std::string sql;
        switch (list.type) {
        case ListType::kNews: sql = "SELECT Base_Id FROM News;"; break;
        case ListType::kRubric: sql = FormatSql("SELECT Base_Id FROM Rubrics WHERE Rubric_ID=%d;", list.id); break;
        case ListType::kTheme: sql = FormatSql("SELECT Base_Id FROM Theme WHERE Theme_ID=%d;", list.id); break;
        case ListType::kIssue: sql = FormatSql("SELECT Base_Id FROM Issues WHERE Issue_ID=%d;", list.id); break;
        }
        const std::vector<int> rows = IntColumn(db, sql);
        std::set<int> held(rows.begin(), rows.end());
        EXPECT_EQ(held.size(), rows.size()) << "an article with two rows in one list";
        return held;
    }

    void CheckTheRule() {
        const std::map<int, ArticleState> articles = Articles();
        for (const auto& article : articles) {
            const int ownLinks = ownLink.count(article.first) > 0 ? 1 : 0;
            ASSERT_EQ(article.second.links, article.second.rows + ownLinks) << "article " << article.first;
        }
        EXPECT_EQ(db.QueryInt("SELECT count(*) FROM (SELECT Base_Id FROM News UNION ALL SELECT Base_Id FROM Rubrics"
                              " UNION ALL SELECT Base_Id FROM Theme UNION ALL SELECT Base_Id FROM Issues)"
                              " WHERE Base_Id NOT IN (SELECT Base_Id FROM Article);"),
                  0);
        for (const ListKey& list : kLists) {
            ASSERT_EQ(Held(list), expected[list]) << "list " << static_cast<int>(list.type) << "/" << list.id;
        }
        // No text file outlives its article.
        for (int id = 0; id <= kAll; ++id) {
            if (folder.scratch.Exists(L"data\\d" + std::to_wstring(id))) {
                ASSERT_EQ(articles.count(id), 1u) << "text file of a deleted article " << id;
            }
        }
        // The open article is never deleted under the reader's eyes.
        if (shown != 0) {
            ASSERT_EQ(articles.count(shown), 1u) << "open article " << shown;
        }
    }

    std::mt19937 random{2010};
    std::map<ListKey, std::set<int>> expected;
    std::set<ListKey> inCatalogue;
    std::set<int> ownLink;
    int shown = 0;
};

TEST_F(LinkCount, LinksMembershipsAndThePurgeRuleHoldAcrossARandomRun) {
    int purges = 0;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const unsigned action = random() % 14;
        if (action == 0) {
            MergeCatalogue(ListType::kRubric);
        } else if (action == 1) {
            MergeCatalogue(ListType::kTheme);
        } else if (action == 2) {
            MergeCatalogue(ListType::kIssue);
        } else if (action <= 4) {
            ImportFullArticles();
        } else if (action == 5) {
            ShutDownAndStart();
            ++purges;
        } else if (action == 6) {
            ShowArticle();
        } else {
            MergeDocuments(kLists[random() % std::size(kLists)]);
        }
        if (HasFatalFailure()) return;
        CheckTheRule();
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(purges, 10);
    // Every article that a list holds is shown; the others wait for the purge.
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM Article WHERE Links < 0;"), 0);
}

}  // namespace
