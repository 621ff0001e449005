// One queued picture download of the web image manager. A plain record, kept
// here beside the other process-wide records so that the request queue can
// take its place among the globals.
#pragma once

#include "core/Messages.h"

#include <windows.h>

#include <cstdint>
#include <string>

struct ImageRequest {
    std::wstring url;       // the picture's address as the data give it
    uint32_t key = 0;       // Crc32 of the address: the cache file's name and the picture's id
    HWND window = nullptr;  // receives the answer
    UINT answer = WM_IMAGE_READY;  // or WM_COVER_READY: what asked for it
    int32_t width = 0;      // 0 x 0: the picture at its own size
    int32_t height = 0;
    uint8_t oneShot = 0;            // a failure is answered instead of retried
    uint8_t useImagingFactory = 0;  // fitted into the box instead of stretched
    uint8_t showProgress = 0;       // a one-shot download shows the progress line
    uint8_t remembersFailure = 0;   // a failed address is not asked again (FailedPictures.h)
    uint8_t failures = 0;           // failed tries of a plain request so far
    DWORD retryTick = 0;            // a failed plain request waits until this tick
    int32_t galleryId = 0;          // not 0: a photo that an archived gallery keeps once it loads
    uint8_t archived = 0;           // a picture that an archived article or gallery names, kept once it loads
};
