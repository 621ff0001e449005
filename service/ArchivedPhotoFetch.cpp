#include "service/ArchivedPhotoFetch.h"

#include "core/FileSystem.h"
#include "core/SqliteException.h"
#include "service/WebImageMgr.h"
#include "service/WorkerThreads.h"
#include "store/DbManager.h"

#include <memory>
#include <vector>

namespace {

// The device's "below normal" thread priority.
const int kFetchPriority = 4;

DWORD WINAPI QueueMissingArchivedPhotos(LPVOID parameter) {
    const std::unique_ptr<int32_t> galleryId(static_cast<int32_t*>(parameter));
    std::vector<PhotoRecord> photos;
    try {
        GetDbManager()->ReadArchivedPhotos(*galleryId, photos);
    } catch (const CppSQLite3Exception& error) {
        TraceSqliteException(error);
        return 0;
    }
    for (const PhotoRecord& photo : photos) {
        if (photo.bigPicUrl.empty() || FileExists(ArchivedPicturePath(photo.bigPicUrl))) continue;
        CWebImageMgr::AddImage(photo.bigPicUrl, nullptr, 0, 0, false, false, false, false, *galleryId);
    }
    return 0;
}

}  // namespace

void FetchMissingArchivedPhotos(int32_t galleryId) {
    auto parameter = std::make_unique<int32_t>(galleryId);
    if (StartBackgroundWorker(&QueueMissingArchivedPhotos, parameter.get(), kFetchPriority)) parameter.release();
}
