// What the importers refuse to take from a reply: records whose ids are no
// ids, replies of another request, and lists past their bound.
#include "ImportTestSupport.h"

#include "core/ReplyReading.h"
#include "core/TextUtils.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::wstring Item(const wchar_t* name, const std::wstring& content) {
    return std::wstring(L"<") + name + L">" + content + L"</" + name + L">";
}

std::string Utf8(const std::wstring& text) { return WideToAnsi(text, CP_UTF8); }

// The id texts of one reply: 7 and 8 are ids, the others are not.
const std::vector<std::wstring> kIdTexts = {
    L"7",  L"-5", L"0", L"", L"abc", L"..\\..\\x", L"con", L"2147483648", L"99999999999", L"12abc", L"8",
};
const int kBadIds = 9;

std::wstring DocumentWithId(const std::wstring& id) {
    return Item(L"Doc", Item(L"ID", id) + Item(L"Title", L"Заголовок") + Item(L"TimeStamp", L"1") +
                            Item(L"PubDate", L"2010-03-04T11:00:00") +
                            Item(L"Rubrics", Item(L"Rubric", Item(L"ID", L"3"))));
}

// The id texts that are no ids.
std::vector<std::wstring> BadIdTexts() {
    std::vector<std::wstring> bad;
    for (const std::wstring& id : kIdTexts) {
        if (id != L"7" && id != L"8") bad.push_back(id);
    }
    return bad;
}

// The list element's items, one per id text, made by item.
std::wstring Items(const std::vector<std::wstring>& ids,
                   const std::function<std::wstring(const std::wstring&)>& item) {
    std::wstring items;
    for (const std::wstring& id : ids) items += item(id);
    return items;
}

// A catalogue's body: the list element with one item per id text, each
// with its id element and the rest.
std::function<std::wstring()> Catalogue(const std::vector<std::wstring>& ids, const wchar_t* list, const wchar_t* item,
                                        const wchar_t* idName, const std::wstring& rest) {
    return [=] {
        return Item(list, Items(ids, [=](const std::wstring& id) { return Item(item, Item(idName, id) + rest); }));
    };
}

// One importer: its reply of the id texts, the call, and what it stored.
struct Importer {
    const wchar_t* name;
    const wchar_t* request;  // the service request it takes replies of
    std::function<std::wstring()> replyBody;
    std::function<int32_t(DbManager&, const std::wstring&)> merge;
    const char* storedIds;
    const wchar_t* listElement;  // the element of Body that holds its list
};

// The importers, their replies made of the id texts.
std::vector<Importer> Importers(const std::vector<std::wstring>& ids = kIdTexts) {
    const auto documents = [ids] { return Item(L"Document", Items(ids, DocumentWithId)); };
    return {
        {L"UpdateNews", L"GetNewsAllShort", documents,
         [](DbManager& m, const std::wstring& r) { return m.UpdateNews(ReplyOf(L"GetNewsAllShort", r), nullptr); },
         "SELECT Base_Id FROM News", L"Document"},
        {L"UpdateRubric", L"GetDocsByRubric", documents,
         [](DbManager& m, const std::wstring& r) { return m.UpdateRubric(ReplyOf(L"GetDocsByRubric", r), 3, nullptr); },
         "SELECT Base_Id FROM Rubrics", L"Document"},
        {L"UpdateIssue", L"GetDocsByIssue", documents,
         [](DbManager& m, const std::wstring& r) { return m.UpdateIssue(ReplyOf(L"GetDocsByIssue", r), 4, nullptr); },
         "SELECT Base_Id FROM Issues", L"Document"},
        {L"UpdateTheme", L"GetDocsForTheme",
         [ids] {
             return Item(L"Theme", Item(L"Name", L"Т") + Item(L"RubricID", L"3")) +
                    Item(L"Documents", Items(ids, DocumentWithId));
         },
         [](DbManager& m, const std::wstring& r) {
             int32_t counter = 0;
             return m.UpdateTheme(ReplyOf(L"GetDocsForTheme", r), 5, counter, nullptr);
         },
         "SELECT Base_Id FROM Theme", L"Documents"},
        {L"AddFullArticleToDB", L"GetDocsByDocIdList", documents,
         [](DbManager& m, const std::wstring& r) {
             return m.AddFullArticleToDB(ReplyOf(L"GetDocsByDocIdList", r), nullptr);
         },
         "SELECT Base_Id FROM Article", L"Document"},
        {L"UpdateRubricList", L"GetRubrics", Catalogue(ids, L"Rubric", L"Rubric", L"ID", Item(L"Name", L"Р")),
         [](DbManager& m, const std::wstring& r) { return m.UpdateRubricList(ReplyOf(L"GetRubrics", r)); },
         "SELECT ID FROM RubricList", L"Rubric"},
        {L"UpdateThemeList", L"GetActiveTemes", Catalogue(ids, L"Themes", L"Theme", L"ID", Item(L"Name", L"Т")),
         [](DbManager& m, const std::wstring& r) { return m.UpdateThemeList(ReplyOf(L"GetActiveTemes", r)); },
         "SELECT ID FROM ThemeList", L"Themes"},
        {L"UpdateIssueList", L"GetCurrentIssues", Catalogue(ids, L"Issue", L"Issue", L"ID", Item(L"Number", L"1")),
         [](DbManager& m, const std::wstring& r) { return m.UpdateIssueList(ReplyOf(L"GetCurrentIssues", r)); },
         "SELECT ID FROM IssuesList", L"Issue"},
        {L"UpdateGalleryList", L"GetEventGallery", Catalogue(ids, L"Galleries", L"Gallery", L"GalID", Item(L"Hint", L"Г")),
         [](DbManager& m, const std::wstring& r) { return m.UpdateGalleryList(ReplyOf(L"GetEventGallery", r)); },
         "SELECT GallId FROM GalleryList", L"Galleries"},
    };
}

class ReplyCheck : public ImportTest {};

TEST_F(ReplyCheck, RecordsWhoseIdsAreNoIdsAreLeftOutWithOneReportPerReply) {
    for (const Importer& importer : Importers()) {
        SCOPED_TRACE(Utf8(importer.name));
        reports.Clear();
        EXPECT_EQ(importer.merge(manager, FramedReply(importer.replyBody())), 1);
        EXPECT_EQ(IntColumn(db, std::string(importer.storedIds) + " ORDER BY 1;"), (std::vector<int>{7, 8}));
        EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{std::wstring(L"Ошибка в xml в ф-ии ") +
                                                               importer.name + L": записей с неверным ID: " +
                                                               std::to_wstring(kBadIds)});
    }
    // Nothing stored under another id: no row names 0, a negative id or the
    // largest int32 that a number past it used to become.
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM Article WHERE Base_Id NOT IN (7, 8);"), 0);
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM Content WHERE Base_Id NOT IN (7, 8);"), 0);
}

// A list none of whose records has an id is no list of the service's: it is
// refused and reported, and the list stored before stays, instead of being
// emptied.
TEST_F(ReplyCheck, AListWhoseEveryIdIsNoIdIsRefused) {
    const std::vector<Importer> good = Importers();
    const std::vector<Importer> bad = Importers(BadIdTexts());
    for (size_t i = 0; i < good.size(); ++i) {
        // An article is no list: its reply of no ids merges nothing.
        if (std::wstring(good[i].name) == L"AddFullArticleToDB") continue;
        SCOPED_TRACE(Utf8(good[i].name));
        ASSERT_EQ(good[i].merge(manager, FramedReply(good[i].replyBody())), 1);
        const std::vector<std::string> before = Snapshot(db);
        reports.Clear();
        EXPECT_EQ(bad[i].merge(manager, FramedReply(bad[i].replyBody())), 0);
        EXPECT_EQ(Snapshot(db), before);
        EXPECT_EQ(IntColumn(db, std::string(good[i].storedIds) + " ORDER BY 1;"), (std::vector<int>{7, 8}));
        EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{std::wstring(L"Ошибка в xml в ф-ии ") +
                                                               good[i].name + L": записей с неверным ID: " +
                                                               std::to_wstring(kBadIds)});
    }
}

TEST_F(ReplyCheck, RelatedArticlesWithoutIdsAreLeftOut) {
    const std::wstring pagers = Item(L"Pager", Item(L"Documents", Item(L"D", Item(L"ID", L"-3")) +
                                                                     Item(L"D", Item(L"ID", L"9")) +
                                                                     Item(L"D", Item(L"ID", L"4294967305"))));
    std::vector<int32_t> linked;
    EXPECT_EQ(
        manager.AddFullArticleToDB(
            ReplyOf(L"GetDocsByDocIdList", FramedReply(Item(L"Document", Item(L"Doc", Item(L"ID", L"7") + pagers)))),
            &linked),
        1);
    EXPECT_EQ(linked, std::vector<int32_t>{9});
    EXPECT_EQ(IntColumn(db, "SELECT Pager FROM Pagers WHERE Article_ID=7;"), std::vector<int>{9});
    EXPECT_EQ(reports.Reports().size(), 1u);
}

// A theme of a full article links to the theme's list: one whose id is no
// id is left out as the related articles are, and counted in the one report.
TEST_F(ReplyCheck, ThemesOfAFullArticleWithoutIdsAreLeftOut) {
    const std::wstring themes = Item(
        L"Themes", Items(kIdTexts, [](const std::wstring& id) { return Item(L"T", Item(L"ID", id) + Item(L"Name", L"Т")); }));
    EXPECT_EQ(
        manager.AddFullArticleToDB(
            ReplyOf(L"GetDocsByDocIdList", FramedReply(Item(L"Document", Item(L"Doc", Item(L"ID", L"7") + themes)))),
            nullptr),
        1);
    EXPECT_EQ(IntColumn(db, "SELECT Theme_ID FROM DocThemes WHERE Article_ID=7 ORDER BY ID;"),
              (std::vector<int>{7, 8}));
    EXPECT_EQ(reports.Reports(),
              std::vector<std::wstring>{L"Ошибка в xml в ф-ии AddFullArticleToDB: записей с неверным ID: " +
                                        std::to_wstring(kBadIds)});
}

TEST_F(ReplyCheck, SearchResultsWithoutIdsAreLeftOut) {
    std::vector<ListItem> items;
    std::optional<int32_t> page;
    EXPECT_EQ(manager.ParseSearchResults(ReplyOf(L"SearchDocs", FramedReply(Item(L"Document", Items(kIdTexts, DocumentWithId)))),
                                         items, page),
              1);
    std::vector<int32_t> ids;
    for (const ListItem& item : items) ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(page, std::optional<int32_t>(5));
    EXPECT_EQ(reports.Reports().size(), 1u);
}

// A reply named after another request ("GetNewsAllShortResult" given to the
// rubric list) changes nothing and is reported; one named after its own
// request is merged as before.
TEST_F(ReplyCheck, AReplyOfAnotherRequestChangesNothingAndIsReported) {
    const std::vector<Importer> importers = Importers();
    for (const Importer& importer : importers) {
        SCOPED_TRACE(Utf8(importer.name));
        const Importer& other = &importer == &importers.front() ? importers.back() : importers.front();
        std::wstring reply = FramedReply(importer.replyBody());
        const std::wstring foreign = std::wstring(other.request) + L"Result";
        const std::vector<std::string> before = Snapshot(db);
        reports.Clear();
        EXPECT_EQ(importer.merge(manager, L"<" + foreign + reply.substr(2, reply.size() - 6) + L"</" + foreign + L">"),
                  0);
        EXPECT_EQ(Snapshot(db), before);
        EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{std::wstring(L"Ошибка в xml в ф-ии ") +
                                                               importer.name + L": ответ другого запроса"});
        const std::wstring own = std::wstring(importer.request) + L"Result";
        EXPECT_EQ(importer.merge(manager, L"<" + own + reply.substr(2, reply.size() - 6) + L"</" + own + L">"), 1);
        EXPECT_EQ(IntColumn(db, std::string(importer.storedIds) + " ORDER BY 1;"), (std::vector<int>{7, 8}));
    }
}

// A reply that is not its request's reply to the letter changes nothing and
// is reported once: a top element of another name, two top elements, a list
// element of another name, an empty Body. A byte-order mark before the reply
// only says how it is encoded: the reply is merged.
TEST_F(ReplyCheck, AReplyNotToTheLetterChangesNothingAndIsReportedOnce) {
    for (const Importer& importer : Importers()) {
        SCOPED_TRACE(Utf8(importer.name));
        const std::wstring own = std::wstring(importer.request) + L"Result";
        const std::wstring reply = ReplyOf(importer.request, FramedReply(importer.replyBody()));
        const std::wstring inner = reply.substr(own.size() + 2, reply.size() - 2 * own.size() - 5);
        const std::wstring list = importer.listElement;
        std::wstring renamedList = reply;
        renamedList.replace(renamedList.find(L"<" + list + L">"), list.size() + 2, L"<" + list + L"List>");
        renamedList.replace(renamedList.rfind(L"</" + list + L">"), list.size() + 3, L"</" + list + L"List>");
        const struct {
            const char* name;
            std::wstring reply;
        } refused[] = {
            {"renamed top element", L"<Reply>" + inner + L"</Reply>"},
            {"two top elements", reply + reply},
            {"renamed list element", renamedList},
            {"empty Body", ReplyOf(importer.request, FramedReply(L""))},
        };
        for (const auto& c : refused) {
            SCOPED_TRACE(c.name);
            const std::vector<std::string> before = Snapshot(db);
            reports.Clear();
            EXPECT_EQ(importer.merge(manager, c.reply), 0);
            EXPECT_EQ(Snapshot(db), before);
            EXPECT_EQ(reports.Reports().size(), 1u);
        }
        reports.Clear();
        EXPECT_EQ(importer.merge(manager, L"\xFEFF" + reply), 1);
        EXPECT_EQ(IntColumn(db, std::string(importer.storedIds) + " ORDER BY 1;"), (std::vector<int>{7, 8}));
    }
}

// A list past its bound: the first items are merged, the rest is left out
// with one report.
TEST_F(ReplyCheck, AListPastItsBoundIsCutWithOneReport) {
    std::wstring documents;
    const size_t count = kMaxReplyListItems + 5;
    for (size_t i = 1; i <= count; ++i) documents += DocumentWithId(std::to_wstring(i));
    std::vector<int32_t> ids;
    EXPECT_EQ(manager.UpdateNews(ReplyOf(L"GetNewsAllShort", FramedReply(Item(L"Document", documents))), &ids), 1);
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM News;"), static_cast<int>(kMaxReplyListItems));
    EXPECT_EQ(db.QueryInt("SELECT max(Base_Id) FROM News;"), static_cast<int>(kMaxReplyListItems));
    EXPECT_EQ(ids.size(), kMaxReplyListItems);
    EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{L"Ошибка в xml в ф-ии UpdateNews: записей сверх 10000: 5"});
}

TEST(ReplyIds, WhatCountsAsAnId) {
    const struct {
        const wchar_t* text;
        std::optional<int32_t> id;
    } cases[] = {
        {L"1", 1},         {L"2147483647", 2147483647}, {L" 42\n", 42}, {L"007", 7},    {L"0", std::nullopt},
        {L"-1", std::nullopt}, {L"+1", std::nullopt},  {L"2147483648", std::nullopt}, {L"1e3", std::nullopt},
        {L"", std::nullopt}, {L"con", std::nullopt},  {L"1 2", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseId(c.text), c.id) << Utf8(c.text);
    EXPECT_EQ(ParseId(nullptr), std::nullopt);
}

}  // namespace
