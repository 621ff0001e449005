// A GET into a file on a short-lived thread of its own, which the caller
// waits for with a time-out. A download that runs late, or that is still
// running when the program stops (StopThreadsEvent), is broken off by
// closing its WinInet handles and then waited for; no thread is terminated.
#pragma once

#include "service/HttpTransfer.h"

#include <windows.h>

#include <string>

// The parameter block of one download; the caller owns it and frees it
// after the download thread has ended.
struct SingleFileRequest {
    std::wstring host;
    std::wstring path;
    std::wstring file;
    HttpTransfer transfer;
};

// 1 when the download thread ended by itself with success; 0 after the
// time-out (0 means 600000 ms), when StopThreadsEvent is set or the wait
// fails. Sends the current request headers.
int GetSingleFile(const std::wstring& host, const std::wstring& path, const std::wstring& file,
                  DWORD timeoutMs);

// Thread procedure: HttpGet's result; 0 when the host is empty or an
// exception was caught.
DWORD WINAPI GetSingleFileProc(LPVOID parameter);
