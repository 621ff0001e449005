// The connection manager. The settings file decides what the network does
// (see platform/support/DeviceSettings.h); windows registered for status
// changes are told when that changes, as the device tells them when a
// connection comes or goes.
#include "platform/cellcore/cellcore.h"
#include "platform/support/DeviceSettings.h"

#include <algorithm>
#include <vector>

namespace {

// The destination network "The Internet".
const GUID kInternetNetwork = {0x436EF144, 0xB4FB, 0x4863, {0xA0, 0x41, 0x8F, 0x90, 0x5A, 0x62, 0xC5, 0x72}};

// How often the registered windows' status is brought up to date.
const UINT kStatusPollMs = 250;

struct ConnectionAnswer {
    HRESULT result;
    DWORD status;
};

SRWLOCK g_lock = SRWLOCK_INIT;
DWORD g_waitsAnswered = 0;             // attempts answered "waiting" so far
std::vector<HWND> g_registeredWindows;
UINT_PTR g_statusTimer = 0;
DWORD g_lastNotifiedStatus = CONNMGR_STATUS_UNKNOWN;
int g_connectionHandle = 0;            // its address is the connection's handle

enum class Mode { Connected, Offline, NotReady, Waiting, Failure };

Mode CurrentMode() {
    const std::wstring mode = standin::Setting(L"connection", L"connected");
    if (standin::SameText(mode, L"offline")) return Mode::Offline;
    if (standin::SameText(mode, L"notready")) return Mode::NotReady;
    if (standin::SameText(mode, L"waiting")) return Mode::Waiting;
    if (standin::SameText(mode, L"failure")) return Mode::Failure;
    return Mode::Connected;
}

DWORD FailureStatus() {
    return standin::NumberSetting(L"connection_status", CONNMGR_STATUS_CONNECTIONFAILED);
}

// The status that registered windows hear about in the current mode; 0 when
// the mode has none to tell (not ready, still waiting).
DWORD AnnouncedStatus() {
    switch (CurrentMode()) {
        case Mode::Connected: return CONNMGR_STATUS_CONNECTED;
        case Mode::Offline: return CONNMGR_STATUS_DISCONNECTED;
        case Mode::Failure: return FailureStatus();
        default: return CONNMGR_STATUS_UNKNOWN;
    }
}

ConnectionAnswer AnswerAttempt() {
    const Mode mode = CurrentMode();
    const DWORD waits = standin::NumberSetting(L"connection_waits", 1);
    ConnectionAnswer answer{S_OK, CONNMGR_STATUS_CONNECTED};
    AcquireSRWLockExclusive(&g_lock);
    if (mode != Mode::Waiting) {
        g_waitsAnswered = 0;
    } else if (g_waitsAnswered < waits) {
        ++g_waitsAnswered;
        answer = {E_FAIL, CONNMGR_STATUS_WAITINGCONNECTION};
    }
    ReleaseSRWLockExclusive(&g_lock);
    switch (mode) {
        case Mode::Offline: return {E_FAIL, CONNMGR_STATUS_NOPATHTODESTINATION};
        case Mode::NotReady: return {E_FAIL, CONNMGR_STATUS_UNKNOWN};
        case Mode::Failure:
            return {static_cast<HRESULT>(standin::NumberSetting(L"connection_result", E_FAIL)),
                    FailureStatus()};
        default: return answer;
    }
}

void CALLBACK PollStatus(HWND, UINT, UINT_PTR, DWORD) {
    const DWORD status = AnnouncedStatus();
    std::vector<HWND> targets;
    AcquireSRWLockExclusive(&g_lock);
    g_registeredWindows.erase(std::remove_if(g_registeredWindows.begin(), g_registeredWindows.end(),
                                             [](HWND window) { return !IsWindow(window); }),
                              g_registeredWindows.end());
    if (g_registeredWindows.empty() && g_statusTimer != 0) {
        KillTimer(nullptr, g_statusTimer);
        g_statusTimer = 0;
    }
    if (status != CONNMGR_STATUS_UNKNOWN && status != g_lastNotifiedStatus) {
        g_lastNotifiedStatus = status;
        targets = g_registeredWindows;
    }
    ReleaseSRWLockExclusive(&g_lock);
    // Posted outside the lock: a receiver may call back into this library.
    const UINT message = RegisterWindowMessageW(CONNMGR_STATUS_CHANGE_NOTIFICATION_MSG);
    for (HWND window : targets) PostMessageW(window, message, status, 0);
}

}  // namespace

extern "C" HANDLE WINAPI ConnMgrApiReadyEvent(void) {
    const bool ready = CurrentMode() != Mode::NotReady;
    return CreateEventW(nullptr, TRUE, ready ? TRUE : FALSE, nullptr);
}

extern "C" HRESULT WINAPI ConnMgrMapURL(const wchar_t* url, GUID* network, DWORD* index) {
    if (url == nullptr || network == nullptr) return E_INVALIDARG;
    if (CurrentMode() == Mode::NotReady) return E_FAIL;
    *network = kInternetNetwork;
    if (index != nullptr) *index = 0;
    return S_OK;
}

extern "C" HRESULT WINAPI ConnMgrEstablishConnectionSync(CONNMGR_CONNECTIONINFO* info,
                                                         HANDLE* connection, DWORD /*timeout*/,
                                                         DWORD* status) {
    if (info == nullptr || info->cbSize != sizeof(CONNMGR_CONNECTIONINFO) || connection == nullptr ||
        status == nullptr) {
        return E_INVALIDARG;
    }
    const ConnectionAnswer answer = AnswerAttempt();
    *status = answer.status;
    *connection = SUCCEEDED(answer.result) ? reinterpret_cast<HANDLE>(&g_connectionHandle) : nullptr;
    return answer.result;
}

extern "C" HRESULT WINAPI ConnMgrRegisterForStatusChangeNotification(BOOL enable, HWND window) {
    if (!IsWindow(window)) return E_INVALIDARG;
    const DWORD status = AnnouncedStatus();
    AcquireSRWLockExclusive(&g_lock);
    auto found = std::find(g_registeredWindows.begin(), g_registeredWindows.end(), window);
    if (enable) {
        if (found == g_registeredWindows.end()) g_registeredWindows.push_back(window);
        if (g_statusTimer == 0) {
            // A thread timer of the registering (UI) thread: the notices
            // arrive through that thread's message loop.
            g_lastNotifiedStatus = status;
            g_statusTimer = SetTimer(nullptr, 0, kStatusPollMs, PollStatus);
        }
    } else if (found != g_registeredWindows.end()) {
        g_registeredWindows.erase(found);
        if (g_registeredWindows.empty() && g_statusTimer != 0) {
            KillTimer(nullptr, g_statusTimer);
            g_statusTimer = 0;
        }
    }
    ReleaseSRWLockExclusive(&g_lock);
    return S_OK;
}
