#include "ui/Application.h"

#include <atomic>

namespace {

std::atomic<CApplication*> g_Application{nullptr};
CLock g_ApplicationCreation;

}  // namespace

CApplication* GetApplication() {
    CApplication* application = g_Application.load();
    if (application != nullptr) return application;
    CLockHolder hold(g_ApplicationCreation);
    application = g_Application.load();
    if (application == nullptr) {
        application = new CApplication();
        g_Application.store(application);
    }
    return application;
}

void DestroyApplication() {
    delete g_Application.exchange(nullptr);
}
