/*
 * Serves HTTP on the loopback address for tests. An accept thread starts one thread per
 * connection; that thread reads one request, records it, picks a scripted or handler reply, sends
 * it shaped by the reply's fault options, and closes the socket. One mutex guards the scripts,
 * handler, recorded requests, connection list and stopping flag. The condition variable wakes
 * waiters when a request is recorded or stopping is set. Replies to paths under the service prefix
 * are passed through ReplyOf. The destructor cuts open connections, closes the listener and joins
 * the threads.
 */
#include "LoopbackHttpServer.h"

#include "ServiceReplyName.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// Requests larger than this are not ours: the connection is dropped.
const size_t kMaxHeaderBytes = 64 * 1024;
// A larger Content-Length makes ReadRequest refuse the request before reading the body.
const size_t kMaxBodyBytes = 16 * 1024 * 1024;

// Header names compare case-insensitively, so "content-length" finds "Content-Length".
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Trims only spaces and tabs; an all-blank text gives "".
std::string Trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// A status without a phrase here is sent with the word "Status".
const char* ReasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

bool SendAll(SOCKET socket, const char* data, size_t size) {
    while (size > 0) {
        // Each send is capped at 64 KiB so the size fits the int that send takes. Partial sends
        // advance the pointer and loop.
        const int chunk = static_cast<int>(std::min<size_t>(size, 64 * 1024));
        const int sent = send(socket, data, chunk, 0);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// A zero linger time makes the coming close a reset.
void ResetOnClose(SOCKET socket) {
    // On/0 seconds: closesocket then aborts the connection with a reset instead of a graceful end.
    linger abort{1, 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof(abort));
}

bool SendText(SOCKET socket, const std::string& text) {
    return SendAll(socket, text.data(), text.size());
}

// Returns -1 for a character that is not a hex digit, which DecodeFormValue treats as a literal.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

ScriptedReply ScriptedReply::Ok(std::string body) {
    ScriptedReply reply;
    reply.body = std::move(body);
    return reply;
}

ScriptedReply ScriptedReply::Status(int status, std::string body) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

std::string RecordedRequest::Path() const {
    return target.substr(0, target.find('?'));
}

bool RecordedRequest::FindHeader(const std::string& name, std::string* value) const {
    for (const auto& header : headers) {
        if (SameText(header.first, name)) {
            if (value != nullptr) *value = header.second;
            return true;
        }
    }
    return false;
}

std::string RecordedRequest::Header(const std::string& name) const {
    std::string value;
    FindHeader(name, &value);
    return value;
}

// "a+b%41" decodes to "a bA". A '%' without two hex digits after it stays as it is.
std::string DecodeFormValue(const std::string& encoded) {
    std::string decoded;
    decoded.reserve(encoded.size());
    for (size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < encoded.size() && HexDigit(encoded[i + 1]) >= 0 &&
                   HexDigit(encoded[i + 2]) >= 0) {
            decoded += static_cast<char>(HexDigit(encoded[i + 1]) * 16 + HexDigit(encoded[i + 2]));
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

// Splits on '&' and drops empty fields. "a=1&&b" gives (a, "1") and (b, ""), because a field
// without '=' gets an empty value. The loop runs while begin <= size, so the last field is read
// even with no '&' after it.
HttpHeaderList DecodeForm(const std::string& body) {
    HttpHeaderList fields;
    size_t begin = 0;
    while (begin <= body.size()) {
        size_t end = body.find('&', begin);
        if (end == std::string::npos) end = body.size();
        const std::string field = body.substr(begin, end - begin);
        if (!field.empty()) {
            const size_t equals = field.find('=');
            fields.emplace_back(DecodeFormValue(field.substr(0, equals)),
                                equals == std::string::npos
                                    ? std::string()
                                    : DecodeFormValue(field.substr(equals + 1)));
        }
        begin = end + 1;
    }
    return fields;
}

// Port 0 lets the system pick a free port. getsockname reads back the bound port for Address. On
// any failure no listener is kept and no accept thread starts.
LoopbackHttpServer::LoopbackHttpServer(uint16_t port) {
    WSADATA data;
    winsockStarted_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    if (!winsockStarted_) return;
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    int length = sizeof(address);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, SOMAXCONN) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(listener);
        return;
    }
    listener_ = listener;
    port_ = ntohs(address.sin_port);
    acceptThread_ = std::thread(&LoopbackHttpServer::AcceptLoop, this);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Setting stopping_ under the lock ends neverAnswer waits and pauses. It also makes
        // AcceptLoop close any client accepted from now on.
        stopping_ = true;
        // Cutting the open connections wakes threads blocked in recv or send.
        for (const auto& connection : connections_) {
            if (connection->socket != kNoSocket) shutdown(connection->socket, SD_BOTH);
        }
    }
    changed_.notify_all();
    // Closing the listener makes the blocked accept fail, which ends AcceptLoop.
    if (listener_ != kNoSocket) closesocket(listener_);
    if (acceptThread_.joinable()) acceptThread_.join();
    // The accept thread has ended, so the list no longer grows.
    for (const auto& connection : connections_) {
        if (connection->thread.joinable()) connection->thread.join();
    }
    if (winsockStarted_) WSACleanup();
}

std::wstring LoopbackHttpServer::Address() const {
    return L"127.0.0.1:" + std::to_wstring(port_);
}

void LoopbackHttpServer::Script(const std::string& target, ScriptedReply reply) {
    Script(target, std::vector<ScriptedReply>{std::move(reply)});
}

// A later Script for the same target replaces its whole list of replies.
void LoopbackHttpServer::Script(const std::string& target, std::vector<ScriptedReply> replies) {
    std::lock_guard<std::mutex> hold(lock_);
    scripts_[target] = std::move(replies);
}

void LoopbackHttpServer::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> hold(lock_);
    handler_ = std::move(handler);
}

std::vector<RecordedRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
}

std::vector<RecordedRequest> LoopbackHttpServer::RequestsTo(const std::string& path) const {
    std::vector<RecordedRequest> found;
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& request : requests_) {
        if (request.Path() == path) found.push_back(request);
    }
    return found;
}

void LoopbackHttpServer::ClearRequests() {
    std::lock_guard<std::mutex> hold(lock_);
    requests_.clear();
}

// Returns false when fewer than count requests were recorded before the timeout. Serve notifies
// after each request it records.
bool LoopbackHttpServer::WaitForRequests(size_t count, uint32_t timeoutMs) const {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                             [&] { return requests_.size() >= count; });
}

void LoopbackHttpServer::AcceptLoop() {
    for (;;) {
        const SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;  // the listener was closed
        std::lock_guard<std::mutex> hold(lock_);
        if (stopping_) {
            closesocket(client);
            return;
        }
        // Finished threads are joined and dropped here, so the list does not grow with every
        // connection.
        ReapFinished();
        connections_.push_back(std::make_unique<Connection>());
        Connection* connection = connections_.back().get();
        connection->socket = client;
        // The Connection lives in a unique_ptr, so its address stays valid while the vector grows
        // or erases others.
        connection->thread = std::thread(&LoopbackHttpServer::Serve, this, connection);
    }
}

// Called with the lock held.
void LoopbackHttpServer::ReapFinished() {
    for (auto it = connections_.begin(); it != connections_.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            // Serve sets finished as its last step, so this join waits only for that thread to
            // return.
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

void LoopbackHttpServer::Serve(Connection* connection) {
    const SOCKET socket = connection->socket;
    RecordedRequest request;
    if (ReadRequest(socket, request)) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            requests_.push_back(request);
        }
        changed_.notify_all();
        // The lock is not held while the reply is chosen or sent. Delays and never-answered
        // replies block only this connection.
        SendReply(socket, ChooseReply(request));
    }
    std::lock_guard<std::mutex> hold(lock_);
    // The socket is closed under the lock so the destructor never calls shutdown on a closed
    // handle.
    closesocket(socket);
    connection->socket = kNoSocket;
    connection->finished = true;
}

// Reads until the blank line that ends the headers, then reads Content-Length bytes of body. It
// returns false on a closed connection, a header over 64 KiB, a request line without two spaces,
// or a body over the limit.
bool LoopbackHttpServer::ReadRequest(Socket socket, RecordedRequest& request) {
    std::string received;
    size_t headerEnd = std::string::npos;
    char buffer[4096];
    while (headerEnd == std::string::npos) {
        const int count = recv(socket, buffer, sizeof(buffer), 0);
        if (count <= 0) return false;
        received.append(buffer, static_cast<size_t>(count));
        headerEnd = received.find("\r\n\r\n");
        // The limit is checked only while no header end has been found, so a request whose header
        // end arrives in time is read.
        if (headerEnd == std::string::npos && received.size() > kMaxHeaderBytes) return false;
    }
    const std::string head = received.substr(0, headerEnd);
    std::string body = received.substr(headerEnd + 4);

    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t firstBlank = requestLine.find(' ');
    const size_t secondBlank = requestLine.find(' ', firstBlank + 1);
    if (firstBlank == std::string::npos || secondBlank == std::string::npos) return false;
    request.method = requestLine.substr(0, firstBlank);
    request.target = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    request.version = requestLine.substr(secondBlank + 1);
    while (lineEnd != std::string::npos) {
        const size_t begin = lineEnd + 2;
        lineEnd = head.find("\r\n", begin);
        const std::string line = head.substr(begin, lineEnd == std::string::npos ? std::string::npos
                                                                                 : lineEnd - begin);
        const size_t colon = line.find(':');
        // Lines without a colon are skipped. The last pass also reads the text after the final
        // CRLF.
        if (colon == std::string::npos) continue;
        request.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }

    std::string lengthText;
    const size_t length =
        request.FindHeader("Content-Length", &lengthText) ? std::strtoul(lengthText.c_str(), nullptr, 10) : 0;
    if (length > kMaxBodyBytes) return false;
    while (body.size() < length) {
        const int count = recv(socket, buffer, sizeof(buffer), 0);
        if (count <= 0) return false;
        body.append(buffer, static_cast<size_t>(count));
    }
    // Bytes received past the declared length are dropped.
    body.resize(std::min(body.size(), length));
    request.body = std::move(body);
    return true;
}

namespace {

// The reply to a service request under its request's top element, when it
// was scripted under a generic one.
ScriptedReply NamedAsTheService(const RecordedRequest& request, ScriptedReply reply) {
    static const std::string kServicePath = "/services/WinMobile.svc/";
    const std::string path = request.Path();
    if (path.compare(0, kServicePath.size(), kServicePath) != 0) return reply;
    // For a path of the prefix then "Login/x", name is "Login". A body scripted as
    // "<Reply>a</Reply>" becomes "<R>a</R>" before ReplyOf gets the name and body.
    const std::string name =
        path.substr(kServicePath.size(), path.find('/', kServicePath.size()) - kServicePath.size());
    static const std::string kReply = "<Reply>";
    std::string& body = reply.body;
    if (body.compare(0, kReply.size(), kReply) == 0) {
        body = "<R>" + body.substr(kReply.size());
        if (body.size() >= 8 && body.compare(body.size() - 8, 8, "</Reply>") == 0) body.replace(body.size() - 8, 8, "</R>");
    }
    body = ReplyOf(name, body);
    return reply;
}

}  // namespace

ScriptedReply LoopbackHttpServer::ChooseReply(const RecordedRequest& request) {
    return NamedAsTheService(request, ChooseScriptedReply(request));
}

ScriptedReply LoopbackHttpServer::ChooseScriptedReply(const RecordedRequest& request) {
    Handler handler;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The full target is tried first, then the path without its query. A script for "/a?x=1"
        // wins over one for "/a".
        auto script = scripts_.find(request.target);
        if (script == scripts_.end()) script = scripts_.find(request.Path());
        if (script != scripts_.end() && !script->second.empty()) {
            ScriptedReply reply = script->second.front();
            // Replies are taken in order, and the last one stays to answer every later request. A
            // script of [500, 200] gives 500, then 200 for good.
            if (script->second.size() > 1) script->second.erase(script->second.begin());
            return reply;
        }
        // The handler is copied under the lock and called after it is released.
        handler = handler_;
    }
    if (handler) return handler(request);
    return ScriptedReply::Status(404, "not found");
}

bool LoopbackHttpServer::Pause(uint32_t milliseconds) {
    std::unique_lock<std::mutex> hold(lock_);
    // Returns false when stopping began during the wait, telling SendReply to give up.
    return !changed_.wait_for(hold, std::chrono::milliseconds(milliseconds), [&] { return stopping_; });
}

void LoopbackHttpServer::SendReply(Socket socket, const ScriptedReply& reply) {
    if (reply.neverAnswer) {
        std::unique_lock<std::mutex> hold(lock_);
        // Sends nothing and waits until the server stops. The destructor's shutdown then ends the
        // client's wait.
        changed_.wait(hold, [&] { return stopping_; });
        return;
    }
    if (reply.delayBeforeReplyMs > 0 && !Pause(reply.delayBeforeReplyMs)) return;
    if (reply.dropWithoutReply) {
        ResetOnClose(socket);
        return;
    }

    // Chunked replies need HTTP/1.1. Other replies are HTTP/1.0 and closed after the body.
    std::string head = std::string(reply.chunkedEncoding ? "HTTP/1.1 " : "HTTP/1.0 ") +
                       std::to_string(reply.status) + " " +
                       (reply.reason.empty() ? ReasonPhrase(reply.status) : reply.reason) + "\r\n";
    for (const auto& header : reply.headers) head += header.first + ": " + header.second + "\r\n";
    if (reply.chunkedEncoding) {
        head += "Transfer-Encoding: chunked\r\n";
    } else if (reply.sendContentLength) {
        const int64_t length =
            reply.declaredLength >= 0 ? reply.declaredLength : static_cast<int64_t>(reply.body.size());
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (!SendText(socket, head)) return;

    const size_t limit = reply.cutAfterBytes >= 0
                             ? std::min(reply.body.size(), static_cast<size_t>(reply.cutAfterBytes))
                             : reply.body.size();
    // With no piece size the body goes in one piece. The max with 1 keeps the step above zero for
    // an empty body. A 10-byte body with pieceSize 4 goes as 4, 4 and 2 bytes.
    const size_t pieceSize = reply.pieceSize > 0 ? reply.pieceSize : std::max<size_t>(limit, 1);
    for (size_t offset = 0; offset < limit; offset += pieceSize) {
        if (offset > 0 && reply.pieceDelayMs > 0 && !Pause(reply.pieceDelayMs)) return;
        const size_t size = std::min(pieceSize, limit - offset);
        bool sent;
        if (reply.chunkedEncoding) {
            char sizeLine[32];
            // The chunk size line is in hex, so a 26-byte piece is sent as "1a".
            snprintf(sizeLine, sizeof(sizeLine), "%zx\r\n", size);
            sent = SendText(socket, sizeLine) && SendAll(socket, reply.body.data() + offset, size) &&
                   SendText(socket, "\r\n");
        } else {
            sent = SendAll(socket, reply.body.data() + offset, size);
        }
        if (!sent) return;
    }
    // A cut body ends without the final zero chunk. The connection is reset or half-closed, as
    // resetOnCut chooses.
    if (reply.cutAfterBytes >= 0) {
        if (reply.resetOnCut) {
            ResetOnClose(socket);
        } else {
            shutdown(socket, SD_SEND);
        }
        return;
    }
    if (reply.chunkedEncoding && !SendText(socket, "0\r\n\r\n")) return;
    if (reply.holdOpenMs > 0) {
        // The connection stays open for the given time without a half close. Serve closes the
        // socket afterwards.
        Pause(reply.holdOpenMs);
        return;
    }
    shutdown(socket, SD_SEND);
}
