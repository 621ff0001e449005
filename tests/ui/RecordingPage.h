// A main page that records which of its operations the main window called,
// with what, and answers as the test says; installed as the main page for
// the life of a MainPageInstaller.
#pragma once

#include "ui/Page.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct PageCall {
    std::string operation;  // "OnUserMessage", "OnTimer", ...
    UINT message = 0;       // OnUserMessage only
    WPARAM wParam = 0;
    LPARAM lParam = 0;

    bool operator==(const PageCall& other) const {
        return operation == other.operation && message == other.message && wParam == other.wParam &&
               lParam == other.lParam;
    }
};

class CRecordingPage : public CPage {
public:
    using CPage::CPage;

    void Create() override { Record("Create"); }
    void Activate() override { Record("Activate"); }
    void Deactivate(int32_t newViewId) override { Record("Deactivate", 0, static_cast<WPARAM>(newViewId)); }
    void SetSize(int32_t newWidth, int32_t newHeight) override;
    void OnTimer(UINT_PTR timerId) override;
    void OnCommand(HWND, WPARAM wParam, LPARAM lParam) override { Record("OnCommand", 0, wParam, lParam); }
    LRESULT OnNotify(HWND, WPARAM wParam, LPARAM lParam) override;
    void OnKey(HWND, WPARAM key, LPARAM lParam) override { Record("OnKey", 0, key, lParam); }
    void OnPaint(HWND window, WPARAM, LPARAM) override;
    void OnCommandBar(HWND, int32_t controlId, int32_t command) override {
        Record("OnCommandBar", 0, static_cast<WPARAM>(controlId), command);
    }
    int32_t OnUserMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override;

    std::vector<PageCall> calls;
    int32_t answer = 0;              // of OnNotify and OnUserMessage
    bool throwOnTimer = false;       // OnTimer throws std::runtime_error("timer")

private:
    void Record(const char* operation, UINT message = 0, WPARAM wParam = 0, LPARAM lParam = 0) {
        calls.push_back(PageCall{operation, message, wParam, lParam});
    }
};

// While it lives, the main window's view 3 is a CRecordingPage; the last one
// made is at Page().
class MainPageInstaller {
public:
    MainPageInstaller();
    ~MainPageInstaller();
    MainPageInstaller(const MainPageInstaller&) = delete;
    MainPageInstaller& operator=(const MainPageInstaller&) = delete;

    static CRecordingPage* Page();
};
