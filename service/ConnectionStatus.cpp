// What the program does when the connection manager reports a change.
#include "platform/cellcore/cellcore.h"
#include "service/Application.h"
#include "service/FailedPictures.h"

void CApplication::FollowConnectionStatus(DWORD status) {
    if (status != CONNMGR_STATUS_CONNECTED && status != CONNMGR_STATUS_DISCONNECTED) return;
    OnConnectionChanged();
    // A help download that was due while offline is made now, not at the
    // next start.
    if (status == CONNMGR_STATUS_CONNECTED) FetchHelpWhenDue();
}
