#include "core/ScreenState.h"
#include "platform/cellcore/cellcore.h"
#include "service/HttpClient.h"
#include "service/ServiceAddress.h"

namespace {

const DWORD kReadyWaitMs = 1000;
const DWORD kConnectionTimeoutMs = 5000;
const int kWaitingRetries = 10;
const DWORD kWaitingPauseMs = 1000;

bool ConnectionManagerReady() {
    const HANDLE ready = ConnMgrApiReadyEvent();
    if (ready == nullptr) return false;
    const bool signalled = WaitForSingleObject(ready, kReadyWaitMs) == WAIT_OBJECT_0;
    CloseHandle(ready);
    return signalled;
}

}  // namespace

int EstablishConnection(const std::wstring& url) {
    if (!ConnectionManagerReady()) return -1;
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
    DWORD status = CONNMGR_STATUS_CONNECTED;
    HRESULT result = ConnMgrEstablishConnectionSync(&info, &connection, kConnectionTimeoutMs, &status);
    if (status == CONNMGR_STATUS_WAITINGCONNECTION) {
        ShowWaitCursor(true);
        for (int attempt = 0; attempt < kWaitingRetries; ++attempt) {
            status = CONNMGR_STATUS_UNKNOWN;
            result = ConnMgrEstablishConnectionSync(&info, &connection, kConnectionTimeoutMs, &status);
            if (status == CONNMGR_STATUS_CONNECTED) break;
            if (attempt + 1 < kWaitingRetries) Sleep(kWaitingPauseMs);
        }
        ShowWaitCursor(false);
    }
    return static_cast<int>(result);
}

bool IsConnected() {
    return EstablishConnection() == 0;
}
