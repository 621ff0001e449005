#include "service/SingleFileDownload.h"

#include "core/Trace.h"
#include "service/AppEvents.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"

#include <memory>

namespace {

const DWORD kDefaultTimeoutMs = 600000;

}  // namespace

int GetSingleFile(const std::wstring& host, const std::wstring& path, const std::wstring& file,
                  DWORD timeoutMs) {
    auto request = std::make_unique<SingleFileRequest>();
    request->host = host;
    request->path = path;
    request->file = file;
    const HANDLE thread = CreateThread(nullptr, 0, GetSingleFileProc, request.get(), 0, nullptr);
    if (thread == nullptr) return 0;

    const HANDLE waits[] = {thread, g_AppEvents[StopThreadsEvent]};
    const DWORD waited =
        WaitForMultipleObjects(2, waits, FALSE, timeoutMs != 0 ? timeoutMs : kDefaultTimeoutMs);
    int result = 0;
    if (waited == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        result = GetExitCodeThread(thread, &exitCode) && exitCode != 0 ? 1 : 0;
    } else {
        // Closing the handles makes the blocked WinInet call return; the
        // thread then cleans up after itself, and the request block stays
        // valid until it has.
        request->transfer.Cancel();
        WaitForSingleObject(thread, INFINITE);
    }
    CloseHandle(thread);
    return result;
}

DWORD WINAPI GetSingleFileProc(LPVOID parameter) {
    try {
        Trace(L"[GetSingleFileProc] enter to thread\r");
        auto* request = static_cast<SingleFileRequest*>(parameter);
        if (request->host.empty()) return 0;
        std::string reply;
        const int result = HttpGet(request->host, request->path, request->file, reply,
                                   CurrentRequestHeaders(), &request->transfer);
        Trace(L"[GetSingleFileProc] req: %s res:%d\r", request->path.c_str(), result);
        return static_cast<DWORD>(result);
    } catch (...) {
        Trace(L"[GetSingleFileProc] Exception\r");
        return 0;
    }
}
