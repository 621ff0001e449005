/*
 * Queues the photos of a gallery that the archive lacks with the web image manager, reading the
 * gallery's photo list from the store. FetchMissingArchivedPhotos does both steps on a background
 * worker. FetchArchivedGallery reads the list on the caller's thread and falls back to a worker,
 * which asks for the list, only when the store holds no photos.
 */
#include "service/ArchivedPhotoFetch.h"

#include "core/FileSystem.h"
#include "core/SqliteException.h"
#include "service/ListWorkers.h"
#include "service/WebImageMgr.h"
#include "service/WorkerThreads.h"
#include "store/DbManager.h"

#include <optional>
#include <vector>

namespace {

// The device's "below normal" thread priority.
const int kFetchPriority = 4;

// None when the store failed (traced).
std::optional<std::vector<PhotoRecord>> ArchivedPhotos(int32_t galleryId) {
    std::vector<PhotoRecord> photos;
    try {
        GetDbManager()->ReadArchivedPhotos(galleryId, photos);
    } catch (const CppSQLite3Exception& error) {
        // A store failure is traced and reported as none, so callers queue nothing rather than
        // treat it as an empty gallery.
        TraceSqliteException(error);
        return std::nullopt;
    }
    return photos;
}

void QueueMissing(const std::vector<PhotoRecord>& photos, int32_t galleryId) {
    for (const PhotoRecord& photo : photos) {
        // Photos with no address, or whose archive copy already exists, are skipped.
        if (photo.bigPicUrl.empty() || FileExists(ArchivedPicturePath(photo.bigPicUrl))) continue;
        CWebImageMgr::AddImage(photo.bigPicUrl, nullptr, 0, 0, false, false, false, false, galleryId);
    }
}

DWORD WINAPI QueueMissingArchivedPhotos(LPVOID parameter) {
    // The gallery id travels in the thread parameter itself (IdParameter) and is cast back here.
    const auto galleryId = static_cast<int32_t>(reinterpret_cast<intptr_t>(parameter));
    if (const auto photos = ArchivedPhotos(galleryId)) QueueMissing(*photos, galleryId);
    return 0;
}

}  // namespace

void FetchMissingArchivedPhotos(int32_t galleryId) {
    StartBackgroundWorker(&QueueMissingArchivedPhotos, IdParameter(galleryId), kFetchPriority);
}

void FetchArchivedGallery(int32_t galleryId) {
    const auto photos = ArchivedPhotos(galleryId);
    if (!photos) return;
    if (!photos->empty()) {
        QueueMissing(*photos, galleryId);
        return;
    }
    // Its worker queues the photos once their list is stored; it speaks for
    // no request of the reader's.
    StartBackgroundWorker(ArchivedGalleryUpdateThread, IdParameter(galleryId), kFetchPriority);
}

void FetchArchivedArticle(const ArticleRecord& article) {
    if (!article.innerUrl.empty() && !FileExists(ArchivedPicturePath(article.innerUrl))) {
        CWebImageMgr::AddArchivedPicture(article.innerUrl);
    }
    if (article.galleryId != 0) FetchArchivedGallery(article.galleryId);
}
