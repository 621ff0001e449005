// The manager's two threads. Each has the manager as its parameter (the
// manager ends them before it goes) and its own transfer bound, so that
// shut-down can break off the request it is waiting for.
#include "adv/AdvMgr.h"

#include "adv/AdvPeriods.h"
#include "core/Trace.h"
#include "service/ServiceWindow.h"
#include "store/DbManager.h"

namespace {

// The order in which a pass brings the kinds up to date.
const int32_t kPassOrder[] = {SchemePixel, SchemeInDoc, SchemeInList};

void UpdateSchemes(CAdvMgr& manager) {
    for (int32_t kind : kPassOrder) manager.UpdateScheme(kind);
}

// Tells the main window once the banners of a loaded configuration are there.
void PostBannersReady(const CAdvMgr& manager) {
    if (manager.advUrlsLoaded != 1) return;
    const HWND mainWindow = RequestNotifyWindow();
    if (mainWindow != nullptr) PostMessageW(mainWindow, WM_BANNERS_READY, 0, 0);
}

// Without a configuration no scheme may stay.
void ClearAllSchemes(const std::wstring& statFolder) {
    DbManager& db = *GetDbManager();
    for (int32_t kind : {SchemePixel, SchemeInList, SchemeInDoc}) {
        db.SetSchemeLoaded(kind, 0);
        db.DeleteSchemeBanners(kind);
        db.MarkSchemeImages(kind);
    }
    db.CleanSchemeImages(statFolder);
}

// One scheme pass. The flag is 1 again after it whatever happened: banners
// are shown from what the database holds, and a pass that failed is tried
// again at the next wake-up.
void RunSchemePass(CAdvMgr& manager, bool first) {
    manager.bannersReady = 0;
    RunAdvPass(L"AdvSchemeThread", [&manager, first] {
        UpdateSchemes(manager);
        if (first) GetDbManager()->CleanSchemeImages(manager.StatFolder());
    });
    manager.bannersReady = 1;
    PostBannersReady(manager);
}

}  // namespace

bool RunAdvPass(const wchar_t* threadName, const std::function<void()>& pass) {
    try {
        pass();
        return true;
    } catch (...) {
        // Any failure, a database's or an allocation's, ends only the pass.
        Trace(L"[%s] a pass failed\r", threadName);
        return false;
    }
}

DWORD WINAPI AdvSchemeThread(LPVOID parameter) {
    CAdvMgr* manager = static_cast<CAdvMgr*>(parameter);
    if (manager == nullptr) return DWORD(-1);
    const ThreadTransferScope bound(manager->schemeTransfer_);
    RunSchemePass(*manager, true);
    if (manager->advUrlsLoaded == 0) {
        RunAdvPass(L"AdvSchemeThread", [manager] { ClearAllSchemes(manager->StatFolder()); });
    }
    for (;;) {
        DWORD waitMs = 0;
        const bool periodic = SchemeWaitMs(manager->UpdatePeriod(), manager->advUrlsLoaded, waitMs);
        // Without a configuration there is no period: the thread waits for
        // the service to answer again (or the end) and asks once more.
        const bool unloaded = manager->advUrlsLoaded == 0 && manager->serviceBackEvent != nullptr;
        if (!periodic && !unloaded) break;
        if (!periodic) waitMs = INFINITE;
        const HANDLE events[] = {manager->exitEvent, manager->serviceBackEvent};
        const DWORD waited = WaitForMultipleObjects(unloaded ? 2 : 1, events, FALSE, waitMs);
        if (waited != WAIT_TIMEOUT && waited != WAIT_OBJECT_0 + 1) break;
        RunSchemePass(*manager, false);
    }
    return 0;
}

DWORD WINAPI AdvStatThread(LPVOID parameter) {
    CAdvMgr* manager = static_cast<CAdvMgr*>(parameter);
    if (manager == nullptr) return DWORD(-1);
    const ThreadTransferScope bound(manager->statTransfer_);
    // Nothing may leave a thread. Without the device's fields no upload
    // can be made: the thread ends, and the events wait in the database.
    if (!RunAdvPass(L"AdvStatThread", [manager] { manager->CopyDeviceInfo(); })) return 0;
    int32_t periodMinutes = kDefaultStatPeriodMinutes;
    const HANDLE events[] = {manager->exitStatEvent, manager->statWakeEvent1, manager->statWakeEvent2};
    for (;;) {
        periodMinutes = StatPeriodMinutes(periodMinutes, manager->UpdatePeriod());
        const DWORD waited = WaitForMultipleObjects(3, events, FALSE, StatWaitMs(periodMinutes, manager->advUrlsLoaded));
        // A wait that fails (an event that could not be created) ends the thread.
        if (waited != WAIT_TIMEOUT && waited > WAIT_OBJECT_0 + 2) break;
        RunAdvPass(L"AdvStatThread", [manager] { manager->UploadStatistics(); });
        // "exit_stat" asked for this last pass.
        if (waited == WAIT_OBJECT_0) break;
    }
    return 0;
}
