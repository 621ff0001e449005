#include "service/HttpClient.h"

#include "core/ErrorReport.h"
#include "core/FileSystem.h"
#include "core/TextUtils.h"
#include "service/AbandonableWork.h"
#include "service/HeaderText.h"
#include "service/HttpSession.h"
#include "service/HttpTransfer.h"
#include "service/ResponseBody.h"
#include "service/ServiceAddress.h"
#include "service/ServiceWindow.h"

#include <wininet.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace {

// No redirect is followed: WinInet would send the identifying header lines,
// meant for the service host, on to whatever host the Location names. A
// 3xx is then an answer without success.
const DWORD kGetFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT;
const DWORD kPostFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                         INTERNET_FLAG_NO_AUTO_REDIRECT;
const wchar_t kHttpVersion[] = L"HTTP/1.0";
const wchar_t kFormContentType[] = L"Content-Type:application/x-www-form-urlencoded";

// The longest wait for a request of a thread that has no transfer (the UI
// thread's): a reply that trickles must not hold the screens.
std::atomic<DWORD> g_UnboundRequestLimitMs{30000};
// The longest a request of a thread with a transfer waits without a sign of
// its reply: the session's receive time-outs, which WinInet under Wine does
// not keep. 0: those; a test sets another for both.
const DWORD kMemoryQuietLimitMs = 40000;
const DWORD kFileQuietLimitMs = 60000;
std::atomic<DWORD> g_QuietRequestLimitMs{0};
// The longest a download into a file runs, however its reply trickles: the
// same ten minutes that a single-file download waits by default.
const DWORD kWholeDownloadLimitMs = 600000;
std::atomic<DWORD> g_WholeDownloadLimitMs{kWholeDownloadLimitMs};

// One request and its reply, owned jointly by the caller and the thread
// that runs the exchange, so that a caller that gives up (a cancel) leaves
// the thread nothing that is gone.
struct Exchange {
    InternetSessionRef session;
    std::wstring host;  // with its ":port"
    const wchar_t* verb = L"GET";
    std::wstring path;
    DWORD flags = 0;
    std::wstring headers;
    std::string body;
    DWORD readSize = kGetReadSize;
    // What a memory reply cuts at its first zero byte.
    DWORD chunkSize = kGetChunkSize;
    // The body goes into this file when it is set, else into reply.
    std::wstring temporary;
    // The body passed kMaxReplyBytes.
    std::atomic<bool> tooLarge{false};

    int result = 0;
    std::string reply;
    // The request reached its host: it was answered, or its answer was
    // waited for until a time-out.
    std::atomic<bool> sent{false};
    // Set by whichever of the caller (giving up) and the exchange (ending)
    // comes first; the second one deletes a temporary file left behind.
    std::atomic<bool> released{false};
    // The tick count of the exchange's last sign of life: its start, the
    // reply's head, each read of its body.
    std::atomic<ULONGLONG> lastActivity{GetTickCount64()};
};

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

// Stops reading once the caller has given up.
ChunkReader ReaderOf(HINTERNET request, Exchange& exchange) {
    return [request, &exchange](char* buffer, DWORD wanted, DWORD* got) {
        const bool read = InternetReadFile(request, buffer, wanted, got) != FALSE;
        exchange.lastActivity = GetTickCount64();
        return read && !exchange.released.load();
    };
}

// The sink that stops a body past kMaxReplyBytes (marked too large) before
// it reaches the sink behind.
ChunkSink Bounded(const ChunkSink& sink, Exchange& exchange) {
    auto received = std::make_shared<uint64_t>(0);
    return [sink, &exchange, received](const char* data, DWORD size) {
        *received += size;
        if (*received <= kMaxReplyBytes) return sink(data, size);
        exchange.tooLarge = true;
        return false;
    };
}

// A reply that says it is longer than the bound is not read at all.
bool SaysTooLarge(Exchange& exchange, DWORD length) {
    if (length > kMaxReplyBytes) exchange.tooLarge = true;
    return exchange.tooLarge;
}

int ReadToMemory(HINTERNET request, Exchange& exchange, DWORD length) {
    if (SaysTooLarge(exchange, length)) return 0;
    const ChunkSink append = AppendChunksUpToZero(exchange.reply, exchange.chunkSize);
    const BodyTransfer body =
        ReadBody(ReaderOf(request, exchange), length, exchange.readSize, Bounded(append, exchange));
    if (body.total > 0 && body.complete) return 1;
    exchange.reply.clear();
    return 0;
}

// A body that did not arrive whole, or passed the bound, leaves no file.
int ReadToFile(HINTERNET request, Exchange& exchange, DWORD length) {
    if (SaysTooLarge(exchange, length)) return 0;
    const HANDLE out = CreateFileW(exchange.temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return 0;
    const ChunkSink write = [out](const char* data, DWORD size) {
        DWORD written = 0;
        return WriteFile(out, data, size, &written, nullptr) && written == size;
    };
    const BodyTransfer body =
        ReadBody(ReaderOf(request, exchange), length, exchange.readSize, Bounded(write, exchange));
    const bool closed = CloseHandle(out) != FALSE;
    if (body.total > 0 && body.complete && closed) return 1;
    DeleteFileW(exchange.temporary.c_str());
    return 0;
}

int SendAndRead(HINTERNET request, Exchange& exchange) {
    const wchar_t* headers = exchange.headers.empty() ? nullptr : exchange.headers.c_str();
    void* body = exchange.body.empty() ? nullptr : &exchange.body[0];
    if (!HttpSendRequestW(request, headers, DWORD(exchange.headers.size()), body, DWORD(exchange.body.size()))) {
        // A name that did not resolve or a connection refused never reached
        // the host; a time-out did.
        if (GetLastError() == ERROR_INTERNET_TIMEOUT) exchange.sent = true;
        return 0;
    }
    exchange.sent = true;
    exchange.lastActivity = GetTickCount64();
    if (exchange.released.load() || !HasSuccessStatus(request)) return 0;
    const DWORD length = ContentLength(request);
    return exchange.temporary.empty() ? ReadToMemory(request, exchange, length)
                                      : ReadToFile(request, exchange, length);
}

// On the exchange's own thread: every handle it opens it closes itself.
void RunExchange(Exchange& exchange) {
    std::wstring hostName;
    uint16_t port = 80;
    SplitHostPort(exchange.host, hostName, port);
    const HINTERNET session = static_cast<HINTERNET>(exchange.session.get());
    const HINTERNET connection =
        InternetConnectW(session, hostName.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (connection == nullptr) return;
    const wchar_t* acceptTypes[] = {L"*/*", nullptr};
    const HINTERNET request = HttpOpenRequestW(connection, exchange.verb, exchange.path.c_str(), kHttpVersion,
                                               nullptr, acceptTypes, exchange.flags, 0);
    if (request != nullptr) {
        exchange.result = SendAndRead(request, exchange);
        InternetCloseHandle(request);
    }
    InternetCloseHandle(connection);
}

// Runs the exchange on a thread of its own and waits for it, until the
// calling thread's transfer is cancelled, or without a transfer for at most
// the unbound requests' limit. 1 when a 2xx reply brought a whole body: into
// reply, or moved over the file.
int Perform(const std::shared_ptr<Exchange>& exchange, const std::wstring& file, std::string& reply) {
    reply.clear();
    const HttpTransfer* transfer = CallingThreadTransfer();
    if (transfer != nullptr && transfer->IsCancelled()) return 0;
    if (!file.empty()) exchange->temporary = UniqueNameBeside(file);
    const auto run = [exchange] {
        RunExchange(*exchange);
        if (exchange->released.exchange(true) && !exchange->temporary.empty()) {
            DeleteFileW(exchange->temporary.c_str());
        }
    };
    // Nothing cancels the requests of a thread without a transfer (the UI
    // thread's): the time limit gives them up instead.
    const DWORD quietLimit = g_QuietRequestLimitMs.load() != 0 ? g_QuietRequestLimitMs.load()
                             : file.empty()                      ? kMemoryQuietLimitMs
                                                                 : kFileQuietLimitMs;
    exchange->lastActivity = GetTickCount64();
    const WorkWait waited =
        transfer != nullptr
            ? RunAbandonableWhileActive(run, {transfer->CancelledEvent()}, exchange->lastActivity, quietLimit,
                                        file.empty() ? INFINITE : g_WholeDownloadLimitMs.load())
            : RunAbandonable(run, {}, g_UnboundRequestLimitMs.load());
    if (waited != WorkWait::Finished) {
        // Only the time limit gives up a request that may have gone out.
        if (waited == WorkWait::TimedOut) exchange->sent = true;
        // Given up: the exchange deletes its file when it ends, unless it
        // already has ended.
        if (exchange->released.exchange(true) && !exchange->temporary.empty()) {
            DeleteFileW(exchange->temporary.c_str());
        }
        return 0;
    }
    if (file.empty()) {
        reply = std::move(exchange->reply);
        return exchange->result;
    }
    if (exchange->result == 1 && MoveFileExW(exchange->temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return 1;
    }
    DeleteFileW(exchange->temporary.c_str());
    return 0;
}

}  // namespace

void SetUnboundRequestLimit(DWORD limitMs) {
    g_UnboundRequestLimitMs = limitMs;
}

void SetQuietRequestLimit(DWORD limitMs) {
    g_QuietRequestLimitMs = limitMs;
}

void SetWholeDownloadLimit(DWORD limitMs) {
    g_WholeDownloadLimitMs = limitMs != 0 ? limitMs : kWholeDownloadLimitMs;
}

int HttpGet(const std::wstring& host, const std::wstring& path, const std::wstring& file, std::string& reply,
            const std::wstring& headers, GetOutcome* outcome) {
    if (outcome != nullptr) *outcome = GetOutcome::NotSent;
    if (EstablishConnection() != 0) return 0;
    int result = 0;
    auto exchange = std::make_shared<Exchange>();
    exchange->session = AcquireInternetSession(!file.empty());
    if (exchange->session) {
        exchange->host = host;
        exchange->path = path;
        exchange->flags = kGetFlags;
        exchange->headers = HeadersForHost(host, headers);
        result = Perform(exchange, file, reply);
    }
    GetOutcome ended = result == 1 ? GetOutcome::Succeeded : exchange->sent ? GetOutcome::Failed : GetOutcome::NotSent;
    if (exchange->tooLarge) ended = GetOutcome::TooLarge;
    if (outcome != nullptr) *outcome = ended;
    PostRequestDone();
    if (ended == GetOutcome::TooLarge) {
        SendErrorReport(L"Ответ длиннее " + std::to_wstring(kMaxReplyBytes) + L" байт: " + path);
    }
    return result;
}

int HttpPost(const std::wstring& host, const std::wstring& path, const std::wstring& body,
             const std::wstring& extraHeaders, std::string& reply) {
    const HINTERNET session = InternetOpenW(kInternetAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (session == nullptr) return 0;
    auto exchange = std::make_shared<Exchange>();
    // A session of this request alone, closed when the exchange is done.
    exchange->session = InternetSessionRef(session, [](void* handle) { InternetCloseHandle(handle); });
    exchange->host = host;
    exchange->verb = L"POST";
    exchange->path = path;
    exchange->flags = kPostFlags;
    exchange->headers = kFormContentType;
    const std::wstring extra = HeadersForHost(host, extraHeaders);
    if (!extra.empty()) exchange->headers += L"\r\n" + extra;
    if (!body.empty()) exchange->body = WideToAnsi(body, CP_UTF8);
    exchange->readSize = kPostChunkSize;
    exchange->chunkSize = kPostChunkSize;
    return Perform(exchange, std::wstring(), reply);
}
