// The small queries that the document queue, the document opening and the
// pages ask of the store.
#include "store/DbManager.h"

#include "core/Globals.h"
#include "core/SqlFormat.h"

int32_t DbManager::IsUpdateNeeded(int32_t articleId) {
    CLockHolder hold(g_MainDbLock);
    SqliteQuery query = mainDb.Query(FormatSql("select NeedUpdate from Article WHERE Base_Id=%d;", articleId));
    if (query.Eof()) return 1;
    return query.IntField(0, 0);
}

bool DbManager::IsDocArchived(int32_t documentId) {
    CLockHolder hold(archiveDbLock);
    SqliteQuery query = archiveDb.Query(FormatSql("SELECT DocId FROM Docs WHERE DocId=%d;", documentId));
    return !query.Eof();
}

bool DbManager::IsGalleryArchived(int32_t galleryId) {
    CLockHolder hold(archiveDbLock);
    SqliteQuery query =
        archiveDb.Query(FormatSql("SELECT GalId FROM Galery WHERE GalId=%d AND DocId=0;", galleryId));
    return !query.Eof();
}
