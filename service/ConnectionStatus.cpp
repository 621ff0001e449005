// What the program does when the connection manager reports a change, and
// what it asks again once the service answers after an outage.
#include "core/Trace.h"
#include "platform/cellcore/cellcore.h"
#include "service/Application.h"
#include "service/ChangeCounters.h"
#include "service/FailedPictures.h"
#include "service/HttpClient.h"
#include "service/ServiceWindow.h"
#include "service/WorkerThreads.h"

namespace {

const int kCountersAgainPriority = 4;  // below normal

// The statuses of a connection that is gone: disconnected, failed,
// cancelled, disabled, no path and the like.
bool IsConnectionGone(DWORD status) {
    return (status & 0xF0) == CONNMGR_STATUS_DISCONNECTED;
}

// The change counters that the start could not get, asked in the
// background once the service answers again.
DWORD WINAPI CountersAgainThread(LPVOID application) {
    try {
        if (!g_ServiceCountersKnown.load()) static_cast<CApplication*>(application)->GetCurrentHashes();
    } catch (...) {
        Trace(L"[CountersAgain] Exception!\r");
    }
    return 0;
}

}  // namespace

void CApplication::FollowConnectionStatus(DWORD status) {
    // What the screens' thread reads instead of asking the connection manager.
    HearConnectionStatus(status);
    if (IsConnectionGone(status)) connectionGone_ = true;
    if (status != CONNMGR_STATUS_CONNECTED && status != CONNMGR_STATUS_DISCONNECTED) return;
    OnConnectionChanged();
    // A help download that was due while offline is made once the
    // connection is back, not at the next start; the connection that the
    // program finds at its start brings the first load's own check.
    if (status == CONNMGR_STATUS_CONNECTED && connectionGone_.exchange(false)) {
        FetchHelpWhenDue();
        PostServiceBack();
    }
}

void CApplication::AskWhatStartMissed() {
    if (!g_ServiceCountersKnown.load()) StartBackgroundWorker(&CountersAgainThread, this, kCountersAgainPriority);
    FetchHelpWhenDue();
}
