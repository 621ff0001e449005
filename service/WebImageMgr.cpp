/*
 * Queues picture requests for an images thread, and also loads pictures directly from the picture
 * cache, the archive and the banner folder. StartImagesThread empties the shared queue and starts
 * the thread; Queue accepts requests only while that thread's handle is set, and wakes the thread
 * through AddNewImageEvent. StopImagesThread clears the handle, sets StopThreadsEvent and waits
 * for the thread to end. InitImaging and ReleaseImaging bracket the COM imaging factory's
 * lifetime. GetImage is the one path that downloads on the caller's own thread, and that download
 * is bounded by a time-out.
 */
#include "service/WebImageMgr.h"

#include "core/FileSystem.h"
#include "core/Globals.h"
#include "core/Lock.h"
#include "core/PictureLoading.h"
#include "core/SqliteException.h"
#include "core/Trace.h"
#include "platform/coredll/coredll.h"
#include "platform/imaging/imaging.h"
#include "service/AppEvents.h"
#include "service/FailedPictures.h"
#include "service/HttpClient.h"
#include "service/PictureCache.h"
#include "service/SentMessageWait.h"
#include "service/SingleFileDownload.h"
#include "store/DbManager.h"

#include <algorithm>
#include <atomic>

namespace {

const int kBelowNormalPriority = 4;
// GetImage's download is capped at this many milliseconds, which is 30 seconds.
const DWORD kTimedDownloadMs = 30000;

// Set from StartImagesThread until StopImagesThread. Queue refuses requests while it is null, so
// nothing is queued before a start or after a stop.
std::atomic<HANDLE> g_ImagesThreadHandle{nullptr};
// CoUninitialize only balances a CoInitializeEx that succeeded.
bool g_ComStarted = false;

}  // namespace

CWebImageMgr& CWebImageMgr::Instance() {
    // The instance is allocated once and never deleted, so it is still valid during static
    // destruction.
    static CWebImageMgr* instance = new CWebImageMgr();
    return *instance;
}

bool CWebImageMgr::InitImaging() {
    // Only the COM result decides whether ReleaseImaging uninitializes. The factory is still tried
    // when this call fails.
    const HRESULT started = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    g_ComStarted = SUCCEEDED(started);
    IImagingFactory* factory = nullptr;
    const HRESULT created = CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IImagingFactory, reinterpret_cast<void**>(&factory));
    // On failure false is returned and g_ImagingFactory is left as it was. COM stays initialized
    // until ReleaseImaging.
    if (FAILED(created) || factory == nullptr) return false;
    g_ImagingFactory = factory;
    return true;
}

void CWebImageMgr::ReleaseImaging() {
    // exchange leaves null behind, so a second call releases nothing.
    IImagingFactory* factory = g_ImagingFactory.exchange(nullptr);
    if (factory != nullptr) factory->Release();
    if (g_ComStarted) CoUninitialize();
    g_ComStarted = false;
}

bool CWebImageMgr::StartImagesThread() {
    // A start while the thread runs does nothing and answers true.
    if (g_ImagesThreadHandle.load() != nullptr) return true;
    {
        CLockHolder hold(g_ImageRequestsLock);
        // Requests left over from an earlier run are dropped before the new thread begins.
        g_ImageRequests.clear();
    }
    const HANDLE thread = CreateThread(nullptr, 0, ImagesThread, nullptr, 0, nullptr);
    if (thread == nullptr) return false;
    SetThreadPriority(thread, DesktopThreadPriority(kBelowNormalPriority));
    g_ImagesThreadHandle = thread;
    return true;
}

int32_t CWebImageMgr::StopImagesThread() {
    // The handle is taken first so that Queue refuses new requests during shutdown. The event is
    // set even when no thread runs, and the answer is always 1.
    const HANDLE thread = g_ImagesThreadHandle.exchange(nullptr);
    SetEvent(g_AppEvents[StopThreadsEvent]);
    if (thread == nullptr) return 1;
    // The thread may be waiting in WM_IMAGE_READY for a window of this
    // thread.
    WaitHandlingSentMessages(thread);
    CloseHandle(thread);
    return 1;
}

ImageRequest CWebImageMgr::RequestFor(const std::wstring& url, HWND window, int32_t width, int32_t height) {
    ImageRequest request;
    request.url = url;
    // The key is the one PictureKey gives the address. StoredImage looks up the cache file under
    // the same key.
    request.key = PictureKey(url);
    request.window = window;
    request.width = width;
    request.height = height;
    return request;
}

uint32_t CWebImageMgr::AddImage(const std::wstring& url, HWND window, int32_t width, int32_t height,
                                bool pushFront, bool oneShot, bool useImagingFactory, bool showProgress,
                                int32_t galleryId) {
    ImageRequest request = RequestFor(url, window, width, height);
    request.oneShot = oneShot ? 1 : 0;
    request.useImagingFactory = useImagingFactory ? 1 : 0;
    request.showProgress = showProgress ? 1 : 0;
    request.galleryId = galleryId;
    return Queue(request, pushFront);
}

uint32_t CWebImageMgr::AddArchivedArticlePicture(const std::wstring& url, HWND window, int32_t width,
                                                 int32_t height) {
    ImageRequest request = RequestFor(url, window, width, height);
    // An archived article's picture goes to the front of the queue, is answered once, decodes
    // through the imaging factory and is kept in the archive.
    request.oneShot = 1;
    request.useImagingFactory = 1;
    request.archived = 1;
    return Queue(request, true);
}

void CWebImageMgr::AddArchivedPicture(const std::wstring& url) {
    // With no window and no size there is nobody to answer; the picture is only to be kept in the
    // archive.
    ImageRequest request = RequestFor(url, nullptr, 0, 0);
    request.archived = 1;
    Queue(request, false);
}

uint32_t CWebImageMgr::AddCover(const std::wstring& url, HWND window) {
    ImageRequest request = RequestFor(url, window, 0, 0);
    request.answer = WM_COVER_READY;
    request.oneShot = 1;
    // A failure to fetch the cover is remembered, and the answer comes as WM_COVER_READY.
    request.remembersFailure = 1;
    return Queue(request, false);
}

uint32_t CWebImageMgr::Queue(const ImageRequest& request, bool pushFront) {
    // 0 means the request was not queued because no images thread runs.
    if (g_ImagesThreadHandle.load() == nullptr) return 0;
    CLockHolder hold(g_ImageRequestsLock);
    // One entry per picture, receiver and size: a list thumbnail and the
    // full-size picture of the same address are both answered, and a cover
    // and an article's picture of one window too.
    const auto queued = std::find_if(g_ImageRequests.begin(), g_ImageRequests.end(), [&](const ImageRequest& other) {
        return other.key == request.key && other.window == request.window && other.answer == request.answer &&
               other.width == request.width && other.height == request.height;
    });
    if (queued != g_ImageRequests.end()) {
        // The one queued is kept in the archive too when this one would be.
        queued->archived |= request.archived;
    } else {
        if (pushFront) {
            g_ImageRequests.push_front(request);
        } else {
            g_ImageRequests.push_back(request);
        }
        Trace(L"[IMG]AddImage CRC:%x %s\r", request.key, request.url.c_str());
    }
    // Set under the lock, so that the thread's test for an empty queue and
    // its reset of the event cannot fall between the two.
    SetEvent(g_AppEvents[AddNewImageEvent]);
    return request.key;
}

HBITMAP CWebImageMgr::StoredImage(const std::wstring& url, int32_t width, int32_t height, bool useImagingFactory) {
    return PictureFile(PictureCachePath(PictureKey(url)), width, height, useImagingFactory);
}

void CWebImageMgr::KeepCachedInArchive(const std::wstring& url) {
    // The cached copy is handed to the store only for a non-empty address with no archived file
    // yet and with a cache file present.
    if (url.empty() || FileExists(ArchivedPicturePath(url)) || !FileExists(PictureCachePath(PictureKey(url)))) return;
    try {
        GetDbManager()->KeepArchivedPicture(url);
    } catch (const CppSQLite3Exception& error) {
        TraceSqliteException(error);
    }
}

HBITMAP CWebImageMgr::ArchivedImage(const std::wstring& url, int32_t width, int32_t height, bool useImagingFactory) {
    KeepCachedInArchive(url);
    return PictureFile(ArchivedPicturePath(url), width, height, useImagingFactory);
}

HBITMAP CWebImageMgr::PictureFile(const std::wstring& path, int32_t width, int32_t height, bool useImagingFactory) {
    if (!FileExists(path)) return nullptr;
    // When IsOwnSize accepts the width and height, the file loads at its own size; otherwise it is
    // decoded into the width-by-height box.
    if (IsOwnSize(width, height)) return LoadImageFile(path);
    return DecodePictureInBox(path, width, height, useImagingFactory);
}

HBITMAP CWebImageMgr::GetImage(const std::wstring& url, const std::wstring& folder) {
    const std::wstring path = BannerPicturePath(url, folder);
    bool downloaded = false;
    if (!FileExists(path)) {
        // An address remembered as failed is not fetched again; the answer is null at once.
        if (IsFailedPicture(url)) return nullptr;
        std::wstring host;
        std::wstring target;
        if (!SplitPictureUrl(url, host, target)) return nullptr;
        // The caller is the UI thread, asked by a viewer: a host that the
        // banner names must not hold it for longer than the time-out.
        const GetOutcome outcome = FetchSingleFile(host, target, path, kTimedDownloadMs);
        if (outcome != GetOutcome::Succeeded) {
            // Only a Failed outcome is remembered. Any other unsuccessful outcome leaves the
            // address free to be tried on the next call.
            if (outcome == GetOutcome::Failed) RememberFailedPicture(url);
            return nullptr;
        }
        downloaded = true;
    }
    HBITMAP bitmap = LoadImageFile(path);
    // Only a file fetched here is dropped; the banner folder's own files
    // belong to the advertising.
    if (bitmap == nullptr && downloaded) {
        // A fetched file that does not decode is deleted and its address remembered, so the next
        // call neither loads it nor downloads it again.
        DeleteFileW(path.c_str());
        RememberFailedPicture(url);
    }
    return bitmap;
}
