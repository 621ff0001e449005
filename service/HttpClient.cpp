#include "service/HttpClient.h"

#include "core/TextUtils.h"
#include "service/HeaderText.h"
#include "service/HttpSession.h"
#include "service/HttpTransfer.h"
#include "service/ResponseBody.h"
#include "service/ServiceAddress.h"
#include "service/ServiceWindow.h"

#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

const DWORD kGetFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
const DWORD kPostFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;
const wchar_t kHttpVersion[] = L"HTTP/1.0";
const wchar_t kFormContentType[] = L"Content-Type:application/x-www-form-urlencoded";

HINTERNET OpenRequest(HINTERNET session, const std::wstring& host, const wchar_t* verb,
                      const std::wstring& path, DWORD flags, HttpTransfer& handles) {
    std::wstring hostName;
    uint16_t port = 80;
    SplitHostPort(host, hostName, port);
    const HINTERNET connection = InternetConnectW(session, hostName.c_str(), port, nullptr, nullptr,
                                                  INTERNET_SERVICE_HTTP, 0, 0);
    if (!handles.Track(connection)) return nullptr;
    const wchar_t* acceptTypes[] = {L"*/*", nullptr};
    const HINTERNET request =
        HttpOpenRequestW(connection, verb, path.c_str(), kHttpVersion, nullptr, acceptTypes, flags, 0);
    return handles.Track(request) ? request : nullptr;
}

// Error pages of web servers come with a body too; only 2xx is a reply.
bool HasSuccessStatus(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof(status);
    const DWORD query = HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER;
    return HttpQueryInfoW(request, query, &status, &size, nullptr) && status >= 200 && status < 300;
}

// 0 when the reply has none.
DWORD ContentLength(HINTERNET request) {
    DWORD length = 0;
    DWORD size = sizeof(length);
    const DWORD query = HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER;
    return HttpQueryInfoW(request, query, &length, &size, nullptr) ? length : 0;
}

// A read that returns after the transfer was cancelled counts as failed:
// the blocked call may still have brought bytes. Each read takes only what
// has arrived (waiting for at least one byte), so a slow body is checked for
// a cancel between its pieces even where closing the handles does not break
// off a blocked read.
ChunkReader ReaderOf(HINTERNET request, const HttpTransfer& handles) {
    return [request, &handles](char* buffer, DWORD wanted, DWORD* got) {
        DWORD available = 0;
        if (!InternetQueryDataAvailable(request, &available, 0, 0) || handles.IsCancelled()) return false;
        if (available == 0) {
            *got = 0;
            return true;
        }
        return InternetReadFile(request, buffer, std::min(wanted, available), got) != FALSE &&
               !handles.IsCancelled();
    };
}

int ReadToMemory(HINTERNET request, const HttpTransfer& handles, DWORD length, std::string& reply) {
    reply.clear();
    const ChunkSink append = [&reply](const char* data, DWORD size) {
        AppendUpToZero(reply, data, size);
        return true;
    };
    const BodyTransfer body = ReadBody(ReaderOf(request, handles), length, kGetChunkSize, append);
    if (body.total > 0 && body.complete) return 1;
    reply.clear();
    return 0;
}

// Beside the file and unique in the process, so that two threads fetching
// the same file never write into one temporary file.
std::wstring TemporaryNameFor(const std::wstring& file) {
    static std::atomic<uint32_t> counter{0};
    return file + L"." + HexToWString(GetCurrentThreadId()) + HexToWString(++counter);
}

int ReadToFile(HINTERNET request, const HttpTransfer& handles, DWORD length, const std::wstring& file) {
    const std::wstring temporary = TemporaryNameFor(file);
    const HANDLE out = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return 0;
    const ChunkSink write = [out](const char* data, DWORD size) {
        DWORD written = 0;
        return WriteFile(out, data, size, &written, nullptr) && written == size;
    };
    const BodyTransfer body = ReadBody(ReaderOf(request, handles), length, kGetChunkSize, write);
    const bool closed = CloseHandle(out) != FALSE;
    if (body.total > 0 && body.complete && closed &&
        MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return 1;
    }
    DeleteFileW(temporary.c_str());
    return 0;
}

int GetOverSession(HINTERNET session, const std::wstring& host, const std::wstring& path,
                   const std::wstring& file, std::string& reply, const std::wstring& headers,
                   HttpTransfer& handles) {
    const HINTERNET request = OpenRequest(session, host, L"GET", path, kGetFlags, handles);
    if (request == nullptr) return 0;
    const std::wstring sent = HeadersForHost(host, headers);
    if (!HttpSendRequestW(request, sent.empty() ? nullptr : sent.c_str(), static_cast<DWORD>(sent.size()),
                          nullptr, 0) ||
        handles.IsCancelled() || !HasSuccessStatus(request)) {
        return 0;
    }
    const DWORD length = ContentLength(request);
    return file.empty() ? ReadToMemory(request, handles, length, reply)
                        : ReadToFile(request, handles, length, file);
}

}  // namespace

int HttpGet(const std::wstring& host, const std::wstring& path, const std::wstring& file,
            std::string& reply, const std::wstring& headers, HttpTransfer* transfer) {
    HttpTransfer ownTransfer;
    HttpTransfer& handles = transfer != nullptr ? *transfer : ownTransfer;
    if (handles.IsCancelled() || EstablishConnection() != 0) return 0;
    int result = 0;
    {
        const InternetSessionRef session = AcquireInternetSession(!file.empty());
        if (session) {
            const HINTERNET handle = static_cast<HINTERNET>(session.get());
            result = GetOverSession(handle, host, path, file, reply, headers, handles);
        }
        handles.CloseHandles();
    }
    PostRequestDone();
    return result;
}

int HttpPost(const std::wstring& host, const std::wstring& path, const std::wstring& body,
             const std::wstring& extraHeaders, std::string& reply) {
    HttpTransfer handles;
    const HINTERNET session =
        InternetOpenW(kInternetAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!handles.Track(session)) return 0;
    const HINTERNET request = OpenRequest(session, host, L"POST", path, kPostFlags, handles);
    if (request == nullptr) return 0;

    std::string bytes = body.empty() ? std::string() : WideToAnsi(body, CP_UTF8);
    std::wstring headers = kFormContentType;
    const std::wstring extra = HeadersForHost(host, extraHeaders);
    if (!extra.empty()) headers += L"\r\n" + extra;
    if (!HttpSendRequestW(request, headers.c_str(), static_cast<DWORD>(headers.size()),
                          bytes.empty() ? nullptr : &bytes[0], static_cast<DWORD>(bytes.size())) ||
        !HasSuccessStatus(request)) {
        return 0;
    }
    reply.clear();
    const ChunkSink append = [&reply](const char* data, DWORD size) {
        AppendUpToZero(reply, data, size);
        return true;
    };
    const BodyTransfer received = ReadBody(ReaderOf(request, handles), 0, kPostChunkSize, append);
    return received.total > 0 && received.complete ? 1 : 0;
}
