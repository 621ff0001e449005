/*
 * Asks the connection manager for a connection to the service, or to a given address, and keeps a
 * last-heard state that both these attempts and the manager's status notices write.
 * EstablishConnection waits briefly for the manager to be ready, maps the address to a destination
 * network and connects synchronously, trying again while the manager reports it is waiting.
 * IsConnected is that call with no address given. ConnectionHeard turns false only after a loss
 * was heard, and each change into Connected wakes the error-report worker.
 */
#include "core/ScreenState.h"
#include "platform/cellcore/cellcore.h"
#include "service/ErrorReportPost.h"
#include "service/HttpClient.h"
#include "service/HttpTransfer.h"
#include "service/ServiceAddress.h"

#include <atomic>

namespace {

const DWORD kReadyWaitMs = 1000;
const DWORD kConnectionTimeoutMs = 5000;
const int kWaitingRetries = 10;
const DWORD kWaitingPauseMs = 1000;

enum class Heard { Nothing, Connected, Gone };
std::atomic<Heard> g_Heard{Heard::Nothing};

void Hear(Heard heard) {
    // exchange returns the previous state, so only a change into Connected wakes the reports; a
    // second connected notice in a row does not.
    if (g_Heard.exchange(heard) != Heard::Connected && heard == Heard::Connected) WakeErrorReports();
}

// The pause between two attempts while a connection is being made; false
// when the calling thread's transfer was cancelled meanwhile (the program
// stops: the attempts end).
bool PauseBetweenAttempts() {
    const HttpTransfer* transfer = CallingThreadTransfer();
    if (transfer == nullptr) {
        Sleep(kWaitingPauseMs);
        return true;
    }
    // Ends the pause early and returns false when the transfer's cancel event is signalled within
    // the second.
    return WaitForSingleObject(transfer->CancelledEvent(), kWaitingPauseMs) != WAIT_OBJECT_0;
}

bool ConnectionManagerReady() {
    const HANDLE ready = ConnMgrApiReadyEvent();
    // Without a ready event the manager counts as not ready; the handle is closed after the wait.
    if (ready == nullptr) return false;
    const bool signalled = WaitForSingleObject(ready, kReadyWaitMs) == WAIT_OBJECT_0;
    CloseHandle(ready);
    return signalled;
}

}  // namespace

int EstablishConnection(const std::wstring& url) {
    if (!ConnectionManagerReady()) {
        Hear(Heard::Gone);
        return -1;
    }
    const std::wstring address = url.empty() ? L"http://" + ServiceHost() : url;
    GUID network{};
    DWORD index = 0;
    ConnMgrMapURL(address.c_str(), &network, &index);

    CONNMGR_CONNECTIONINFO info{};
    info.cbSize = sizeof(info);
    info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
    info.dwFlags = CONNMGR_FLAG_PROXY_HTTP;
    info.dwPriority = CONNMGR_PRIORITY_HIPRIBKGND;
    info.guidDestNet = network;
    // The connection stays with the connection manager; it is never released.
    HANDLE connection = nullptr;
    // Starts as connected, so the retry loop runs only when the first call itself reports waiting.
    DWORD status = CONNMGR_STATUS_CONNECTED;
    HRESULT result = ConnMgrEstablishConnectionSync(&info, &connection, kConnectionTimeoutMs, &status);
    if (status == CONNMGR_STATUS_WAITINGCONNECTION) {
        ShowWaitCursor(true);
        // Up to ten more attempts of at most 5000 ms each, with 1000 ms between them: at worst
        // about 10 × 5 + 9 × 1 = 59 s with the wait cursor shown.
        for (int attempt = 0; attempt < kWaitingRetries; ++attempt) {
            status = CONNMGR_STATUS_UNKNOWN;
            result = ConnMgrEstablishConnectionSync(&info, &connection, kConnectionTimeoutMs, &status);
            if (status == CONNMGR_STATUS_CONNECTED) break;
            if (attempt + 1 < kWaitingRetries && !PauseBetweenAttempts()) break;
        }
        ShowWaitCursor(false);
    }
    // The HRESULT decides, not the status; S_OK is returned as 0, which IsConnected tests.
    Hear(result == S_OK ? Heard::Connected : Heard::Gone);
    return static_cast<int>(result);
}

bool IsConnected() {
    return EstablishConnection() == 0;
}

bool ConnectionHeard() {
    return g_Heard.load() != Heard::Gone;
}

void HearConnectionStatus(DWORD status) {
    if (status == CONNMGR_STATUS_CONNECTED) {
        Hear(Heard::Connected);
    } else if ((status & 0xF0) == CONNMGR_STATUS_DISCONNECTED) {
        Hear(Heard::Gone);
    }
}
