#include "service/ArchivedPhotoFetch.h"

#include "core/FileSystem.h"
#include "core/SqliteException.h"
#include "service/WebImageMgr.h"
#include "store/DbManager.h"

#include <vector>

void FetchMissingArchivedPhotos(int32_t galleryId) {
    std::vector<PhotoRecord> photos;
    try {
        GetDbManager()->ReadArchivedPhotos(galleryId, photos);
    } catch (const CppSQLite3Exception& error) {
        TraceSqliteException(error);
        return;
    }
    for (const PhotoRecord& photo : photos) {
        if (photo.bigPicUrl.empty() || FileExists(ArchivedPicturePath(photo.bigPicUrl))) continue;
        CWebImageMgr::AddImage(photo.bigPicUrl, nullptr, 0, 0, false, false, false, false, galleryId);
    }
}
