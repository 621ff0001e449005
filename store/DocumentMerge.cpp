// The document list merge shared by the news, rubric, theme and issue
// imports: the reply's documents are compared with the list's members, new
// and changed articles are written, and every membership row that is added
// or deleted adds or takes one link, so that Article.Links stays the number
// of rows that hold the article.
#include "store/DbManager.h"

#include "core/ErrorReport.h"
#include "core/ReplyReading.h"
#include "core/SqlFormat.h"
#include "core/SqliteException.h"
#include "core/TextUtils.h"
#include "core/XmlNode.h"
#include "store/DocumentListKind.h"
#include "store/ImportReply.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// The documents of the list element, read only as far as matching them
// with the members needs (id, TimeStamp, position): most documents of a
// reply are unchanged members, which nothing is written for. A document
// with an id that the reply listed before is skipped: merging it twice would
// add a second membership row and a second link. One without an id the
// program can hold, and those past the bound of a list, are left out and
// reported once, before any lock is taken. False when the list held
// documents and none of them could be taken: no list of the service's.
bool ListDocuments(const DocumentListKind& kind, const XmlNodeHandle& list, std::vector<DocumentRecord>& documents,
                   std::vector<XmlNodeHandle>& elements) {
    const int32_t count = list.ChildCount();
    const size_t bounded = std::min(static_cast<size_t>(count), kMaxReplyListItems);
    documents.reserve(bounded);
    elements.reserve(bounded);
    std::unordered_set<int32_t> seen;
    ReplyListFaults faults;
    for (int32_t i = 0; i < count; ++i) {
        XmlNodeHandle element = list.ChildAt(i);
        DocumentRecord document;
        const std::optional<int32_t> id = ChildId(element, L"ID");
        if (id && seen.count(*id) != 0) continue;
        if (!faults.Admit(id, documents.size())) continue;
        document.id = *id;
        seen.insert(document.id);
        document.timeStamp = ChildUtf8(element, L"TimeStamp");
        // The position counts every child, skipped ones included.
        document.order = i;
        document.mergeState = kNotAMember;
        documents.push_back(std::move(document));
        elements.push_back(std::move(element));
    }
    faults.Report(kind.importerName);
    return !(documents.empty() && faults.Any());
}

// The whole document, for writing it.
DocumentRecord ReadWholeDocument(const XmlNodeHandle& element, const DocumentRecord& listed) {
    std::vector<DocumentRecord> read;
    DbManager::ParseDocumentNode(element, read);
    DocumentRecord& document = read.front();
    document.order = listed.order;
    document.mergeState = listed.mergeState;
    return std::move(document);
}

// Marks the documents that are members, unchanged or changed; returns the
// members that the reply no longer lists, in member order.
std::vector<MemberState> MatchMembers(std::vector<DocumentRecord>& documents,
                                      const std::vector<MemberState>& members) {
    std::unordered_map<int32_t, size_t> memberIndex;
    memberIndex.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i) memberIndex.emplace(members[i].id, i);
    std::vector<bool> matched(members.size(), false);
    for (DocumentRecord& document : documents) {
        const auto found = memberIndex.find(document.id);
        if (found == memberIndex.end()) continue;
        const MemberState& member = members[found->second];
        document.mergeState = document.timeStamp == member.timeSt ? kUnchangedMember : kChangedMember;
        matched[found->second] = true;
    }
    std::vector<MemberState> left;
    for (size_t i = 0; i < members.size(); ++i) {
        if (!matched[i]) left.push_back(members[i]);
    }
    return left;
}

}  // namespace

int32_t DbManager::ParseDocumentNode(const XmlNodeHandle& element, std::vector<DocumentRecord>& documents) {
    if (element.IsEmpty()) return 0;
    DocumentRecord document;
    document.id = ChildNumber(element, L"ID");
    document.publishingId = ChildNumber(element, L"PublishingID");
    document.issueId = ChildNumber(element, L"IssueID");
    document.title = ChildUtf8(element, L"Title");
    document.subtitle = ChildUtf8(element, L"SubTitle");
    document.description = ChildUtf8(element, L"Description");
    document.pubDate = ChildUtf8(element, L"PubDate");
    document.timeStamp = ChildUtf8(element, L"TimeStamp");
    document.thumbUrl = ChildUtf8(element, L"Photo/PicThumbnail");
    document.rubricId = ChildNumber(element, L"Rubrics/Rubric/ID");
    documents.push_back(std::move(document));
    return 1;
}

int32_t DbManager::MergeDocumentList(const DocumentListKind& kind, const std::wstring& reply, int32_t listId,
                                     int32_t* changeCounter, std::vector<int32_t>* ids) {
    const XmlNodeHandle top = ParseImportReply(reply, kind.importerName, kind.request);
    if (top.IsEmpty()) return 0;
    const std::wstring listPath = std::wstring(L"Body/") + kind.listElement;
    const XmlNodeHandle list = ImportReplyList(top, listPath.c_str(), kind.importerName);
    if (list.IsEmpty()) return 0;
    if (changeCounter != nullptr) *changeCounter = ChildNumber(top, L"Technik/ServerInfo/LastChangeID", -1);
    const int32_t statPage = ChildNumber(top, L"Technik/ServerInfo/StatPage", -1);

    std::vector<DocumentRecord> documents;
    std::vector<XmlNodeHandle> elements;
    if (!kind.readsDocumentsInsideHandler && !ListDocuments(kind, list, documents, elements)) return 0;
    std::vector<int32_t> due;
    try {
        if (kind.readsDocumentsInsideHandler && !ListDocuments(kind, list, documents, elements)) return 0;
        if (!MergeDocuments(kind, top, listId, statPage, documents, elements, due)) return 0;
    } catch (const CppSQLite3Exception& error) {
        // The transaction has been rolled back and its lock left.
        TraceSqliteException(error);
        if (kind.failureReport != nullptr) SendErrorReport(kind.failureReport);
        return 0;
    } catch (...) {
        if (!kind.catchesEveryException) throw;
        if (kind.failureReport != nullptr) SendErrorReport(kind.failureReport);
        return 0;
    }
    // Only a committed merge hands out ids.
    if (ids != nullptr) ids->insert(ids->end(), due.begin(), due.end());
    return 1;
}

bool DbManager::MergeDocuments(const DocumentListKind& kind, const XmlNodeHandle& reply, int32_t listId,
                               int32_t statPage, std::vector<DocumentRecord>& documents,
                               const std::vector<XmlNodeHandle>& elements, std::vector<int32_t>& due) {
    LockedTransaction transaction = BeginMainTransaction();
    const std::vector<MemberState> left = MatchMembers(documents, ReadMembers(kind.membersQuery(listId)));
    // Rolled back with nothing written.
    if (kind.prepareListRow != nullptr && !kind.prepareListRow(mainDb, reply, listId)) return false;
    for (const MemberState& member : left) {
        if (member.needUpdate != 0) due.push_back(member.id);
    }
    mainDb.Execute(kind.statPageUpdate(statPage, listId));

    for (size_t k = 0; k < documents.size(); ++k) {
        if (documents[k].mergeState == kUnchangedMember) {
            if (kind.unchangedMember != nullptr) mainDb.Execute(kind.unchangedMember(documents[k], listId));
            continue;
        }
        const DocumentRecord document = ReadWholeDocument(elements[k], documents[k]);
        if (document.mergeState == kChangedMember) {
            RewriteChangedArticle(document);
            mainDb.Execute(kind.changedMember(document, listId));
            due.push_back(document.id);
        } else if (JoinList(kind, document, listId)) {
            due.push_back(document.id);
        }
    }
    std::vector<int32_t> leftIds;
    leftIds.reserve(left.size());
    for (const MemberState& member : left) leftIds.push_back(member.id);
    DropLeftMembers(kind, leftIds, listId);
    transaction.Commit();
    return true;
}

std::vector<MemberState> DbManager::ReadMembers(const std::string& query) {
    std::vector<MemberState> members;
    SqliteTable rows = mainDb.QueryTable(query);
    members.reserve(static_cast<size_t>(rows.RowCount()));
    // An article with two rows in the list comes twice: it is one member.
    std::unordered_set<int32_t> seen;
    for (int row = 0; row < rows.RowCount(); ++row) {
        rows.SetRow(row);
        MemberState member;
        member.id = rows.IntFieldByName("BASEID");
        if (!seen.insert(member.id).second) continue;
        member.timeSt = rows.TextFieldByName("TIMEST");
        member.needUpdate = rows.IntFieldByName("UPD");
        members.push_back(std::move(member));
    }
    return members;
}

void DbManager::RewriteChangedArticle(const DocumentRecord& document) {
    int32_t links = 0;
    {
        SqliteQuery query = mainDb.Query(FormatSql("SELECT\tLinks FROM Article WHERE Base_Id = %i;", document.id));
        if (!query.Eof()) links = query.IntField(0);
    }
    // The article keeps its links: it stays in the same lists.
    if (links == 0) links = 1;
    mainDb.Execute(FormatSql("Update OR REPLACE Article SET TimeSt='%s', Date='%s',NeedUpdate=1, Rubric=%i, "
                             "Links=%i where Base_id=%i;",
                             document.timeStamp.c_str(), document.pubDate.c_str(), document.rubricId, links,
                             document.id));
    mainDb.Execute(FormatSql("Update OR REPLACE Content Set Title='%s', Subtitle='%s',URL_Thumb='%s' where "
                             "Base_id=%i;",
                             document.title.c_str(), document.subtitle.c_str(), document.thumbUrl.c_str(),
                             document.id));
}

bool DbManager::JoinList(const DocumentListKind& kind, const DocumentRecord& document, int32_t listId) {
    JoinPath path = JoinPath::kNew;
    {
        SqliteQuery query =
            mainDb.Query(FormatSql("SELECT\tLinks, TimeSt FROM Article WHERE Base_Id = %i;", document.id));
        if (!query.Eof() && query.IntField(0) >= 0) {
            path = query.TextField(1) == document.timeStamp ? JoinPath::kKnownUnchanged : JoinPath::kKnownChanged;
        }
    }
    switch (path) {
    case JoinPath::kKnownUnchanged:
        mainDb.Execute(kind.joiningMember(document, listId, path));
        mainDb.Execute(FormatSql("UPDATE or REPLACE Article SET Links=Links+1 WHERE Base_Id=%i;", document.id));
        // An article stored from its full text alone (a linked article) has
        // no thumbnail: the list's document brings it.
        if (!document.thumbUrl.empty()) {
            mainDb.Execute(FormatSql("UPDATE Content SET URL_Thumb='%s' WHERE Base_Id=%i AND URL_Thumb IS NULL;",
                                     document.thumbUrl.c_str(), document.id));
        }
        return false;
    case JoinPath::kKnownChanged:
        mainDb.Execute(FormatSql("UPDATE or REPLACE Article SET TimeSt='%s', Links=Links+1, NeedUpdate=1 WHERE "
                                 "Base_Id=%i;",
                                 document.timeStamp.c_str(), document.id));
        mainDb.Execute(FormatSql("Update OR REPLACE Content set Title='%s', Subtitle='%s', URL_Thumb='%s' where "
                                 "base_id=%i;",
                                 document.title.c_str(), document.subtitle.c_str(), document.thumbUrl.c_str(),
                                 document.id));
        mainDb.Execute(kind.joiningMember(document, listId, path));
        return true;
    case JoinPath::kNew:
        break;
    }
    mainDb.Execute(FormatSql("INSERT OR REPLACE INTO Article(Base_Id, TimeSt, Date, Author, NeedUpdate, Rubric, "
                             "Links) VALUES (%i, '%s', '%s', '%s',1,%i,1);",
                             document.id, document.timeStamp.c_str(), document.pubDate.c_str(), "",
                             document.rubricId));
    mainDb.Execute(FormatSql("INSERT OR REPLACE INTO Content (Base_Id, Title, Subtitle,ShortDesc,URL_Thumb,"
                             "URL_Inner) VALUES (%i,'%s', '%s', '%s','%s','');",
                             document.id, document.title.c_str(), document.subtitle.c_str(),
                             document.description.c_str(), document.thumbUrl.c_str()));
    mainDb.Execute(kind.joiningMember(document, listId, path));
    return true;
}

void DbManager::DropLeftMembers(const DocumentListKind& kind, const std::vector<int32_t>& left, int32_t listId) {
    if (left.empty()) return;
    // One IN list rather than a chain of ORs, which SQLite's expression
    // depth limit would refuse for long lists.
    std::string idList;
    for (const int32_t id : left) {
        if (!idList.empty()) idList += ',';
        idList += std::to_string(id);
    }
    mainDb.Execute(FormatSql("UPDATE Article SET Links = Links-1 WHERE Base_Id IN (%s);", idList.c_str()));
    // The row goes with its link; a row left behind would take another link
    // at every later merge.
    mainDb.Execute(kind.leftMembersDelete(listId, idList));
}
