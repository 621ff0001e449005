// The catalogues the user picks from: rubrics ("GetRubrics"), active themes
// ("GetActiveTemes"), current issues ("GetCurrentIssues") and event photo
// galleries ("GetEventGallery"), merged by mark and sweep: every row is
// marked, each listed item is written and unmarked, and what is still
// marked goes. A rubric, theme or issue that goes takes one link from its
// articles for every membership row it held.
#include "store/DbManager.h"

#include "core/ErrorReport.h"
#include "core/Options.h"
#include "core/ReplyReading.h"
#include "core/SqlFormat.h"
#include "core/SqliteException.h"
#include "core/TextUtils.h"
#include "core/XmlNode.h"
#include "store/ImportReply.h"

struct CatalogueSweep {
    // The marked list rows, with their column ID.
    const char* markedLists;
    std::string (*membersOf)(int32_t listId);
    std::string (*dropMembers)(int32_t listId);
    std::string (*dropList)(int32_t listId);
};

namespace {

const CatalogueSweep kRubricSweep = {
    "select * from RubricList WHERE toDelete = 1;",
    [](int32_t id) { return FormatSql("select Base_Id from Rubrics WHERE Rubric_ID = %i;", id); },
    [](int32_t id) { return FormatSql("DELETE FROM Rubrics WHERE Rubric_ID=%i;", id); },
    [](int32_t id) { return FormatSql("DELETE FROM RubricList WHERE ID=%i;", id); },
};

const CatalogueSweep kThemeSweep = {
    "select * from ThemeList WHERE toDelete = 1;",
    [](int32_t id) { return FormatSql("select Base_Id from Theme WHERE Theme_ID = %i;", id); },
    [](int32_t id) { return FormatSql("DELETE FROM Theme WHERE Theme_ID=%i;", id); },
    [](int32_t id) { return FormatSql("DELETE FROM ThemeList WHERE ID=%i;", id); },
};

const CatalogueSweep kIssueSweep = {
    "select * from IssuesList WHERE toDelete = 1;",
    [](int32_t id) { return FormatSql("select Base_Id from Issues WHERE Issue_ID = %i;", id); },
    [](int32_t id) { return FormatSql("DELETE FROM Issues WHERE Issue_ID=%i;", id); },
    [](int32_t id) { return FormatSql("DELETE FROM IssuesList WHERE ID=%i;", id); },
};

// One listed item with the id it is stored under.
struct CatalogueItem {
    XmlNodeHandle element;
    int32_t id = 0;
    int32_t position = 0;  // among all children of the list
};

// A catalogue reply that passed its checks.
struct CatalogueReply {
    const wchar_t* importerName = nullptr;
    XmlNodeHandle top;
    std::vector<CatalogueItem> items;
    int32_t statPage = -1;
    ReplyListFaults faults;

    // Once the transaction has ended: reports go over the network.
    void Report() const { faults.Report(importerName); }
};

// False after a reply error (reported to the service), without the list,
// or when no item of the list could be taken.
// Each child element of the list is one item; one without content of its
// own ("<Rubric/>") is skipped, one without an id the program can hold is
// left out, and so is every item past the bound of a list.
bool ReadCatalogueReply(const std::wstring& reply, const wchar_t* importerName, const wchar_t* request,
                        const wchar_t* listPath, const wchar_t* idPath, CatalogueReply& catalogue) {
    catalogue.importerName = importerName;
    catalogue.top = ParseImportReply(reply, importerName, request);
    if (catalogue.top.IsEmpty()) return false;
    const XmlNodeHandle list = ImportReplyList(catalogue.top, listPath, importerName);
    if (list.IsEmpty()) return false;
    catalogue.statPage = ChildNumber(catalogue.top, L"Technik/ServerInfo/StatPage", -1);
    for (int32_t i = 0; i < list.ChildCount(); ++i) {
        XmlNodeHandle item = list.ChildAt(i);
        if (item.ChildCount() == 0) continue;
        const std::optional<int32_t> id = ChildId(item, idPath);
        if (!catalogue.faults.Admit(id, catalogue.items.size())) continue;
        catalogue.items.push_back({std::move(item), *id, i});
    }
    // A list whose every item was left out is no list of the service's:
    // merged, it would empty the stored one.
    if (catalogue.items.empty() && catalogue.faults.Any()) {
        catalogue.Report();
        return false;
    }
    return true;
}

bool HasRow(SqliteDb& db, const std::string& query) { return !db.Query(query).Eof(); }

}  // namespace

int32_t DbManager::UpdateRubricList(const std::wstring& reply) {
    CatalogueReply catalogue;
    if (!ReadCatalogueReply(reply, L"UpdateRubricList", L"GetRubrics", L"Body/Rubric", L"ID", catalogue)) return 0;
    catalogue.Report();
    try {
        LockedTransaction transaction = BeginMainTransaction();
        mainDb.Execute("UPDATE RubricList SET toDelete=1");
        mainDb.Execute(FormatSql("UPDATE StatPages SET Rubrics=%i WHERE id=1;", catalogue.statPage));
        for (const CatalogueItem& listed : catalogue.items) {
            const XmlNodeHandle& item = listed.element;
            const int32_t id = listed.id;
            const std::string name = ChildUtf8(item, L"Name");
            const int32_t order = ChildNumber(item, L"Order");
            const std::string imageUrl = ChildUtf8(item, L"ImgUrlBig");
            const std::string imageTimestamp = ChildUtf8(item, L"ImgTimestamp");
            // The rubric's statistics page comes with its documents.
            if (mainDb.QueryTable(FormatSql("select * from RubricList WHERE ID = %i;", id)).RowCount() > 0) {
                mainDb.Execute(FormatSql("UPDATE RubricList SET Rub_Name='%s', nOrder=%i, StatPage=%i,  "
                                         "ImgURL='%s', ImgTimestamp='%s', toDelete=0 WHERE ID=%i;",
                                         name.c_str(), order, -1, imageUrl.c_str(), imageTimestamp.c_str(), id));
            } else {
                mainDb.Execute(FormatSql("INSERT INTO RubricList( ID, Rub_Name, nOrder, StatPage, ImgURL, ImgPath, "
                                         "ImgTimestamp, toDelete) VALUES (%i,'%s',%i,-1,'%s','','%s',0);",
                                         id, name.c_str(), order, imageUrl.c_str(), imageTimestamp.c_str()));
            }
        }
        SweepMarkedLists(kRubricSweep);
        transaction.Commit();
        return 1;
    } catch (const CppSQLite3Exception& error) {
        TraceSqliteException(error);
    } catch (...) {
        // Reported like an SQL failure.
    }
    SendErrorReport(L"UpdateRubricsList Exception!");
    return 0;
}

int32_t DbManager::UpdateThemeList(const std::wstring& reply) {
    CatalogueReply catalogue;
    if (!ReadCatalogueReply(reply, L"UpdateThemeList", L"GetActiveTemes", L"Body/Themes", L"ID", catalogue)) return 0;
    catalogue.Report();
    // Without the folder the texts could not be found: the articles wait
    // for the purge.
    const bool hasFolder = !GetOptions().ProgramFolderFor(L"UpdateThemeList").empty();
    std::vector<int32_t> deleted;
    {
        // A failure rolls back and goes on to the caller.
        LockedTransaction transaction = BeginMainTransaction();
        mainDb.Execute(FormatSql("UPDATE StatPages SET Themes=%i WHERE id=1;", catalogue.statPage));
        // Marks also the rows that the theme documents made for themes
        // outside the active list.
        mainDb.Execute("UPDATE ThemeList SET toDelete=1;");
        for (const CatalogueItem& listed : catalogue.items) {
            const XmlNodeHandle& item = listed.element;
            const int32_t id = listed.id;
            const int32_t i = listed.position;
            const std::string name = ChildUtf8(item, L"Name");
            const int32_t rubricId = ChildNumber(item, L"RubricID");
            const std::string timeStamp = ChildUtf8(item, L"TimeStamp");
            // An existing theme keeps its statistics page.
            if (mainDb.QueryTable(FormatSql("select * from ThemeList WHERE ID = %i;", id)).RowCount() > 0) {
                mainDb.Execute(FormatSql("UPDATE ThemeList SET Theme_Name='%s', Rubric_ID=%i, Timestamp='%s',  "
                                         "toDelete=0, nOrder=%i WHERE ID=%i;",
                                         name.c_str(), rubricId, timeStamp.c_str(), i, id));
            } else {
                mainDb.Execute(FormatSql("INSERT INTO ThemeList( ID, Theme_Name, Rubric_ID, Timestamp,toDelete, "
                                         "StatPage, nOrder) VALUES (%i,'%s',%i,'%s',0, -1,%i);",
                                         id, name.c_str(), rubricId, timeStamp.c_str(), i));
            }
        }
        SweepMarkedLists(kThemeSweep);
        if (hasFolder) deleted = DeleteArticlesListedBy("SELECT Base_Id FROM Article WHERE Links=0;");
        transaction.Commit();
    }
    // Only now are the rows gone for good; a rollback keeps the texts.
    DeleteArticleTexts(deleted);
    return 1;
}

int32_t DbManager::UpdateIssueList(const std::wstring& reply) {
    CatalogueReply catalogue;
    if (!ReadCatalogueReply(reply, L"UpdateIssueList", L"GetCurrentIssues", L"Body/Issue", L"ID", catalogue)) return 0;
    catalogue.Report();
    try {
        LockedTransaction transaction = BeginMainTransaction();
        mainDb.Execute("UPDATE IssuesList SET toDelete=1");
        mainDb.Execute(FormatSql("UPDATE StatPages SET Issues=%i WHERE id=1;", catalogue.statPage));
        for (const CatalogueItem& listed : catalogue.items) {
            const XmlNodeHandle& item = listed.element;
            const int32_t id = listed.id;
            const int32_t i = listed.position;
            const int32_t number = ChildNumber(item, L"Number");
            const std::string datePub = ChildUtf8(item, L"DatePub");
            const int32_t publicationId = ChildNumber(item, L"Publishings/ID");
            // The issue is named after its publication.
            const std::string publicationName = ChildUtf8(item, L"Publishings/Name");
            const std::string imageUrl = ChildUtf8(item, L"ImgUrl");
            const std::string imageTimestamp = ChildUtf8(item, L"ImgTimeStamp");
            if (mainDb.QueryTable(FormatSql("select * from IssuesList WHERE ID = %i;", id)).RowCount() > 0) {
                mainDb.Execute(FormatSql("UPDATE IssuesList SET Number=%i,DatePub='%s', Publ_ID=%i,szName='%s',"
                                         "ImgURL='%s',ImgTimestamp='%s',toDelete=0, nOrder=%i WHERE ID=%i",
                                         number, datePub.c_str(), publicationId, publicationName.c_str(),
                                         imageUrl.c_str(), imageTimestamp.c_str(), i, id));
            } else {
                mainDb.Execute(FormatSql("INSERT INTO IssuesList( ID, Number,DatePub, Publ_ID,szName,ImgURL,ImgPath,"
                                         "ImgTimestamp,toDelete,StatPage,nOrder) VALUES (%i,%i,'%s',%i,'%s','%s',"
                                         "'%s','%s',0,-1,%i);",
                                         id, number, datePub.c_str(), publicationId, publicationName.c_str(),
                                         imageUrl.c_str(), "", imageTimestamp.c_str(), i));
            }
        }
        SweepMarkedLists(kIssueSweep);
        transaction.Commit();
        return 1;
    } catch (const CppSQLite3Exception& error) {
        TraceSqliteException(error);
    } catch (...) {
        // Reported like an SQL failure.
    }
    SendErrorReport(L"UpdateIssuesList Exception!");
    return 0;
}

int32_t DbManager::UpdateGalleryList(const std::wstring& reply) {
    CatalogueReply catalogue;
    if (!ReadCatalogueReply(reply, L"UpdateGalleryList", L"GetEventGallery", L"Body/Galleries", L"GalID", catalogue)) {
        return 0;
    }
    catalogue.Report();
    const std::string lastChangeId =
        WideToAnsi(catalogue.top.ChildByPath(L"Technik/ServerInfo/LastChangeID").Text(0), 1251);
    {
        // A failure rolls back and goes on to the caller.
        LockedTransaction transaction = BeginMainTransaction();
        mainDb.Execute(FormatSql("UPDATE StatPages SET Gall=%i WHERE id=1;", catalogue.statPage));
        // The mark is NULL, which no LastChangeID that the service sends (not
        // even "0") can equal; every listed gallery gets a text.
        if (!lastChangeId.empty()) mainDb.Execute("UPDATE GalleryList SET LastChangeID=NULL;");
        for (const CatalogueItem& listed : catalogue.items) {
            const XmlNodeHandle& item = listed.element;
            const std::string comment = ChildUtf8(item, L"Comments");
            const int32_t count = ChildNumber(item, L"CountPhotos");
            const std::string dateOut = ChildUtf8(item, L"DateOut");
            const int32_t galleryId = listed.id;
            // The gallery is named by its hint.
            const std::string name = ChildUtf8(item, L"Hint");
            const std::string bigPictureUrl = ChildUtf8(item, L"ImgSrc");
            const int32_t statPage = ChildNumber(item, L"StatPage");
            // The service's own order, not the position in the reply.
            const int32_t order = ChildNumber(item, L"Order");
            const std::string thumbUrl = ChildUtf8(item, L"SmallImgSrc");
            if (HasRow(mainDb, FormatSql("SELECT GallId FROM GalleryList WHERE GallId=%d;", galleryId))) {
                mainDb.Execute(FormatSql("UPDATE GalleryList SET  StatPage=%d, URL_BigPic='%s', URL_Thumb='%s', "
                                         "Comment='%s' , Name='%s' , DateOut='%s', Count=%d, nOrder=%d, "
                                         "LastChangeID='%s'  WHERE GallId=%d;",
                                         statPage, bigPictureUrl.c_str(), thumbUrl.c_str(), comment.c_str(),
                                         name.c_str(), dateOut.c_str(), count, order, lastChangeId.c_str(),
                                         galleryId));
            } else {
                mainDb.Execute(FormatSql("INSERT INTO GalleryList(GallId, StatPage, URL_BigPic, URL_Thumb, Comment , "
                                         "Name , DateOut, Count, nOrder, LastChangeID) VALUES (%d, %d, '%s', '%s', "
                                         "'%s', '%s', '%s', %d, %d, '%s');",
                                         galleryId, statPage, bigPictureUrl.c_str(), thumbUrl.c_str(), comment.c_str(),
                                         name.c_str(), dateOut.c_str(), count, order, lastChangeId.c_str()));
            }
        }
        // The photos of a removed gallery stay.
        mainDb.Execute("DELETE FROM GalleryList WHERE LastChangeID IS NULL;");
        transaction.Commit();
    }
    // The archive is written without the main database's lock.
    RetitleArchivedGalleries();
    return 1;
}

void DbManager::SweepMarkedLists(const CatalogueSweep& sweep) {
    SqliteTable marked = mainDb.QueryTable(sweep.markedLists);
    for (int row = 0; row < marked.RowCount(); ++row) {
        marked.SetRow(row);
        const int32_t listId = marked.IntFieldByName("ID");
        SqliteTable members = mainDb.QueryTable(sweep.membersOf(listId));
        for (int member = 0; member < members.RowCount(); ++member) {
            members.SetRow(member);
            mainDb.Execute(FormatSql("UPDATE Article SET Links=Links-1 WHERE Base_Id=%i;", members.IntField(0)));
        }
        mainDb.Execute(sweep.dropMembers(listId));
        mainDb.Execute(sweep.dropList(listId));
    }
}
