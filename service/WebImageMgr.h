// Pictures named by the data (list thumbnails, rubric and issue pictures,
// gallery photos, pictures in articles and banner HTML), fetched from their
// own addresses, kept in the picture cache so that they show offline, and
// decoded into GDI bitmaps at the size the screen asks for:
//
// - asynchronously: a window queues a request with AddImage; the image
//   thread downloads and decodes the pictures one after another and sends
//   each bitmap to the window that asked with WM_IMAGE_READY, or
//   WM_COVER_READY for a catalogue picture (AddCover) (wParam the
//   key, lParam the bitmap, or 0 for a one-shot request that failed). A
//   receiver that keeps the bitmap answers nonzero and owns it from then on;
//   an answer of 0 makes the image thread delete it;
// - synchronously: StoredImage reads the picture cache only; GetImage
//   (banner picture folder) returns a bitmap on the caller's thread,
//   downloading first when the file is missing.
//
// The manager also owns the platform's imaging factory (g_ImagingFactory).
// Its state is global: the queue g_ImageRequests under g_ImageRequestsLock.
#pragma once

#include "core/ImageRequest.h"

#include <windows.h>

#include <cstdint>
#include <string>

class CWebImageMgr {
public:
    // The object on which the synchronous operations are called; created on
    // first use and never freed.
    static CWebImageMgr& Instance();

    // Starts COM on the calling thread and creates the imaging factory; true
    // when the factory exists.
    static bool InitImaging();
    // Releases the factory and ends COM on the calling thread.
    static void ReleaseImaging();

    // Empties the queue and starts the image thread (below normal priority);
    // true when it runs.
    static bool StartImagesThread();
    // Sets StopThreadsEvent (which also breaks off a running download) and
    // waits for the thread to end, meanwhile handling the messages that the
    // thread sends to this thread's windows; 1.
    static int32_t StopImagesThread();

    // Queues a picture for the window and returns its key; 0 when the image
    // thread does not exist. A request for the same picture, window and size
    // that is still queued is not queued again. pushFront: ahead of the
    // queued requests. oneShot: a failure is answered instead of retried,
    // and the download may take 30 s instead of 20 s. useImagingFactory:
    // fitted into the box instead of stretched. showProgress: a one-shot
    // download shows the progress line without locking input. galleryId:
    // a photo of that gallery, copied into the archive once it loads when
    // the gallery is archived. Without a window the picture is only fetched
    // (and kept by its archived gallery), nothing is answered.
    static uint32_t AddImage(const std::wstring& url, HWND window, int32_t width, int32_t height,
                             bool pushFront, bool oneShot, bool useImagingFactory, bool showProgress,
                             int32_t galleryId = 0);

    // Queues a catalogue cover for the window at its own size, answered with
    // WM_COVER_READY: a failure is answered (bitmap 0), and an address whose request went out and failed
    // is not asked again until the connection changes (FailedPictures.h).
    // The key, or 0 when the image thread does not exist.
    static uint32_t AddCover(const std::wstring& url, HWND window);
    // As AddImage (to the front, one-shot, fitted into the box, no
    // progress) for a picture that the archive's copy of an article shows
    // and the archive lacks: kept in the archive once it loads, as
    // KeepArchivedPicture allows.
    static uint32_t AddArchivedArticlePicture(const std::wstring& url, HWND window, int32_t width, int32_t height);
    // Fetches a picture that an archived article or gallery names into the
    // cache in the background and copies it into the archive once it
    // loads; nothing is answered.
    static void AddArchivedPicture(const std::wstring& url);

    // The picture as the cache holds it, never downloaded: at its own size
    // for 0 x 0, else as for AddImage. A bitmap that the caller owns, or 0
    // when the cache has no file that decodes (the image thread fetches it).
    HBITMAP StoredImage(const std::wstring& url, int32_t width, int32_t height, bool useImagingFactory);
    // A picture that the archive lacks and the cache holds is copied into
    // the archive when an archived row names it (KeepArchivedPicture): a
    // save that found it missing is made whole by a later read. Store
    // failures are traced.
    static void KeepCachedInArchive(const std::wstring& url);
    // The same as StoredImage from the archive's copy of the picture
    // (ArchivedPicturePath), kept from the cache first (KeepCachedInArchive).
    HBITMAP ArchivedImage(const std::wstring& url, int32_t width, int32_t height, bool useImagingFactory);
    // The picture at its own size from program folder + folder + the MD5 name
    // of the address, downloaded first when missing (given up after 30 s,
    // or when the program stops); a bitmap that the caller owns, or 0. An
    // address whose request went out and gave no picture is not asked again
    // until the connection changes (FailedPictures.h).
    HBITMAP GetImage(const std::wstring& url, const std::wstring& folder);

    // The image thread's procedure (no parameter; exit code 0).
    static DWORD WINAPI ImagesThread(LPVOID parameter);

    // A plain request that fails is tried again after firstDelayMs, then
    // after twice as long each time, at most maxTries times in all.
    static void SetRetryPolicy(uint8_t maxTries, DWORD firstDelayMs);

private:
    CWebImageMgr() = default;
    // A request for the picture and window, at that size, with no flags.
    static ImageRequest RequestFor(const std::wstring& url, HWND window, int32_t width, int32_t height);
    static uint32_t Queue(const ImageRequest& request, bool pushFront);
    static HBITMAP PictureFile(const std::wstring& path, int32_t width, int32_t height, bool useImagingFactory);
};
