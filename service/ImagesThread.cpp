// The image thread of the web image manager: takes the queued picture
// requests one after another, downloads what the cache lacks, decodes it and
// hands the bitmap to the window that asked.
#include "service/WebImageMgr.h"

#include "core/FileSystem.h"
#include "core/Globals.h"
#include "core/SqliteException.h"
#include "core/Trace.h"
#include "platform/aygshell/aygshell.h"
#include "service/AppEvents.h"
#include "service/FailedPictures.h"
#include "service/PictureCache.h"
#include "service/ServiceWindow.h"
#include "service/SingleFileDownload.h"
#include "store/DbManager.h"

#include <algorithm>
#include <atomic>

namespace {

const DWORD kOneShotDownloadMs = 30000;
const DWORD kPlainDownloadMs = 20000;
const DWORD kLongestRetryDelayMs = 60000;

std::atomic<uint8_t> g_MaxTries{5};
std::atomic<DWORD> g_FirstRetryDelayMs{2000};

bool Stopping() {
    return IsEventSet(g_AppEvents[StopThreadsEvent]);
}

// A photo of an archived gallery, or a picture that an archived article
// shows, goes into the archive as it loads, so that both open offline whole.
void KeepInArchive(const ImageRequest& request) {
    if (request.galleryId == 0 && request.archived == 0) return;
    try {
        if (request.galleryId != 0) {
            GetDbManager()->SavePhotoToArchive(request.galleryId, request.url, L"", L"");
        } else {
            GetDbManager()->KeepArchivedPicture(request.url);
        }
    } catch (const CppSQLite3Exception& error) {
        TraceSqliteException(error);
    }
}

// Hands the bitmap (or none) to the window; a bitmap that the window does
// not keep is deleted here, as is the picture of a request without one.
void Answer(const ImageRequest& request, HBITMAP bitmap) {
    if (request.window == nullptr) {
        if (bitmap != nullptr) DeleteObject(bitmap);
        return;
    }
    const LRESULT kept = SendMessageW(request.window, request.answer, WPARAM(request.key), LPARAM(bitmap));
    if (kept == 0 && bitmap != nullptr) DeleteObject(bitmap);
}

void PostProgress(WPARAM mode, LPARAM percent) {
    const HWND mainWindow = RequestNotifyWindow();
    if (mainWindow != nullptr) PostMessageW(mainWindow, WM_SET_PROGRESS, mode, percent);
}

GetOutcome Download(const ImageRequest& request, const std::wstring& path) {
    std::wstring host;
    std::wstring target;
    if (!SplitPictureUrl(request.url, host, target)) return GetOutcome::NotSent;
    if (!request.oneShot) return FetchSingleFile(host, target, path, kPlainDownloadMs);
    if (request.showProgress) PostProgress(2, 100);
    const GetOutcome outcome = FetchSingleFile(host, target, path, kOneShotDownloadMs);
    if (request.showProgress) PostProgress(0, 0);
    return outcome;
}

HBITMAP Decode(const ImageRequest& request, const std::wstring& path) {
    if (IsOwnSize(request.width, request.height)) return SHLoadImageFile(path.c_str());
    return DecodePictureInBox(path, request.width, request.height, request.useImagingFactory != 0);
}

bool IsDue(const ImageRequest& request, DWORD now) {
    return request.failures == 0 || int32_t(now - request.retryTick) >= 0;
}

enum class Next { TakeAnother, Sleep };

// A plain request that failed goes to the end of the queue to wait for its
// next try, or is given up after its last. Alone in the queue, it waits for
// the next AddImage (the thread sleeps).
Next RetryLater(ImageRequest request) {
    ++request.failures;
    if (request.failures >= g_MaxTries.load()) {
        Trace(L"[ImagesThread]given up CRC:%x %s\r", request.key, request.url.c_str());
        return Next::TakeAnother;
    }
    DWORD delay = g_FirstRetryDelayMs.load();
    for (uint8_t i = 1; i < request.failures && delay < kLongestRetryDelayMs; ++i) delay *= 2;
    request.retryTick = GetTickCount() + std::min(delay, kLongestRetryDelayMs);
    CLockHolder hold(g_ImageRequestsLock);
    g_ImageRequests.push_back(request);
    if (g_ImageRequests.size() > 1) return Next::TakeAnother;
    ResetEvent(g_AppEvents[AddNewImageEvent]);
    return Next::Sleep;
}

Next Handle(const ImageRequest& request) {
    const std::wstring path = PictureCachePath(request.key);
    bool fileWasThere = false;
    try {
        fileWasThere = FileExists(path);
        HBITMAP bitmap = fileWasThere ? Decode(request, path) : nullptr;
        // A cached file that does not decode is fetched again, and replaced
        // only by one that does.
        const bool asked = bitmap == nullptr && !Stopping() && !(request.remembersFailure && IsFailedPicture(request.url));
        if (asked) {
            GetOutcome outcome = GetOutcome::NotSent;
            bitmap = FetchIntoCache(
                path,
                [&](const std::wstring& file) {
                    outcome = Download(request, file);
                    return outcome == GetOutcome::Succeeded;
                },
                [&](const std::wstring& file) { return Decode(request, file); }, request.width, request.height);
            // A body that came and did not decode failed as much as no body.
            if (bitmap == nullptr && request.remembersFailure && outcome != GetOutcome::NotSent && !Stopping()) {
                RememberFailedPicture(request.url);
            }
        }
        if (Stopping()) {
            if (bitmap != nullptr) DeleteObject(bitmap);
            return Next::TakeAnother;
        }
        if (bitmap != nullptr) {
            KeepInArchive(request);
            Answer(request, bitmap);
            return Next::TakeAnother;
        }
    } catch (...) {
        Trace(L"[ImagesThread]Exception CRC:%x\r", request.key);
        if (!request.oneShot && fileWasThere) return Next::TakeAnother;
    }
    if (request.oneShot) {
        Answer(request, nullptr);
        return Next::TakeAnother;
    }
    return RetryLater(request);
}

}  // namespace

void CWebImageMgr::SetRetryPolicy(uint8_t maxTries, DWORD firstDelayMs) {
    g_MaxTries = std::max<uint8_t>(maxTries, 1);
    g_FirstRetryDelayMs = firstDelayMs;
}

DWORD WINAPI CWebImageMgr::ImagesThread(LPVOID) {
    // The stop event first: when both are set, the wait reports the first.
    const HANDLE waits[] = {g_AppEvents[StopThreadsEvent], g_AppEvents[AddNewImageEvent]};
    DWORD timeout = INFINITE;
    for (;;) {
        const DWORD waited = WaitForMultipleObjects(2, waits, FALSE, timeout);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_FAILED || (waited == WAIT_TIMEOUT && timeout == INFINITE)) {
            Trace(L"[ImagesThread]now finished\r");
            return 0;
        }
        timeout = INFINITE;
        for (;;) {
            if (Stopping()) {
                Trace(L"[ImagesThread]now finished\r");
                return 0;
            }
            ImageRequest request;
            bool taken = false;
            {
                CLockHolder hold(g_ImageRequestsLock);
                const DWORD now = GetTickCount();
                const auto due = std::find_if(g_ImageRequests.begin(), g_ImageRequests.end(),
                                              [now](const ImageRequest& queued) { return IsDue(queued, now); });
                if (due != g_ImageRequests.end()) {
                    request = *due;
                    g_ImageRequests.erase(due);
                    taken = true;
                } else {
                    // Nothing to do before the earliest retry or the next
                    // AddImage; tested and reset under the lock, so no
                    // request can slip in between.
                    ResetEvent(g_AppEvents[AddNewImageEvent]);
                    for (const ImageRequest& queued : g_ImageRequests) {
                        timeout = std::min<DWORD>(timeout, queued.retryTick - now);
                    }
                }
            }
            if (!taken) {
                if (timeout == INFINITE) Trace(L"[ImagesThread]now sleep\r");
                break;
            }
            if (Handle(request) == Next::Sleep) {
                Trace(L"[ImagesThread]now sleep\r");
                break;
            }
        }
    }
}
