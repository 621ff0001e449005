/*
 * Implements the recording page's out-of-line overrides, and the installer that makes the
 * main-page factory produce recording pages. Every override calls Record first, so the `calls`
 * list holds operations in the order the window made them. The factory keeps the last page it made
 * in a file-level pointer. The installer clears that pointer when it is built and when it is
 * destroyed, so Page() is null until a page is made.
 */
#include "RecordingPage.h"

#include "ui/MainPageFactory.h"

#include <stdexcept>

namespace {

CRecordingPage* g_LastPage = nullptr;

std::unique_ptr<CPage> MakeRecordingPage(HWND mainWindow) {
    auto page = std::make_unique<CRecordingPage>(mainWindow, kMainPageViewId);
    // Only a raw view is kept, because the caller owns the page through the returned unique_ptr;
    // Page() is usable only while that page lives.
    g_LastPage = page.get();
    return page;
}

}  // namespace

void CRecordingPage::SetSize(int32_t newWidth, int32_t newHeight) {
    CPage::SetSize(newWidth, newHeight);
    // Recorded after the base class resizes, with the width in wParam and the height in lParam.
    Record("SetSize", 0, static_cast<WPARAM>(newWidth), newHeight);
}

void CRecordingPage::OnTimer(UINT_PTR timerId) {
    Record("OnTimer", 0, timerId);
    // The call is recorded before the throw, so a test sees the timer call even when the handler
    // fails.
    if (throwOnTimer) throw std::runtime_error("timer");
}

LRESULT CRecordingPage::OnNotify(HWND, WPARAM wParam, LPARAM lParam) {
    Record("OnNotify", 0, wParam, lParam);
    return answer;
}

void CRecordingPage::OnPaint(HWND window, WPARAM, LPARAM) {
    Record("OnPaint");
    PAINTSTRUCT paint;
    // Begin and end paint validate the update region, so the window is not sent WM_PAINT again for
    // the same area.
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
}

int32_t CRecordingPage::OnUserMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    Record("OnUserMessage", message, wParam, lParam);
    return answer;
}

MainPageInstaller::MainPageInstaller() {
    g_LastPage = nullptr;
    SetMainPageFactory(&MakeRecordingPage);
}

MainPageInstaller::~MainPageInstaller() {
    SetMainPageFactory(nullptr);
    g_LastPage = nullptr;
}

CRecordingPage* MainPageInstaller::Page() {
    return g_LastPage;
}
