// Every exchange with the web service and with the picture, banner and
// statistics addresses that the data name: bringing up the data connection
// through the connection manager, HTTP/1.0 GET into memory or a file, POST
// of a form body, the service request with its retries, and dropping the
// shared Internet session when the connection changes.
//
// Hosts are given as "name" or "name:port" (port 80 without one). Replies
// come back as the raw bytes received. A request succeeds only with a 2xx
// status and a body that arrived whole; a file download is written under a
// name of its own beside the file and moved over it only then. No redirect
// is followed (a 3xx is a failure), so the identifying header lines never
// reach another host.
//
// Every request can be broken off through the transfer bound to the calling
// thread (HttpTransfer.h): the exchange itself runs on a thread of its own,
// and a cancelled caller stops waiting for it at once; it gives a request up
// once no sign of the reply came for the session's receive time-out (40 s,
// 60 s into a file), which WinInet under Wine does not keep. A thread
// without a transfer (the UI thread) gives each of its requests up after a
// time limit, 30 s unless SetUnboundRequestLimit says otherwise.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

// Brings up a data connection to the URL (default: "http://" + the service
// host). The connection manager's result code: 0 connected, -1 when it is
// not ready within 1000 ms.
int EstablishConnection(const std::wstring& url = std::wstring());
// EstablishConnection() gave 0. Asks the connection manager, which may take
// seconds and dial: never on the UI thread, which reads ConnectionHeard.
bool IsConnected();

// What the program last heard of the connection, without asking the
// connection manager: its status notices to the main window
// (HearConnectionStatus) and the answer of each connection attempt on any
// thread. False only when that was a connection gone or an attempt that
// failed; true before anything was heard (a request then finds out).
bool ConnectionHeard();
// A status that the connection manager told: connected, one of a
// connection gone (disconnected, failed, no path...), or another that
// changes nothing (waiting...). A connection that comes back wakes the
// error reports that wait for it.
void HearConnectionStatus(DWORD status);

// How a GET ended, for the callers that remember the addresses that failed:
// only a request that reached its host tells something about the address.
enum class GetOutcome {
    Succeeded,
    // Nothing reached the host: no connection, a name that did not resolve,
    // a connection refused, or the request broken off by its caller.
    NotSent,
    // The request went out and no whole 2xx body came: a time-out, another
    // status, a body cut short.
    Failed,
    // A body longer than kMaxReplyBytes (into memory or a file): refused
    // before it is read whole, and reported. Asking again brings the same.
    TooLarge,
};

// One GET of host and path with the header text (only the lines meant for
// that host are sent, see HeadersForHost). An empty file reads into reply,
// else into the file. 1 when a 2xx reply brought a whole, non-empty body of
// at most kMaxReplyBytes, else 0 (a failed download leaves neither the file
// changed nor anything beside it; a failed memory read leaves reply empty).
// A download into a file is also given up once it has run for the whole
// download limit, however its reply trickles. Unless the connection
// could not be brought up, WM_REQUEST_DONE is posted at the end; a request
// broken off answers 0. outcome, when given, receives how it ended.
int HttpGet(const std::wstring& host, const std::wstring& path, const std::wstring& file,
            std::string& reply, const std::wstring& headers, GetOutcome* outcome = nullptr);

// One POST of a form body (sent as UTF-8 with every apostrophe as
// "&quote;"; values must already be form-encoded, see FormValue) on a
// session of its own, with "Content-Type:application/x-www-form-urlencoded"
// and the extra header lines meant for that host. Does not bring up the
// connection: callers ask IsConnected first. 1 when a 2xx reply brought a
// body.
int HttpPost(const std::wstring& host, const std::wstring& path, const std::wstring& body,
             const std::wstring& extraHeaders, std::string& reply);

// A GET into memory with the current request headers, repeated up to tries
// times until the reply carries the empty error element "<Errors/>"; a reply
// that reports the service's error 1 runs the forced version check before
// the next try, which then sends the renewed headers. The result of the last
// GET (0 for fewer than one try). A failure after a success shows the
// "noinet" box, once per outage; a failed request of the reader's
// (ReaderRequest.h) shows it whatever the outage, once per reader's
// request; a background download's (BackgroundDownloadScope) shows none.
// A request broken off through the calling thread's transfer is not tried again, answers 0 and shows no box (the
// program is stopping, not offline). language, when given, is the "langv"
// value that the request names instead of the headers' own (the help asked
// in one language is fetched in it).
int RequestWithRetries(const std::wstring& host, const std::wstring& path, std::string& reply, int tries,
                       const std::wstring& language = std::wstring());

// For the life of the scope, each RequestWithRetries of the calling thread
// makes one try (a reply that reports the service's error 1 still renews
// the headers): the first load, whose order needs every answer at once on
// the UI thread, waits for a service that does not answer once per
// request, not once per try.
class SingleTryScope {
public:
    SingleTryScope();
    ~SingleTryScope();
    SingleTryScope(const SingleTryScope&) = delete;
    SingleTryScope& operator=(const SingleTryScope&) = delete;

private:
    bool previous_;
};

// The time limit of each request of a thread without a transfer.
void SetUnboundRequestLimit(DWORD limitMs);
// The longest a download into a file of a thread with a transfer may run
// (0: ten minutes).
void SetWholeDownloadLimit(DWORD limitMs);
// The quiet limit of the requests of threads with a transfer, for both
// kinds (0: the session's receive time-outs).
void SetQuietRequestLimit(DWORD limitMs);

// Drops the shared GET session (the main window calls it when the
// connection manager reports a change of the connection).
void CloseHttpSession();

// True while no outage has been reported; RequestWithRetries shows "noinet"
// when a failure finds it true. Setting it makes the next failure show it.
extern std::atomic<bool> g_LastRequestOk;
