// The readers that turn the main database into the records of the screens'
// lists, and the reader of a search reply. Articles are listed only while
// some list still links them (Links above 0). Each list reader also answers
// the statistics page of what it read, for the caller to keep with the rows;
// none (a missing StatPages row, say) leaves the list's page as it was. The
// screen that shows a list reads its page there. Readers append to the caller's list and never empty
// it.
#include "store/DbManager.h"

#include "core/DateTime.h"
#include "core/Globals.h"
#include "core/ReplyReading.h"
#include "core/SqlFormat.h"
#include "core/SqliteException.h"
#include "core/TextUtils.h"
#include "core/Trace.h"
#include "store/ColumnText.h"
#include "store/ImportReply.h"

#include <exception>
#include <optional>

namespace {

// Turns a stored date into its display form. This overload leaves the zone to FormatServerDate;
// the one taking zoneBias lets a list pass the bias it read once.
std::wstring DisplayDate(const std::string& text) { return FormatServerDate(Utf8Text(text)); }
std::wstring DisplayDate(const std::string& text, LONG zoneBias) {
    return FormatServerDate(Utf8Text(text), zoneBias);
}

// The StatPages value of one list: none when the row is missing, or when the
// value is NULL and NULL does not read as 0.
std::optional<int32_t> StatPagesValue(SqliteDb& db, const char* sql, bool nullReadsAsZero) {
    // ReadNewsList passes false, so a NULL News value leaves the news page as it was. The other
    // list readers pass true and read a NULL as page 0.
    SqliteQuery query = db.Query(sql);
    if (query.Eof()) return std::nullopt;
    if (query.IsNull(0)) return nullReadsAsZero ? std::optional<int32_t>(0) : std::nullopt;
    return query.IntField(0);
}

// The fields that every article list reads under the same aliases; the
// zone is read once for the whole list.
ListItem ArticleItem(const SqliteTable& rows, LONG zoneBias) {
    // The query must name its columns with these aliases: BASEID, DATE, TITLE, SUBTITLE, SHORTDESC
    // and IMGURL. Title and subtitle go through DecodedText, the description and picture address
    // through Utf8Text alone. rubricId is left for the caller to fill.
    ListItem item;
    item.id = rows.IntFieldByName("BASEID");
    item.date = DisplayDate(rows.TextFieldByName("DATE"), zoneBias);
    item.title = DecodedText(rows.TextFieldByName("TITLE"));
    item.subtitle = DecodedText(rows.TextFieldByName("SUBTITLE"));
    item.shortDesc = Utf8Text(rows.TextFieldByName("SHORTDESC"));
    item.thumbUrl = Utf8Text(rows.TextFieldByName("IMGURL"));
    return item;
}

// Appends the articles of a rubric, issue or theme; the rubric is the fixed
// id, or the RUBRIC column when rubricId is none. Answers the statistics
// page of the list: STATPAGE of the first row, -1 without rows.
int32_t AppendListArticles(SqliteTable& rows, std::optional<int32_t> rubricId,
                           std::vector<ListItem>& items, std::vector<int32_t>* dueIds) {
    // Stays -1 when the query returns no row. That also happens when the list's own row is
    // missing, since each reader joins it.
    int32_t page = -1;
    const LONG zoneBias = ZoneBias();
    for (int row = 0; row < rows.RowCount(); ++row) {
        rows.SetRow(row);
        // Every row carries the same STATPAGE, joined from the one list row of the fixed id, so
        // the first row's value stands for all.
        if (row == 0) page = rows.IntFieldByName("STATPAGE");
        ListItem item = ArticleItem(rows, zoneBias);
        item.rubricId = rubricId ? *rubricId : rows.IntFieldByName("RUBRIC");
        // Ids marked with any nonzero NeedUpdate are appended in list order and are not checked
        // against what dueIds already holds.
        if (dueIds != nullptr && rows.IntFieldByName("NeedUpdate") != 0) dueIds->push_back(item.id);
        items.push_back(std::move(item));
    }
    return page;
}

// Shared by ReadGalleryList and ReadGalleryInfo, so both fill a GalleryListRecord from the same
// GalleryList columns.
GalleryListRecord GalleryFromRow(const SqliteTable& rows) {
    GalleryListRecord gallery;
    gallery.galleryId = rows.IntFieldByName("GallId");
    gallery.statPage = rows.IntFieldByName("StatPage");
    gallery.count = rows.IntFieldByName("Count");
    gallery.dateOut = Utf8Text(rows.TextFieldByName("DateOut"));
    gallery.bigPicUrl = Utf8Text(rows.TextFieldByName("URL_BigPic"));
    gallery.thumbUrl = Utf8Text(rows.TextFieldByName("URL_Thumb"));
    gallery.comment = Utf8Text(rows.TextFieldByName("Comment"));
    gallery.name = Utf8Text(rows.TextFieldByName("Name"));
    return gallery;
}

}  // namespace

std::optional<int32_t> DbManager::ReadNewsList(std::vector<ListItem>& items) {
    CLockHolder hold(g_MainDbLock);
    std::optional<int32_t> page;
    // The news list is shown whatever happens: a failure keeps the rows read
    // so far and leaves a trace.
    try {
        // The page is read before the rows, so a failure of the table query still answers the page
        // found.
        page = StatPagesValue(mainDb, "select News from StatPages WHERE id = 1;", false);
        // Newest first by the stored Date text. Only articles that some list still links appear,
        // and each rubric comes from the news row (RID), not from the article.
        SqliteTable rows = mainDb.QueryTable(
            "SELECT news.base_id AS BASEID, news.rubric_id AS RID, article.Date AS DATE, content.Title AS "
            "TITLE, content.subtitle AS SUBTITLE, content.ShortDesc AS SHORTDESC, content.url_thumb AS "
            "IMGURL  FROM news,article,content  WHERE news.base_id = article.base_id and content.base_id = "
            "news.base_id and article.links > 0 order by article.date desc;");
        const LONG zoneBias = ZoneBias();
        for (int row = 0; row < rows.RowCount(); ++row) {
            rows.SetRow(row);
            ListItem item = ArticleItem(rows, zoneBias);
            item.rubricId = rows.IntFieldByName("RID");
            items.push_back(std::move(item));
        }
    } catch (const CppSQLite3Exception& error) {
        Trace(L"[ReadNewsList] Exception!\r");
        TraceSqliteException(error);
    } catch (const std::exception&) {
        Trace(L"[ReadNewsList] Exception!\r");
    }
    // none when the StatPages row or its News value is missing, or when the first query threw.
    return page;
}

int32_t DbManager::ReadRubricArticles(int32_t rubricId, std::vector<ListItem>& items,
                                      std::vector<int32_t>* dueIds) {
    // The RubricList row is joined, so a rubric without that row lists no article and answers -1
    // even when Rubrics holds members. Order follows the nOrder positions that the rubric import
    // writes.
    CLockHolder hold(g_MainDbLock);
    SqliteTable rows = mainDb.QueryTable(FormatSql(
        "SELECT rubriclist.statpage AS STATPAGE, rubrics.base_id AS BASEID, article.Date AS DATE, "
        "article.NeedUpdate AS NeedUpdate, content.Title AS TITLE, content.subtitle AS SUBTITLE,  "
        "content.ShortDesc AS SHORTDESC, content.url_thumb AS IMGURL  FROM "
        "rubriclist,rubrics,article,content  WHERE rubriclist.ID = %d and rubrics.rubric_id=%d and "
        "rubrics.base_id = article.base_id and content.base_id = rubrics.base_id and article.links > 0 "
        "order by rubrics.nOrder asc; ",
        rubricId, rubricId));
    // The rubric id is fixed, since every row belongs to it; this query selects no RUBRIC column.
    return AppendListArticles(rows, rubricId, items, dueIds);
}

int32_t DbManager::ReadIssueArticles(int32_t issueId, std::vector<ListItem>& items,
                                     std::vector<int32_t>* dueIds) {
    CLockHolder hold(g_MainDbLock);
    SqliteTable rows = mainDb.QueryTable(FormatSql(
        "SELECT issueslist.statpage AS STATPAGE, issues.base_id AS BASEID, article.Date AS DATE, "
        "article.NeedUpdate AS NeedUpdate,content.Title AS TITLE, content.subtitle AS SUBTITLE,  "
        "content.ShortDesc AS SHORTDESC, content.url_thumb AS IMGURL, article.Rubric AS RUBRIC  FROM "
        "issueslist,issues,article,content WHERE issueslist.id=%d and issues.issue_id=%d and "
        "issues.base_id = article.base_id and content.base_id = issues.base_id and article.links > 0 "
        "order by issues.norder asc; ",
        issueId, issueId));
    // An issue's articles may come from several rubrics, so each item takes its rubric from
    // article.Rubric (RUBRIC).
    return AppendListArticles(rows, std::nullopt, items, dueIds);
}

int32_t DbManager::ReadThemeArticles(int32_t themeId, std::vector<ListItem>& items,
                                     std::vector<int32_t>* dueIds) {
    CLockHolder hold(g_MainDbLock);
    SqliteTable rows = mainDb.QueryTable(FormatSql(
        "SELECT themelist.statpage AS STATPAGE, theme.base_id AS BASEID, article.Date AS "
        "DATE,article.NeedUpdate AS NeedUpdate, content.Title AS TITLE, content.subtitle AS SUBTITLE,  "
        "content.ShortDesc AS SHORTDESC, content.url_thumb AS IMGURL, article.Rubric AS RUBRIC  FROM "
        "themelist, theme,article,content  WHERE  themelist.id = %d and theme.theme_id=%d and "
        "theme.base_id = article.base_id and content.base_id = theme.base_id and article.links > 0 "
        "order by theme.norder asc; ",
        themeId, themeId));
    // As in the issue reader, each item's rubric is its article's own.
    return AppendListArticles(rows, std::nullopt, items, dueIds);
}

std::optional<int32_t> DbManager::ReadRubricList(std::vector<RubricRecord>& rubrics) {
    CLockHolder hold(g_MainDbLock);
    SqliteTable rows = mainDb.QueryTable("select * from RubricList order by nOrder;");
    for (int row = 0; row < rows.RowCount(); ++row) {
        rows.SetRow(row);
        RubricRecord rubric;
        rubric.id = rows.IntFieldByName("ID");
        rubric.order = rows.IntFieldByName("nOrder");
        rubric.name = Utf8Text(rows.TextFieldByName("Rub_Name"));
        rubric.imageUrl = Utf8Text(rows.TextFieldByName("ImgURL"));
        rubric.imageTimestamp = Utf8Text(rows.TextFieldByName("ImgTimestamp"));
        rubrics.push_back(std::move(rubric));
    }
    // An empty rubric list keeps the page it had.
    if (rows.RowCount() == 0) return std::nullopt;
    // Only reached with at least one rubric read; a NULL Rubrics value answers page 0.
    return StatPagesValue(mainDb, "select Rubrics from StatPages WHERE id = 1;", true);
}

std::optional<int32_t> DbManager::ReadThemeList(std::vector<ThemeRecord>& themes) {
    CLockHolder hold(g_MainDbLock);
    // Themes with a negative order are known only from their articles.
    SqliteTable rows = mainDb.QueryTable("select * from ThemeList WHERE nOrder>=0 order by nOrder;");
    // The -1 rows that CreateMissingThemeRow writes for themes outside the active list are thus
    // never listed, though ReadThemeArticles still finds their articles by theme id.
    for (int row = 0; row < rows.RowCount(); ++row) {
        rows.SetRow(row);
        ThemeRecord theme;
        theme.id = rows.IntFieldByName("ID");
        theme.name = Utf8Text(rows.TextFieldByName("Theme_Name"));
        theme.rubricId = rows.IntFieldByName("Rubric_ID");
        theme.timestamp = Utf8Text(rows.TextFieldByName("Timestamp"));
        themes.push_back(std::move(theme));
    }
    // Unlike the rubric list, the page is answered even when no theme was read.
    return StatPagesValue(mainDb, "select Themes from StatPages WHERE id = 1;", true);
}

std::optional<int32_t> DbManager::ReadIssueList(std::vector<IssueRecord>& issues) {
    CLockHolder hold(g_MainDbLock);
    SqliteTable rows = mainDb.QueryTable("select * from IssuesList order by nOrder;");
    for (int row = 0; row < rows.RowCount(); ++row) {
        rows.SetRow(row);
        IssueRecord issue;
        issue.id = rows.IntFieldByName("ID");
        issue.number = rows.IntFieldByName("Number");
        issue.datePub = Utf8Text(rows.TextFieldByName("DatePub"));
        issue.name = Utf8Text(rows.TextFieldByName("szName"));
        issue.imageUrl = Utf8Text(rows.TextFieldByName("ImgURL"));
        issue.imagePath = Utf8Text(rows.TextFieldByName("ImgPath"));
        issues.push_back(std::move(issue));
    }
    // The page is answered even for an empty issue list.
    return StatPagesValue(mainDb, "select Issues from StatPages WHERE id = 1;", true);
}

std::optional<int32_t> DbManager::ReadGalleryList(std::vector<GalleryListRecord>& galleries) {
    CLockHolder hold(g_MainDbLock);
    SqliteTable rows = mainDb.QueryTable("SELECT * FROM GalleryList ORDER BY nOrder;");
    for (int row = 0; row < rows.RowCount(); ++row) {
        rows.SetRow(row);
        galleries.push_back(GalleryFromRow(rows));
    }
    return StatPagesValue(mainDb, "select Gall from StatPages WHERE id = 1;", true);
}

int32_t DbManager::ReadGalleryInfo(int32_t galleryId, GalleryListRecord& gallery) {
    // galleryId is cleared first, so a caller reading 0 knows nothing was found; the other fields
    // keep what they held.
    gallery.galleryId = 0;
    CLockHolder hold(g_MainDbLock);
    SqliteTable rows = mainDb.QueryTable(FormatSql("SELECT * FROM GalleryList WHERE GallId=%d;", galleryId));
    if (rows.RowCount() == 0) return 0;
    rows.SetRow(0);
    // When several rows match, only the first is used.
    gallery = GalleryFromRow(rows);
    return 1;
}

void DbManager::ReadGalleryPhotos(int32_t galleryId, std::vector<PhotoRecord>& photos) {
    CLockHolder hold(g_MainDbLock);
    // Photos come in nOrder order, the positions UpdateGallery stores from the reply, and they are
    // appended to photos without clearing it.
    SqliteTable rows =
        mainDb.QueryTable(FormatSql("select * from Gallery WHERE GallId = %d ORDER BY nOrder;", galleryId));
    for (int row = 0; row < rows.RowCount(); ++row) {
        rows.SetRow(row);
        PhotoRecord photo;
        photo.galleryId = galleryId;
        photo.order = rows.IntFieldByName("nOrder");
        photo.owner = Utf8Text(rows.TextFieldByName("Owner"));
        photo.comment = Utf8Text(rows.TextFieldByName("Comment"));
        photo.bigPicUrl = Utf8Text(rows.TextFieldByName("URL_BigPic"));
        photo.thumbUrl = Utf8Text(rows.TextFieldByName("URL_Thumb"));
        photos.push_back(std::move(photo));
    }
}

int32_t DbManager::ReadArticle(int32_t articleId, ArticleRecord& article) {
    // id is cleared before anything is read, so 0 marks an article that was not found in Article.
    article.id = 0;
    CLockHolder hold(g_MainDbLock);
    {
        // The article is read even when no list links it any more (Links 0), unlike the list
        // readers.
        SqliteQuery row = mainDb.Query(FormatSql("select * from Article WHERE Base_Id=%i;", articleId));
        if (row.Eof()) return 0;
        article.id = articleId;
        article.author = Utf8Text(row.TextFieldByName("Author"));
        article.statPage = row.IntFieldByName("StatPage");
        article.needUpdate = row.IntFieldByName("NeedUpdate");
        article.date = DisplayDate(row.TextFieldByName("Date"));
        article.timeSt = Utf8Text(row.TextFieldByName("TimeSt"));
    }
    {
        // Without its Content row the article counts as not found, although
        // the fields above stay filled.
        SqliteQuery row = mainDb.Query(FormatSql("select * from Content WHERE Base_Id=%i;", articleId));
        if (row.Eof()) return 0;
        article.title = Utf8Text(row.TextFieldByName("Title"));
        article.subtitle = Utf8Text(row.TextFieldByName("Subtitle"));
        article.shortDesc = Utf8Text(row.TextFieldByName("ShortDesc"));
        article.galleryId = row.IntFieldByName("GallID");
        article.innerUrl = Utf8Text(row.TextFieldByName("URL_Inner"));
        article.thumbUrl = Utf8Text(row.TextFieldByName("URL_Thumb"));
        article.photoOwner = Utf8Text(row.TextFieldByName("PhotoOwner"));
        article.photoCount = row.IntFieldByName("PhotoCount");
    }
    // Related articles and themes are appended to the record's vectors, which this method does not
    // clear; the queries ask for no ordering.
    for (SqliteQuery row = mainDb.Query(FormatSql("select * from Pagers WHERE Article_ID = %i;", articleId));
         !row.Eof(); row.NextRow()) {
        article.pagers.push_back({row.IntFieldByName("Pager"), row.IntFieldByName("nOrder")});
    }
    for (SqliteQuery row = mainDb.Query(FormatSql("select * from DocThemes WHERE Article_ID = %i;", articleId));
         !row.Eof(); row.NextRow()) {
        ThemeRecord theme;
        theme.id = row.IntFieldByName("Theme_ID");
        theme.name = Utf8Text(row.TextFieldByName("ThemeName"));
        theme.rubricId = row.IntFieldByName("Ribric_ID");
        article.themes.push_back(std::move(theme));
    }
    return 1;
}

void DbManager::GetThemeName(int32_t themeId, std::wstring& name) {
    // Cleared first, so a theme missing from ThemeList gives an empty name.
    name.clear();
    CLockHolder hold(g_MainDbLock);
    SqliteQuery row = mainDb.Query(FormatSql("SELECT Theme_Name FROM ThemeList WHERE ID=%d;", themeId));
    if (!row.Eof()) name = DecodedText(row.TextField(0));
}

int32_t DbManager::GetArticlesToUpdate(std::vector<int32_t>& ids) {
    CLockHolder hold(g_MainDbLock);
    // Ids are appended, and the answer compares the size before and after. So 1 means at least one
    // article is marked, whatever the vector held before.
    const size_t before = ids.size();
    // Only a mark of exactly 1 counts here, while the list readers treat any nonzero NeedUpdate as
    // due.
    SqliteTable rows = mainDb.QueryTable("select Base_Id from Article WHERE NeedUpdate=1;");
    for (int row = 0; row < rows.RowCount(); ++row) {
        rows.SetRow(row);
        ids.push_back(rows.IntField(0));
    }
    return ids.size() > before ? 1 : 0;
}

int32_t DbManager::ParseSearchResults(const std::wstring& reply, std::vector<ListItem>& items,
                                      std::optional<int32_t>& page) {
    // The search worker has checked the reply for the service's errors.
    const XmlNodeHandle top = XmlNodeHandle::ParseText(ReplyTextAfterMark(reply));
    // A reply named after another request answers 0 and adds nothing.
    if (!IsReplyOfRequest(top, L"SearchDocs", L"ParseSearchResults")) return 0;
    const XmlNodeHandle documents = top.ChildByPath(L"Body/Document");
    // A missing document list answers 0; a present list with no children answers 1 with no item
    // added.
    if (documents.IsEmpty()) return 0;
    const XmlNodeHandle replyStatPage = top.ChildByPath(L"Technik/ServerInfo/StatPage");
    // Results without an id would open another article; those past the
    // bound of a list are left out.
    ReplyListFaults faults;
    size_t taken = 0;
    for (int32_t i = 0; i < documents.ChildCount(); ++i) {
        const XmlNodeHandle document = documents.ChildAt(i);
        // page changes only when the reply carries a StatPage and has at least one document;
        // otherwise the caller's value stays. It is read again for each document, with the same
        // result each time.
        if (!replyStatPage.IsEmpty()) page = ChildNumber(replyStatPage, L"");
        const std::optional<int32_t> id = ChildId(document, L"ID");
        // Admit skips a result whose id is missing or no id, or one past the bound of a list.
        // taken counts only the results kept, and the bound is checked against it.
        if (!faults.Admit(id, taken)) continue;
        ++taken;
        // Search items fill no shortDesc. Title and subtitle are decoded; the thumbnail address is
        // kept as it came.
        ListItem item;
        item.id = *id;
        item.title = MakeWString(document.ChildByPath(L"Title").Text(0));
        DecodeEntities(item.title);
        item.subtitle = MakeWString(document.ChildByPath(L"SubTitle").Text(0));
        DecodeEntities(item.subtitle);
        item.date = FormatServerDate(MakeWString(document.ChildByPath(L"PubDate").Text(0)));
        item.thumbUrl = MakeWString(document.ChildByPath(L"Photo/PicThumbnail").Text(0));
        // The rubric is the first Rubrics/Rubric ID, 0 when the reply gives none.
        item.rubricId = ChildNumber(document, L"Rubrics/Rubric/ID");
        items.push_back(std::move(item));
    }
    faults.Report(L"ParseSearchResults");
    // Answers 1 even when every result was left out; those faults were reported just above.
    return 1;
}
