// The documents of one rubric ("GetDocsByRubric/"), theme ("GetDocsForTheme/")
// and issue ("GetDocsByIssue/"). Their membership rows carry the list id and
// the document's position in the reply; an article that several lists hold
// keeps its own position in each.
#include "store/DbManager.h"

#include "core/SqlFormat.h"
#include "core/SqliteDb.h"
#include "core/TextUtils.h"
#include "core/XmlNode.h"
#include "store/DocumentListKind.h"
#include "store/ImportReply.h"

namespace {

// The member's position in the list.
std::string RubricOrder(const DocumentRecord& document, int32_t rubricId) {
    // Only an existing membership row gets its position rewritten. With document 17 at reply
    // position 3 in rubric 5, the statement sets nOrder=3 on the row (Base_id 17, Rubric_ID 5). A
    // document without such a row is left untouched, since the UPDATE matches no row.
    return FormatSql("Update OR REPLACE Rubrics Set nOrder=%i Where Base_id=%i and Rubric_ID=%i;", document.order,
                     document.id, rubricId);
}

// RubricOrder is passed twice below, so the rubric writes the same position-only update in both
// cases that those two members of the kind stand for.
const DocumentListKind kRubricList = {
    L"UpdateRubric",
    L"GetDocsByRubric",
    L"Document",
    L"UpdateRubrics Exception!",
    true,
    false,
    [](int32_t rubricId) {
        // Reads the rubric's current members with their time stamp and NeedUpdate mark, under the
        // aliases BASEID, TIMEST and UPD. A membership row whose article is missing or has Links
        // of 0 is not returned, so it does not count as a member.
        return FormatSql("SELECT rubrics.base_id AS BASEID, article.TimeSt AS TIMEST, article.NeedUpdate AS UPD "
                         "FROM rubrics,article WHERE rubrics.rubric_id=%d and rubrics.base_id = article.base_id "
                         "and article.links > 0; ",
                         rubricId);
    },
    [](int32_t statPage, int32_t rubricId) {
        // The list's StatPage is kept on its RubricList row; when the rubric has no row there, the
        // update changes nothing.
        return FormatSql("UPDATE RubricList SET StatPage = %i WHERE ID= %i;", statPage, rubricId);
    },
    RubricOrder,
    RubricOrder,
    [](const DocumentRecord& document, int32_t rubricId, JoinPath) {
        // Adds the membership with its reply position. INSERT OR REPLACE replaces a row that would
        // clash with a uniqueness constraint of the table instead of failing. The JoinPath
        // argument goes unused for rubrics.
        return FormatSql("INSERT OR REPLACE INTO Rubrics (Base_Id, Rubric_ID, nOrder) VALUES (%i,%i,%d);",
                         document.id, rubricId, document.order);
    },
    [](int32_t rubricId, const std::string& idList) {
        // idList is spliced into the statement as it stands, so it must be a comma-separated list
        // of integer ids. With rubric 5 and "4,9", the rows of documents 4 and 9 in rubric 5 go,
        // while their rows in other rubrics stay.
        return FormatSql("DELETE FROM Rubrics WHERE Rubric_ID=%i AND Base_Id IN (%s);", rubricId, idList.c_str());
    },
    nullptr,
};

// A theme that the active list lacks gets a row of its own, with nOrder -1
// so that the catalogue does not show it and the next theme-list merge
// removes it, with its members' links, unless the theme has become active.
// A reply that cannot describe the theme (no Body/Theme, Name or RubricID)
// is not merged.
bool CreateMissingThemeRow(SqliteDb& db, const XmlNodeHandle& reply, int32_t themeId) {
    {
        // The braces end this query before the insert runs.
        SqliteQuery existing = db.Query(FormatSql("SELECT ID From ThemeList WHERE ID= %d;", themeId));
        // A theme already in ThemeList, whether active or a -1 row from an earlier merge, is left
        // as it is, its name and order included.
        if (!existing.Eof()) return true;
    }
    const XmlNodeHandle theme = reply.ChildByPath(L"Body/Theme");
    const XmlNodeHandle name = theme.ChildByName(L"Name");
    if (name.IsEmpty() || theme.ChildByName(L"RubricID").IsEmpty()) return false;
    // The name goes to UTF-8 the way ChildUtf8 converts it, and RubricID reads as 0 when its
    // element holds no text. Timestamp '0', toDelete 0 and StatPage -1 complete the row.
    db.Execute(FormatSql("INSERT INTO ThemeList( ID, Theme_Name, Rubric_ID, Timestamp,toDelete, StatPage, nOrder) "
                         "VALUES (%i,'%s',%i,'0',0, -1,-1);",
                         themeId, WideToAnsi(name.Text(0), CP_UTF8).c_str(), ChildNumber(theme, L"RubricID")));
    return true;
}

// Same position-only update as RubricOrder, on the theme table's (Base_Id, theme_ID) row.
std::string ThemeOrder(const DocumentRecord& document, int32_t themeId) {
    return FormatSql("Update OR REPLACE theme Set nOrder=%i Where Base_Id=%i and theme_ID=%i;", document.order,
                     document.id, themeId);
}

// The theme kind alone is given CreateMissingThemeRow; the rubric and issue kinds pass nullptr
// there.
const DocumentListKind kThemeList = {
    L"UpdateTheme",
    L"GetDocsForTheme",
    L"Documents",
    nullptr,
    false,
    false,
    [](int32_t themeId) {
        // Same member read as the rubric's, over the theme table, with the same aliases and Links
        // filter.
        return FormatSql("SELECT theme.base_id AS BASEID, article.TimeSt AS TIMEST, article.NeedUpdate AS UPD "
                         "FROM theme,article WHERE theme.theme_id=%d and theme.base_id = article.base_id and "
                         "article.links > 0; ",
                         themeId);
    },
    [](int32_t statPage, int32_t themeId) {
        // StatPage goes to the ThemeList row, which for a theme created by CreateMissingThemeRow
        // starts at -1.
        return FormatSql("UPDATE ThemeList SET StatPage = %i WHERE ID= %i;", statPage, themeId);
    },
    ThemeOrder,
    ThemeOrder,
    [](const DocumentRecord& document, int32_t themeId, JoinPath path) {
        if (path == JoinPath::kKnownChanged) {
            return FormatSql("INSERT OR REPLACE INTO theme (Base_Id,theme_ID, nOrder) VALUES (%i,%i,%d);",
                             document.id, themeId, document.order);
        }
        return FormatSql("INSERT OR REPLACE INTO theme (Base_Id, theme_ID, nOrder) VALUES (%i,%i,%d);", document.id,
                         themeId, document.order);
    },
    [](int32_t themeId, const std::string& idList) {
        // Same idList splicing as the rubric's removal, on the Theme table.
        return FormatSql("DELETE FROM Theme WHERE Theme_ID=%i AND Base_Id IN (%s);", themeId, idList.c_str());
    },
    CreateMissingThemeRow,
};

// Position-only update of the issues row (Base_Id, issue_ID); a document without that row is
// untouched.
std::string IssueOrder(const DocumentRecord& document, int32_t issueId) {
    return FormatSql("Update OR REPLACE issues Set nOrder=%i Where Base_Id=%i and issue_ID=%i;", document.order,
                     document.id, issueId);
}

const DocumentListKind kIssueList = {
    L"UpdateIssue",
    L"GetDocsByIssue",
    L"Document",
    L"UpdateIssues Exception!",
    true,
    false,
    [](int32_t issueId) {
        // Current members of the issue, with the same aliases and Links filter as the rubric's
        // read.
        return FormatSql("SELECT issues.base_id AS BASEID, article.TimeSt AS TIMEST, article.NeedUpdate AS UPD "
                         "FROM issues,article WHERE issues.issue_id=%d and issues.base_id = article.base_id and "
                         "article.links > 0; ",
                         issueId);
    },
    [](int32_t statPage, int32_t issueId) {
        // The issue's StatPage is kept on its IssuesList row.
        return FormatSql("UPDATE IssuesList SET StatPage = %i WHERE ID= %i;", statPage, issueId);
    },
    IssueOrder,
    IssueOrder,
    [](const DocumentRecord& document, int32_t issueId, JoinPath path) {
        if (path == JoinPath::kKnownUnchanged) {
            return FormatSql("INSERT OR REPLACE INTO Issues (Base_Id, issue_ID, nOrder) VALUES (%i,%i,%d);",
                             document.id, issueId, document.order);
        }
        return FormatSql("INSERT OR REPLACE INTO issues (Base_Id, issue_ID, nOrder) VALUES (%i,%i,%d);", document.id,
                         issueId, document.order);
    },
    [](int32_t issueId, const std::string& idList) {
        // Same idList splicing as the rubric's removal, on the Issues table.
        return FormatSql("DELETE FROM Issues WHERE Issue_ID=%i AND Base_Id IN (%s);", issueId, idList.c_str());
    },
    nullptr,
};

}  // namespace

// Rubrics and issues keep no change counter, so none is passed; ids goes to MergeDocumentList as
// given.
int32_t DbManager::UpdateRubric(const std::wstring& reply, int32_t rubricId, std::vector<int32_t>* ids) {
    return MergeDocumentList(kRubricList, reply, rubricId, nullptr, ids);
}

// Only the theme import hands a change counter to the merge.
int32_t DbManager::UpdateTheme(const std::wstring& reply, int32_t themeId, int32_t& changeCounter,
                               std::vector<int32_t>* ids) {
    return MergeDocumentList(kThemeList, reply, themeId, &changeCounter, ids);
}

int32_t DbManager::UpdateIssue(const std::wstring& reply, int32_t issueId, std::vector<int32_t>* ids) {
    return MergeDocumentList(kIssueList, reply, issueId, nullptr, ids);
}
