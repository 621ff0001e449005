/*
 * Shares one WinInet session among GETs. The session is opened on first use under a lock, given
 * its connect, send and receive time-outs, and handed out as an InternetSessionRef whose deleter
 * closes the handle. CloseHttpSession only drops the shared reference, so the next
 * AcquireInternetSession opens a fresh session. A GET still holding the old session keeps it open
 * until that GET finishes.
 */
#include "service/HttpSession.h"

#include "core/Lock.h"
#include "service/HttpClient.h"

#include <windows.h>
#include <wininet.h>

#include <utility>

const wchar_t kInternetAgent[] = L"TalvernInet";

namespace {

const DWORD kConnectAndSendTimeoutMs = 40000;
const DWORD kMemoryReceiveTimeoutMs = 40000;
const DWORD kFileReceiveTimeoutMs = 60000;

CLock g_InternetSessionLock;
InternetSessionRef g_InternetSession;

void SetTimeout(HINTERNET session, DWORD option, DWORD milliseconds) {
    InternetSetOptionW(session, option, &milliseconds, sizeof(milliseconds));
}

}  // namespace

InternetSessionRef AcquireInternetSession(bool toFile) {
    CLockHolder hold(g_InternetSessionLock);
    if (!g_InternetSession) {
        const HINTERNET session =
            InternetOpenW(kInternetAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        // Nothing is cached on failure, so the next call tries to open the session again.
        if (session == nullptr) return InternetSessionRef();
        SetTimeout(session, INTERNET_OPTION_CONNECT_TIMEOUT, kConnectAndSendTimeoutMs);
        SetTimeout(session, INTERNET_OPTION_SEND_TIMEOUT, kConnectAndSendTimeoutMs);
        SetTimeout(session, INTERNET_OPTION_DATA_SEND_TIMEOUT, kConnectAndSendTimeoutMs);
        SetTimeout(session, INTERNET_OPTION_SEND_TIMEOUT, kConnectAndSendTimeoutMs);
        // toFile counts only for the call that creates the session: a later call with the other
        // flag gets the same session with the first call's receive time-out.
        const DWORD receive = toFile ? kFileReceiveTimeoutMs : kMemoryReceiveTimeoutMs;
        SetTimeout(session, INTERNET_OPTION_RECEIVE_TIMEOUT, receive);
        SetTimeout(session, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, receive);
        g_InternetSession = InternetSessionRef(session, [](void* handle) { InternetCloseHandle(handle); });
    }
    return g_InternetSession;
}

void CloseHttpSession() {
    InternetSessionRef dropped;
    {
        CLockHolder hold(g_InternetSessionLock);
        // The reference is moved out under the lock and released after it, so a close of the
        // handle never runs while the lock is held.
        dropped = std::move(g_InternetSession);
    }
    // Closed here when no GET uses it, else by the last one to finish.
}
