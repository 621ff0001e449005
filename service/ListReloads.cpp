// The reloads that rebuild the global lists from the database, the picture
// loaders of the catalogue records and the look-ups by id.
#include "service/UpdateDispatcher.h"

#include "core/Globals.h"
#include "core/Hashes.h"
#include "core/SqliteException.h"
#include "core/Trace.h"
#include "service/DocumentQueue.h"
#include "service/PictureCache.h"
#include "service/ServiceWindow.h"
#include "service/WebImageMgr.h"
#include "store/DbManager.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <type_traits>
#include <utility>

namespace {

// What a reader gave: the records read (before a failure, those read until
// it) and the statistics page of what it read (none: the list keeps its
// page; a reader that failed gives none).
template <typename Record>
struct ReadRecordsResult {
    std::vector<Record> records;
    std::optional<int32_t> page;
    bool complete = false;  // the reader ended without failing
};

// read(records), which answers the page of what it read or nothing, with
// the failure of a reader kept inside.
template <typename Record, typename Read>
ReadRecordsResult<Record> ReadRecords(const wchar_t* what, Read&& read) {
    ReadRecordsResult<Record> result;
    try {
        if constexpr (std::is_void_v<decltype(read(result.records))>) {
            read(result.records);
        } else {
            result.page = read(result.records);
        }
        result.complete = true;
    } catch (const CppSQLite3Exception& error) {
        TraceSqliteException(error);
    } catch (...) {
        Trace(L"[%s] reading failed\r", what);
    }
    return result;
}

// The records and their page go into the list together. True when every
// record was read.
template <typename Record>
bool TakeRecords(SharedRecordList<Record>& list, ReadRecordsResult<Record>&& read) {
    list.Replace(std::move(read.records), read.page);
    return read.complete;
}

template <typename Record, typename Read>
bool RebuildList(SharedRecordList<Record>& list, const wchar_t* what, Read&& read) {
    return TakeRecords(list, ReadRecords<Record>(what, std::forward<Read>(read)));
}

// Rebuilds the list when its dirty flag is set; the flag is cleared only by
// a read that succeeded, so a failed one is tried again by the next call.
template <typename Record, typename Read>
void RebuildWhenDirty(std::atomic<int32_t>& dirty, SharedRecordList<Record>& list, const wchar_t* what,
                      Read&& read) {
    if (dirty.exchange(0) == 0) return;
    if (!RebuildList(list, what, std::forward<Read>(read))) dirty = 1;
}

// The list's articles; the ones still due go to the document thread.
template <typename Read>
void ReloadDocs(SharedRecordList<ListItem>& list, const wchar_t* what, Read&& read) {
    std::vector<int32_t> due;
    RebuildList(list, what, [&](std::vector<ListItem>& items) { return read(items, due); });
    if (!due.empty()) QueueDocuments(due);
}

// Each record's full-size picture as the picture cache holds it; the
// addresses of those it lacks (without repeats).
template <typename Record>
std::vector<std::wstring> LoadPictures(std::vector<Record>& records) {
    std::vector<std::wstring> missing;
    for (Record& record : records) {
        if (record.imageUrl.empty() || record.image != nullptr) continue;
        record.image = CWebImageMgr::Instance().StoredImage(record.imageUrl, 0, 0, false);
        if (record.image == nullptr && std::find(missing.begin(), missing.end(), record.imageUrl) == missing.end()) {
            missing.push_back(record.imageUrl);
        }
    }
    return missing;
}

// The image thread fetches the missing pictures and hands them to the main
// window, which gives them to the lists (AdoptCataloguePicture). Asked once
// the list holds the records, so that no picture arrives before them.
void AskForPictures(const std::vector<std::wstring>& missing) {
    const HWND mainWindow = RequestNotifyWindow();
    if (mainWindow == nullptr) return;
    for (const std::wstring& url : missing) CWebImageMgr::AddCover(url, mainWindow);
}

// The picture goes to each record of the list that lacks it: the first takes
// the bitmap, the others one of their own from the cache, where the image
// thread has put it. True when one took the bitmap itself.
template <typename Record>
bool AdoptPicture(SharedRecordList<Record>& list, uint32_t key, HBITMAP bitmap, bool taken) {
    return list.Edit([&](std::vector<Record>& records) {
        bool tookIt = false;
        for (Record& record : records) {
            if (record.image != nullptr || record.imageUrl.empty() || PictureKey(record.imageUrl) != key) continue;
            if (taken) {
                record.image = CWebImageMgr::Instance().StoredImage(record.imageUrl, 0, 0, false);
            } else {
                record.image = bitmap;
                taken = tookIt = true;
            }
        }
        return tookIt;
    });
}

template <typename Record>
std::optional<std::wstring> FindName(const SharedRecordList<Record>& list, int32_t id) {
    return list.Read([id](const std::vector<Record>& records) -> std::optional<std::wstring> {
        for (const Record& record : records) {
            if (record.id == id) return record.name;
        }
        return std::nullopt;
    });
}

}  // namespace

void ReloadNewsList() {
    RebuildList(g_NewsItems, L"ReadNewsList",
                [](std::vector<ListItem>& items) { return GetDbManager()->ReadNewsList(items); });
}

void ReloadRubricList() {
    ReadRecordsResult<RubricRecord> rubrics = ReadRecords<RubricRecord>(
        L"ReadRubricList", [](std::vector<RubricRecord>& records) { return GetDbManager()->ReadRubricList(records); });
    const std::vector<std::wstring> missing = LoadRubricImages(rubrics.records);
    TakeRecords(g_RubricList, std::move(rubrics));
    AskForPictures(missing);
}

void ReloadThemeList() {
    RebuildList(g_ThemeList, L"ReadThemeList",
                [](std::vector<ThemeRecord>& themes) { return GetDbManager()->ReadThemeList(themes); });
}

void ReloadIssueList() {
    ReadRecordsResult<IssueRecord> issues = ReadRecords<IssueRecord>(
        L"ReadIssueList", [](std::vector<IssueRecord>& records) { return GetDbManager()->ReadIssueList(records); });
    const std::vector<std::wstring> missing = LoadIssueImages(issues.records);
    TakeRecords(g_IssueList, std::move(issues));
    AskForPictures(missing);
}

void ReloadEventGalleryList() {
    RebuildList(g_GalleryList, L"ReadGalleryList",
                [](std::vector<GalleryListRecord>& galleries) { return GetDbManager()->ReadGalleryList(galleries); });
}

void ReloadGalleryPhotos(int32_t galleryId) {
    RebuildList(g_GalleryPhotos, L"ReadGalleryPhotos", [galleryId](std::vector<PhotoRecord>& photos) {
        GetDbManager()->ReadGalleryPhotos(galleryId, photos);
    });
}

bool ReloadArchivedGalleryPhotos(int32_t galleryId) {
    ReadRecordsResult<PhotoRecord> read = ReadRecords<PhotoRecord>(
        L"ReadArchivedPhotos",
        [galleryId](std::vector<PhotoRecord>& photos) { GetDbManager()->ReadArchivedPhotos(galleryId, photos); });
    if (read.records.empty()) return false;
    TakeRecords(g_GalleryPhotos, std::move(read));
    return true;
}

void ReloadRubricDocs(int32_t rubricId) {
    ReloadDocs(g_RubricDocs, L"ReadRubricArticles", [rubricId](std::vector<ListItem>& items, std::vector<int32_t>& due) {
        return GetDbManager()->ReadRubricArticles(rubricId, items, &due);
    });
}

void ReloadThemeDocs(int32_t themeId) {
    ReloadDocs(g_ThemeDocs, L"ReadThemeArticles", [themeId](std::vector<ListItem>& items, std::vector<int32_t>& due) {
        return GetDbManager()->ReadThemeArticles(themeId, items, &due);
    });
}

void ReloadIssueDocs(int32_t issueId) {
    ReloadDocs(g_IssueDocs, L"ReadIssueArticles", [issueId](std::vector<ListItem>& items, std::vector<int32_t>& due) {
        return GetDbManager()->ReadIssueArticles(issueId, items, &due);
    });
}

void ReloadCurrentArticle(int32_t documentId) {
    ArticleRecord article;
    try {
        GetDbManager()->ReadArticle(documentId, article);
    } catch (const CppSQLite3Exception& error) {
        TraceSqliteException(error);
    }
    g_CurrentArticle.Set(std::move(article));
}

int32_t ReloadArchiveList(int32_t kind) {
    Hashes& hashes = GetHashes();
    if (kind == 1) {
        RebuildWhenDirty(hashes.archivedDocsDirty, g_ArchivedDocs, L"ReadArchivedDocs",
                         [](std::vector<ListItem>& items) { GetDbManager()->ReadArchivedDocs(items); });
    } else {
        RebuildWhenDirty(hashes.archivedGalleriesDirty, g_ArchivedGalleries, L"ReadArchivedGalleries",
                         [](std::vector<ArchivedGallery>& galleries) {
                             GetDbManager()->ReadArchivedGalleries(galleries);
                         });
    }
    return kUpdateReady;
}

std::vector<std::wstring> LoadRubricImages(std::vector<RubricRecord>& rubrics) {
    return LoadPictures(rubrics);
}

std::vector<std::wstring> LoadIssueImages(std::vector<IssueRecord>& issues) {
    return LoadPictures(issues);
}

bool AdoptCataloguePicture(uint32_t key, HBITMAP bitmap) {
    if (bitmap == nullptr) return false;
    const bool rubric = AdoptPicture(g_RubricList, key, bitmap, false);
    return AdoptPicture(g_IssueList, key, bitmap, rubric) || rubric;
}

bool FindRubricImage(int32_t rubricId, const std::function<void(HBITMAP)>& draw) {
    return g_RubricList.Read([&](const std::vector<RubricRecord>& rubrics) {
        for (const RubricRecord& rubric : rubrics) {
            if (rubric.id != rubricId) continue;
            if (rubric.image == nullptr) return false;
            draw(rubric.image);
            return true;
        }
        return false;
    });
}

std::optional<std::wstring> FindRubricName(int32_t rubricId) {
    return FindName(g_RubricList, rubricId);
}

std::optional<std::wstring> FindThemeName(int32_t themeId) {
    return FindName(g_ThemeList, themeId);
}

std::optional<std::wstring> FindIssueName(int32_t issueId) {
    return FindName(g_IssueList, issueId);
}
