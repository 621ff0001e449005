#include "service/WebImageMgr.h"

#include "core/FileSystem.h"
#include "core/Globals.h"
#include "core/Lock.h"
#include "core/PictureLoading.h"
#include "core/Trace.h"
#include "platform/coredll/coredll.h"
#include "platform/imaging/imaging.h"
#include "service/AppEvents.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "service/PictureCache.h"
#include "service/SentMessageWait.h"
#include "service/SingleFileDownload.h"

#include <algorithm>
#include <atomic>
#include <set>

namespace {

const int kBelowNormalPriority = 4;
const DWORD kTimedDownloadMs = 30000;

std::atomic<HANDLE> g_ImagesThreadHandle{nullptr};
// CoUninitialize only balances a CoInitializeEx that succeeded.
bool g_ComStarted = false;

// The cached picture at its own size, scaled to percent of it when percent
// is not 0.
HBITMAP DecodeOwnSize(const std::wstring& path, int32_t percent) {
    HBITMAP bitmap = LoadImageFile(path);
    if (bitmap == nullptr || percent == 0) return bitmap;
    BITMAP info{};
    const bool measured = GetObjectW(bitmap, sizeof(info), &info) != 0;
    DeleteObject(bitmap);
    if (!measured) return nullptr;
    return LoadImageAsDib(path, info.bmWidth * percent / 100, info.bmHeight * percent / 100);
}

HBITMAP DecodeCached(const std::wstring& path, int32_t width, int32_t height, int32_t percent,
                     bool useImagingFactory) {
    if (IsOwnSize(width, height)) return DecodeOwnSize(path, percent);
    return DecodePictureInBox(path, width, height, useImagingFactory);
}

// The banner picture addresses that gave no picture, until the program
// ends: each try holds the UI thread for up to the time-out, and the viewer
// asks again at every layout.
class FailedAddresses {
public:
    bool Holds(const std::wstring& url) {
        CLockHolder hold(lock_);
        return urls_.count(url) != 0;
    }
    void Add(const std::wstring& url) {
        CLockHolder hold(lock_);
        urls_.insert(url);
    }

private:
    CLock lock_;
    std::set<std::wstring> urls_;
};

// Never destroyed: the program may still ask while it exits.
FailedAddresses& FailedBannerPictures() {
    static FailedAddresses* const failed = new FailedAddresses();
    return *failed;
}

}  // namespace

CWebImageMgr& CWebImageMgr::Instance() {
    static CWebImageMgr* instance = new CWebImageMgr();
    return *instance;
}

bool CWebImageMgr::InitImaging() {
    const HRESULT started = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    g_ComStarted = SUCCEEDED(started);
    IImagingFactory* factory = nullptr;
    const HRESULT created = CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IImagingFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(created) || factory == nullptr) return false;
    g_ImagingFactory = factory;
    return true;
}

void CWebImageMgr::ReleaseImaging() {
    IImagingFactory* factory = g_ImagingFactory.exchange(nullptr);
    if (factory != nullptr) factory->Release();
    if (g_ComStarted) CoUninitialize();
    g_ComStarted = false;
}

bool CWebImageMgr::StartImagesThread() {
    if (g_ImagesThreadHandle.load() != nullptr) return true;
    {
        CLockHolder hold(g_ImageRequestsLock);
        g_ImageRequests.clear();
    }
    const HANDLE thread = CreateThread(nullptr, 0, ImagesThread, nullptr, 0, nullptr);
    if (thread == nullptr) return false;
    SetThreadPriority(thread, DesktopThreadPriority(kBelowNormalPriority));
    g_ImagesThreadHandle = thread;
    return true;
}

int32_t CWebImageMgr::StopImagesThread() {
    const HANDLE thread = g_ImagesThreadHandle.exchange(nullptr);
    SetEvent(g_AppEvents[StopThreadsEvent]);
    if (thread == nullptr) return 1;
    // The thread may be waiting in WM_IMAGE_READY for a window of this
    // thread.
    WaitHandlingSentMessages(thread);
    CloseHandle(thread);
    return 1;
}

uint32_t CWebImageMgr::AddImage(const std::wstring& url, HWND window, int32_t width, int32_t height,
                                bool pushFront, bool oneShot, bool useImagingFactory, bool showProgress,
                                int32_t galleryId) {
    if (g_ImagesThreadHandle.load() == nullptr) return 0;
    ImageRequest request;
    request.url = url;
    request.key = PictureKey(url);
    request.window = window;
    request.width = width;
    request.height = height;
    request.oneShot = oneShot ? 1 : 0;
    request.useImagingFactory = useImagingFactory ? 1 : 0;
    request.showProgress = showProgress ? 1 : 0;
    request.galleryId = galleryId;

    CLockHolder hold(g_ImageRequestsLock);
    // One entry per picture, window and size: a list thumbnail and the
    // full-size picture of the same address are both answered.
    const bool queued = std::any_of(g_ImageRequests.begin(), g_ImageRequests.end(), [&](const ImageRequest& other) {
        return other.key == request.key && other.window == window && other.width == width &&
               other.height == height;
    });
    if (!queued) {
        if (pushFront) {
            g_ImageRequests.push_front(request);
        } else {
            g_ImageRequests.push_back(request);
        }
        Trace(L"[IMG]AddImage CRC:%x %s\r", request.key, url.c_str());
    }
    // Set under the lock, so that the thread's test for an empty queue and
    // its reset of the event cannot fall between the two.
    SetEvent(g_AppEvents[AddNewImageEvent]);
    return request.key;
}

HBITMAP CWebImageMgr::GetImageEx(const std::wstring& url, int32_t width, int32_t height, int32_t percent,
                                 bool useImagingFactory, bool withTimeout) {
    Trace(L"[CWebImageMgr::GetImageEx] url:%s\r", url.c_str());
    const std::wstring path = PictureCachePath(PictureKey(url));
    if (FileExists(path)) {
        HBITMAP bitmap = DecodeCached(path, width, height, percent, useImagingFactory);
        // Otherwise the file is fetched again, and replaced once it arrived.
        if (bitmap != nullptr) return bitmap;
    }
    std::wstring host;
    std::wstring target;
    if (!SplitPictureUrl(url, host, target)) return nullptr;
    const auto download = [&](const std::wstring& file) {
        if (withTimeout) return GetSingleFile(host, target, file, kTimedDownloadMs) == 1;
        std::string unused;
        return HttpGet(host, target, file, unused, CurrentRequestHeaders()) == 1;
    };
    const auto decode = [&](const std::wstring& file) { return DecodeCached(file, width, height, 0, useImagingFactory); };
    return FetchIntoCache(path, download, decode, width, height);
}

HBITMAP CWebImageMgr::GetImage(const std::wstring& url, const std::wstring& folder) {
    const std::wstring path = BannerPicturePath(url, folder);
    bool downloaded = false;
    if (!FileExists(path)) {
        if (FailedBannerPictures().Holds(url)) return nullptr;
        std::wstring host;
        std::wstring target;
        // The caller is the UI thread, asked by a viewer: a host that the
        // banner names must not hold it for longer than the time-out.
        if (!SplitPictureUrl(url, host, target) || GetSingleFile(host, target, path, kTimedDownloadMs) != 1) {
            FailedBannerPictures().Add(url);
            return nullptr;
        }
        downloaded = true;
    }
    HBITMAP bitmap = LoadImageFile(path);
    // Only a file fetched here is dropped; the banner folder's own files
    // belong to the advertising.
    if (bitmap == nullptr && downloaded) {
        DeleteFileW(path.c_str());
        FailedBannerPictures().Add(url);
    }
    return bitmap;
}
