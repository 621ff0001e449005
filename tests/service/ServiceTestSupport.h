// What the service client's tests share: a loopback service that the
// options point at, the request headers of a device, the application
// events, a window that collects WM_REQUEST_DONE, error reports posted to
// the service, and a record of the message boxes the client showed
// (answered at once).
#pragma once

#include "LoopbackHttpServer.h"
#include "MessagePump.h"
#include "core/ErrorReport.h"
#include "PictureFiles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

// The header text as the version check builds it: eight lines, an empty one
// after the hash line.
extern const wchar_t kDeviceHeaders[];
extern const char* const kIdentifyingHeaderNames[8];

// The most that a test waits for an event: a bound that only ends a test
// gone wrong, far beyond what a busy machine needs (a burst of posts can
// take tens of seconds there).
constexpr DWORD kEventBoundMs = 180000;

// Handles this thread's messages until no worker thread runs (list workers,
// the update-all pass, help downloads) and no error report waits to be
// posted, then what they posted before they ended; false on time-out. The event for a test whose call started the
// workers itself: their end, not a moment without messages.
bool WaitForWorkersToEnd(DWORD timeoutMs = kEventBoundMs);

struct ShownBox {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT flags;
};

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The service's address ("127.0.0.1:<port>").
    std::wstring Host() const { return service.Address(); }
    static std::string Narrow(const std::wstring& text);

    // WM_REQUEST_DONE messages waiting for the notify window, taken out.
    int TakeRequestDoneCount();
    // Messages of the kind waiting for the notify window, taken out.
    int TakeMessageCount(UINT kind);
    std::vector<ShownBox> ShownBoxes() const;
    // The names of the files in the folder.
    static std::vector<std::wstring> FilesIn(const TempFolder& folder);

    LoopbackHttpServer service;
    TempFolder folder;

private:
    std::wstring savedServiceHost_;
    std::wstring savedHeaders_;
    HWND notifyWindow_ = nullptr;
};
