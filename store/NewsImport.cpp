// The news list ("GetNewsAllShort/"): one News row per article, keyed by the
// article, with no position of its own.
#include "store/DbManager.h"

#include "core/SqlFormat.h"
#include "store/DocumentListKind.h"

namespace {

// The list id is ignored, because News has one row per article. INSERT OR REPLACE makes a repeated
// article replace its row instead of adding a second one.
std::string NewsRow(const DocumentRecord& document, int32_t) {
    return FormatSql("INSERT OR REPLACE INTO News (Base_Id, Rubric_ID) VALUES (%i,%i);", document.id,
                     document.rubricId);
}

const DocumentListKind kNewsList = {
    L"UpdateNews",
    L"GetNewsAllShort",
    L"Document",
    L"UpdateNews Exception!",
    true,
    true,
    [](int32_t) {
        // Only articles whose links count is above zero are selected, newest date first, as the
        // columns BASEID, TIMEST and UPD.
        return std::string("SELECT news.base_id AS BASEID,  article.TimeSt AS TIMEST,article.NeedUpdate AS UPD "
                           "FROM news,article WHERE news.base_id = article.base_id and article.links > 0 order by "
                           "article.date desc;");
    },
    [](int32_t statPage, int32_t) { return FormatSql("UPDATE StatPages SET News=%i WHERE id=1;", statPage); },
    nullptr,
    NewsRow,
    [](const DocumentRecord& document, int32_t listId, JoinPath) { return NewsRow(document, listId); },
    [](int32_t, const std::string& idList) {
        // idList is pasted into the IN clause as it stands, so it must already be a
        // comma-separated list of ids, such as "3,7".
        return FormatSql("DELETE FROM News WHERE Base_Id IN (%s);", idList.c_str());
    },
    nullptr,
};

}  // namespace

int32_t DbManager::UpdateNews(const std::wstring& reply, std::vector<int32_t>* ids) {
    return MergeDocumentList(kNewsList, reply, 0, nullptr, ids);
}
