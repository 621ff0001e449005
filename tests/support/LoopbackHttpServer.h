// A small HTTP server on 127.0.0.1 that runs inside the test process, so
// that the program's WinInet client can be driven against scripted replies
// and what it sent can be checked afterwards.
//
// Replies are scripted per request target: the exact target with its query
// first, then the path without the query. A target may hold a sequence of
// replies: each request takes the next one and the last one repeats. Targets
// without a script go to the handler when one is set, otherwise they get a
// 404. Every request is recorded (method, target, headers in the order sent,
// body) before it is answered.
//
// The service names each reply's top element after its request
// ("GetRubricsResult"): a reply to a service request ("/services/
// WinMobile.svc/" + name) scripted under the generic top element "<R>" or
// "<Reply>" goes out under that name, so that the scripts need not spell it.
// Any other top element goes out as scripted.
//
// Each connection is served on a thread of its own, so a delayed reply does
// not hold up others. The destructor stops serving, cuts the connections
// still open and joins every thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using HttpHeaderList = std::vector<std::pair<std::string, std::string>>;

struct ScriptedReply {
    int status = 200;
    std::string reason;       // empty: the usual phrase of the status
    HttpHeaderList headers;   // sent as given, after the status line
    std::string body;
    // A Content-Length header with the body's size (not with chunked
    // encoding). declaredLength, when not negative, is sent instead.
    bool sendContentLength = true;
    int64_t declaredLength = -1;
    // "Transfer-Encoding: chunked" framing, one chunk per piece.
    bool chunkedEncoding = false;
    // The body is written in pieces of this many bytes (0: in one write),
    // with a pause between pieces.
    size_t pieceSize = 0;
    uint32_t pieceDelayMs = 0;
    // Pause after the request was read, before the status line.
    uint32_t delayBeforeReplyMs = 0;
    // Cut the connection after this many body bytes (negative: never): a
    // graceful close, or a reset when resetOnCut is set.
    int64_t cutAfterBytes = -1;
    bool resetOnCut = false;
    // Reset the connection instead of sending anything (after the delay).
    bool dropWithoutReply = false;
    // Keep the connection open this long after the reply before closing it.
    uint32_t holdOpenMs = 0;
    // Take the request and answer nothing, the connection held open until
    // the server stops: a host that has stalled.
    bool neverAnswer = false;

    static ScriptedReply Ok(std::string body);
    static ScriptedReply Status(int status, std::string body = std::string());
};

struct RecordedRequest {
    std::string method;
    std::string target;   // path with query, as sent
    std::string version;  // e.g. "HTTP/1.0"
    HttpHeaderList headers;
    std::string body;

    // The path without the query.
    std::string Path() const;
    // The value of the first header of that name (any case); false when the
    // request has none.
    bool FindHeader(const std::string& name, std::string* value = nullptr) const;
    std::string Header(const std::string& name) const;
};

// Decodes one value of an "application/x-www-form-urlencoded" body ("+" is
// a blank, "%XX" a byte).
std::string DecodeFormValue(const std::string& encoded);
// The decoded fields of such a body, in order.
HttpHeaderList DecodeForm(const std::string& body);

class LoopbackHttpServer {
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    // Listens on 127.0.0.1 at a free port (or the given one).
    explicit LoopbackHttpServer(uint16_t port = 0);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool IsListening() const { return port_ != 0; }
    uint16_t Port() const { return port_; }
    // "127.0.0.1:<port>", the form of a host with its port.
    std::wstring Address() const;

    // Replaces the script of the target (a path, or a path with query).
    void Script(const std::string& target, ScriptedReply reply);
    void Script(const std::string& target, std::vector<ScriptedReply> replies);
    void SetHandler(Handler handler);

    std::vector<RecordedRequest> Requests() const;
    // Requests whose path (without query) is the given one.
    std::vector<RecordedRequest> RequestsTo(const std::string& path) const;
    void ClearRequests();
    // Waits until at least count requests were recorded; false on time-out.
    bool WaitForRequests(size_t count, uint32_t timeoutMs) const;

private:
    // A Winsock SOCKET, kept as its integer so that this header needs no
    // Winsock header.
    using Socket = uintptr_t;
    static constexpr Socket kNoSocket = ~Socket(0);

    struct Connection {
        Socket socket = kNoSocket;
        std::thread thread;
        bool finished = false;
    };

    void AcceptLoop();
    void Serve(Connection* connection);
    bool ReadRequest(Socket socket, RecordedRequest& request);
    ScriptedReply ChooseReply(const RecordedRequest& request);
    ScriptedReply ChooseScriptedReply(const RecordedRequest& request);
    void SendReply(Socket socket, const ScriptedReply& reply);
    // Sleeps up to the time; false when the server is stopping.
    bool Pause(uint32_t milliseconds);
    void ReapFinished();

    Socket listener_ = kNoSocket;
    uint16_t port_ = 0;
    bool winsockStarted_ = false;
    std::thread acceptThread_;

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::string, std::vector<ScriptedReply>> scripts_;
    Handler handler_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::unique_ptr<Connection>> connections_;
};
