// A GET into a file on a short-lived thread of its own, which the caller
// waits for with a time-out. A download that runs late, that is still
// running when the program stops (StopThreadsEvent) or whose caller's
// transfer is cancelled is given up: its transfer is cancelled and the
// caller returns at once, while the thread, which owns its request block,
// ends by itself later and leaves no file. No thread is terminated.
#pragma once

#include "service/HttpClient.h"
#include "service/HttpTransfer.h"

#include <windows.h>

#include <atomic>
#include <string>

// The parameter block of one download, shared by the caller and the thread.
struct SingleFileRequest {
    std::wstring host;
    std::wstring path;
    std::wstring file;
    std::wstring headers;  // taken by the caller, so the thread reads no global
    HttpTransfer transfer;
    std::atomic<GetOutcome> outcome{GetOutcome::NotSent};  // the thread's GET's
};

// How the download ended: Succeeded when the download thread ended by itself
// with success within the time-out (0 means 600000 ms); Failed when its GET
// went out and failed, or the time-out passed; NotSent when its GET never
// reached the host, StopThreadsEvent was set or the calling thread's transfer
// was cancelled. Sends the current request headers.
GetOutcome FetchSingleFile(const std::wstring& host, const std::wstring& path, const std::wstring& file,
                           DWORD timeoutMs);
// 1 when FetchSingleFile succeeded, else 0.
int GetSingleFile(const std::wstring& host, const std::wstring& path, const std::wstring& file,
                  DWORD timeoutMs);

// Thread procedure: HttpGet's result; 0 when the host is empty or an
// exception was caught.
DWORD WINAPI GetSingleFileProc(LPVOID parameter);
