// The small queries that the document queue, the document opening and the
// pages ask of the store.
#include "store/DbManager.h"

#include "core/Globals.h"
#include "core/SqlFormat.h"

int32_t DbManager::IsUpdateNeeded(int32_t articleId) {
    CLockHolder hold(g_MainDbLock);
    SqliteQuery query = mainDb.Query(FormatSql("select NeedUpdate from Article WHERE Base_Id=%d;", articleId));
    // No row answers 1, as if NeedUpdate were 1; a NULL NeedUpdate takes IntField's default of 0.
    if (query.Eof()) return 1;
    return query.IntField(0, 0);
}

bool DbManager::HoldsNothingOf(StoredList list) {
    // News is the starting statement, so the News case needs no assignment, and a value outside
    // the enum also queries News.
    const char* statement = "SELECT 1 FROM News LIMIT 1;";
    switch (list) {
        case StoredList::News: break;
        case StoredList::RubricList: statement = "SELECT 1 FROM RubricList LIMIT 1;"; break;
        case StoredList::ThemeList: statement = "SELECT 1 FROM ThemeList LIMIT 1;"; break;
        case StoredList::IssueList: statement = "SELECT 1 FROM IssuesList LIMIT 1;"; break;
    }
    // The lock is taken only once the statement is chosen, so it is held just for the query.
    CLockHolder hold(g_MainDbLock);
    return mainDb.Query(statement).Eof();
}

bool DbManager::IsDocArchived(int32_t documentId) {
    CLockHolder hold(archiveDbLock);
    SqliteQuery query = archiveDb.Query(FormatSql("SELECT DocId FROM Docs WHERE DocId=%d;", documentId));
    // Any row with this DocId counts; Eof on the first step means there is none.
    return !query.Eof();
}

bool DbManager::IsGalleryArchived(int32_t galleryId) {
    CLockHolder hold(archiveDbLock);
    SqliteQuery query =
        archiveDb.Query(FormatSql("SELECT GalId FROM Galery WHERE GalId=%d AND DocId=0;", galleryId));
    return !query.Eof();
}
