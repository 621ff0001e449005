/*
 * The window is kept in one atomic so that worker threads read it without a lock. Each post loads
 * it once, so the null check and the post use the same handle.
 */
#include "service/ServiceWindow.h"

#include <atomic>

namespace {

std::atomic<HWND> g_RequestNotifyWindow{nullptr};

}  // namespace

void SetRequestNotifyWindow(HWND window) {
    g_RequestNotifyWindow.store(window);
}

HWND RequestNotifyWindow() {
    return g_RequestNotifyWindow.load();
}

void PostRequestDone() {
    const HWND window = g_RequestNotifyWindow.load();
    if (window != nullptr) PostMessageW(window, WM_REQUEST_DONE, 0, 0);
}

void PostServiceBack() {
    const HWND window = g_RequestNotifyWindow.load();
    if (window != nullptr) PostMessageW(window, WM_SERVICE_BACK, 0, 0);
}
