#include "service/Application.h"
#include "service/DocumentQueue.h"
#include "service/VersionCheckHook.h"
#include "service/WorkerThreads.h"

#include <atomic>

namespace {

std::atomic<CApplication*> g_Application{nullptr};
// Set once shut-down has begun: no object is made after it.
std::atomic<bool> g_ApplicationClosed{false};
CLock g_ApplicationCreation;

}  // namespace

CApplication* GetApplication() {
    CApplication* application = g_Application.load();
    if (application != nullptr || g_ApplicationClosed.load()) return application;
    CLockHolder hold(g_ApplicationCreation);
    application = g_Application.load();
    if (application == nullptr && !g_ApplicationClosed.load()) {
        application = new CApplication();
        g_Application.store(application);
    }
    return application;
}

Hashes& ServiceCounters() {
    return GetApplication()->serverHashes;
}

void DestroyApplication() {
    {
        CLockHolder hold(g_ApplicationCreation);
        g_ApplicationClosed = true;
    }
    // What reaches the object through GetApplication stops first: the
    // workers (counters, version check, help) and the document thread
    // (the version check after the service's error 1).
    StopWorkers();
    StopDocMgr();
    SetVersionCheckFunction(nullptr);
    delete g_Application.exchange(nullptr);
}
