/*
 * Shared helpers for the importer tests: they build replies in the service's frame, catch error
 * reports through a process-wide sender hook, and dump the main tables as comparable text. The
 * sender is a plain function, so the reports live in a global vector, and the recorder's methods
 * reach it under the same mutex.
 */
#include "ImportTestSupport.h"

#include "core/SqlFormat.h"
#include "core/XmlNode.h"

#include <algorithm>
#include <mutex>

namespace {

// Every read and write of g_Reports takes this mutex.
std::mutex g_ReportsLock;
std::vector<std::wstring> g_Reports;

// The function the recorder installs as the error report sender; it appends each text in arrival
// order.
void RecordReport(const std::wstring& text) {
    std::lock_guard<std::mutex> hold(g_ReportsLock);
    g_Reports.push_back(text);
}

// Escapes with the explicit length of the string.
std::wstring Escaped(const std::wstring& text) { return XmlEscapeText(text.c_str(), text.size()); }

std::wstring Element(const wchar_t* name, const std::wstring& content) {
    return std::wstring(L"<") + name + L">" + content + L"</" + name + L">";
}

// The tables Snapshot reads, in this order; a table not listed here is never compared.
const char* const kMainTables[] = {"Article",   "Content", "Gallery",    "GalleryList",  "News",
                                   "Rubrics",   "RubricList", "Theme",   "ThemeList",    "Issues",
                                   "IssuesList", "GalleryLinks", "Pagers", "DocThemes",  "StatPages"};

}  // namespace

// The errors text is inserted as it is, so it may itself be XML such as an Error entry. The
// serverInfo text follows StatPage inside ServerInfo.
std::wstring FramedReply(const std::wstring& body, int statPage, const std::wstring& errors,
                         const std::wstring& serverInfo) {
    std::wstring reply = L"<R><Technik>";
    reply += errors.empty() ? L"<Errors/>" : Element(L"Errors", errors);
    reply += L"<ServerInfo>";
    if (statPage >= 0) reply += Element(L"StatPage", std::to_wstring(statPage));
    reply += serverInfo + L"</ServerInfo></Technik>" + Element(L"Body", body) + L"</R>";
    return reply;
}

// PublishingID 11 and IssueID 12 are fixed. The texts are escaped, the thumbnail sits inside
// Photo, and one Rubric carries rubricId.
std::wstring DocumentXml(const ReplyDocument& document) {
    return Element(L"Doc", Element(L"ID", std::to_wstring(document.id)) + Element(L"PublishingID", L"11") +
                               Element(L"IssueID", L"12") + Element(L"Title", Escaped(document.title)) +
                               Element(L"SubTitle", Escaped(document.subtitle)) +
                               Element(L"Description", Escaped(document.description)) +
                               Element(L"PubDate", Escaped(document.pubDate)) +
                               Element(L"TimeStamp", Escaped(document.timeStamp)) +
                               Element(L"Photo", Element(L"PicThumbnail", Escaped(document.thumbUrl))) +
                               Element(L"Rubrics", Element(L"Rubric", Element(L"ID", std::to_wstring(
                                                                                        document.rubricId)))));
}

// The list element defaults to Document; theme replies pass "Documents".
std::wstring DocumentListReply(const std::vector<ReplyDocument>& documents, const wchar_t* listElement,
                               int statPage) {
    std::wstring list;
    for (const ReplyDocument& document : documents) list += DocumentXml(document);
    return FramedReply(Element(listElement, list), statPage);
}

// Only the id is set; every other field keeps its default.
std::vector<ReplyDocument> Documents(const std::vector<int>& ids) {
    std::vector<ReplyDocument> documents;
    for (const int id : ids) {
        ReplyDocument document;
        document.id = id;
        documents.push_back(document);
    }
    return documents;
}

// Clears first so reports left from an earlier recorder are not seen. Keeps the previous sender so
// the destructor can put it back.
ErrorReportRecorder::ErrorReportRecorder() {
    Clear();
    previous = SetErrorReportSender(&RecordReport);
}

ErrorReportRecorder::~ErrorReportRecorder() { SetErrorReportSender(previous); }

// Returns a copy taken under the lock, so the caller compares it without holding the mutex.
std::vector<std::wstring> ErrorReportRecorder::Reports() const {
    std::lock_guard<std::mutex> hold(g_ReportsLock);
    return g_Reports;
}

void ErrorReportRecorder::Clear() {
    std::lock_guard<std::mutex> hold(g_ReportsLock);
    g_Reports.clear();
}

// Each row becomes "table|col|col...", with NULL written as "NULL". Rows are sorted within each
// table, so the order the query returns them in does not matter, while tables stay in kMainTables
// order.
std::vector<std::string> Snapshot(SqliteDb& db) {
    std::vector<std::string> rows;
    for (const char* table : kMainTables) {
        std::vector<std::string> tableRows;
        SqliteTable result = db.QueryTable(FormatSql("SELECT * FROM %s;", table));
        for (int row = 0; row < result.RowCount(); ++row) {
            result.SetRow(row);
            std::string text = table;
            for (int column = 0; column < result.ColumnCount(); ++column) {
                text += '|';
                text += result.IsNull(column) ? "NULL" : result.FieldText(column);
            }
            tableRows.push_back(text);
        }
        std::sort(tableRows.begin(), tableRows.end());
        rows.insert(rows.end(), tableRows.begin(), tableRows.end());
    }
    return rows;
}

// "IS NOT" also flags a NULL Links, because NULL IS NOT 0 is true. The second query lists
// membership ids that have no Article row.
std::vector<std::string> LinkMismatches(SqliteDb& db) {
    return Column(db,
                  "SELECT Base_Id || ': links ' || ifnull(Links, 'NULL') || ', rows ' || Held FROM ("
                  " SELECT Base_Id, Links,"
                  "  (SELECT count(*) FROM News m WHERE m.Base_Id = a.Base_Id)"
                  "  + (SELECT count(*) FROM Rubrics m WHERE m.Base_Id = a.Base_Id)"
                  "  + (SELECT count(*) FROM Theme m WHERE m.Base_Id = a.Base_Id)"
                  "  + (SELECT count(*) FROM Issues m WHERE m.Base_Id = a.Base_Id) AS Held"
                  " FROM Article a) WHERE Links IS NOT Held "
                  "UNION ALL SELECT Base_Id || ': no article' FROM ("
                  " SELECT Base_Id FROM News UNION ALL SELECT Base_Id FROM Rubrics"
                  " UNION ALL SELECT Base_Id FROM Theme UNION ALL SELECT Base_Id FROM Issues)"
                  " WHERE Base_Id NOT IN (SELECT Base_Id FROM Article);");
}

// Reads column 0 of each row as an int, in query order.
std::vector<int> IntColumn(SqliteDb& db, const std::string& sql) {
    std::vector<int> values;
    for (SqliteQuery query = db.Query(sql); !query.Eof(); query.NextRow()) values.push_back(query.IntField(0));
    return values;
}

// The manager opens the database first; the test's second connection then opens the same file.
ImportTest::ImportTest() {
    manager.OpenMainDatabase(folder.MainDatabase());
    db.Open(folder.MainDatabase());
}
