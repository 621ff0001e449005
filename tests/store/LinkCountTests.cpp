// Article.Links against the membership rows over a long run of merges of
// every list and catalogue: the count that decides what the readers show and
// what the purge deletes must never drift.
#include "ImportTestSupport.h"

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

class LinkCount : public ImportTest {
protected:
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
        std::vector<ReplyDocument> documents = Documents(ids);
        for (ReplyDocument& document : documents) document.timeStamp = std::to_wstring(random() % 3);

        const std::wstring reply =
            DocumentListReply(documents, list.type == ListType::kTheme ? L"Documents" : L"Document");
        int32_t counter = 0;
        int32_t result = 0;
        switch (list.type) {
        case ListType::kNews: result = manager.UpdateNews(reply, nullptr); break;
        case ListType::kRubric: result = manager.UpdateRubric(reply, list.id, nullptr); break;
        case ListType::kTheme: result = manager.UpdateTheme(reply, list.id, counter, nullptr); break;
        case ListType::kIssue: result = manager.UpdateIssue(reply, list.id, nullptr); break;
        }
        ASSERT_EQ(result, 1);
        expected[list] = held;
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
            ASSERT_EQ(manager.UpdateRubricList(FramedReply(L"<Rubric>" + items + L"</Rubric>")), 1);
            break;
        case ListType::kTheme:
            ASSERT_EQ(manager.UpdateThemeList(FramedReply(L"<Themes>" + items + L"</Themes>")), 1);
            break;
        default:
            ASSERT_EQ(manager.UpdateIssueList(FramedReply(L"<Issue>" + items + L"</Issue>")), 1);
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

    static constexpr int kPool = 25;
    std::mt19937 random{2010};
    std::map<ListKey, std::set<int>> expected;
    std::set<ListKey> inCatalogue;
};

TEST_F(LinkCount, LinksEqualMembershipRowsAcrossManyMerges) {
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const unsigned action = random() % 10;
        if (action == 0) {
            MergeCatalogue(ListType::kRubric);
        } else if (action == 1) {
            MergeCatalogue(ListType::kTheme);
        } else if (action == 2) {
            MergeCatalogue(ListType::kIssue);
        } else {
            MergeDocuments(kLists[random() % std::size(kLists)]);
        }
        const std::vector<std::string> mismatches = LinkMismatches(db);
        ASSERT_TRUE(mismatches.empty()) << testing::PrintToString(mismatches);
        for (const ListKey& list : kLists) {
            ASSERT_EQ(Held(list), expected[list]) << "list " << static_cast<int>(list.type) << "/" << list.id;
        }
    }
    // Every article that a list holds is shown; the others wait for the purge.
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM Article WHERE Links < 0;"), 0);
}

}  // namespace
