// Fixtures of the advertising manager's tests: a program folder that the
// options name, a loopback service that they point at, a main window that
// records the manager's messages, and schemes written as property lists.
#pragma once

#include "ImportTestSupport.h"
#include "LoopbackHttpServer.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The messages that the manager sent or posted to the main window.
struct AdvMessages {
    std::vector<int32_t> reloadedKinds;  // WM_BANNERS_RELOAD, in order
    int32_t readyCount = 0;              // WM_BANNERS_READY
    int32_t shutdownTimerCount = 0;      // WM_TIMER of IDT_ADV_SHUTDOWN
};

// A window of the test's thread standing in for the main window; it records
// WM_BANNERS_RELOAD, WM_BANNERS_READY and the shut-down timer.
class AdvMainWindow {
public:
    AdvMainWindow();
    ~AdvMainWindow();
    AdvMainWindow(const AdvMainWindow&) = delete;
    AdvMainWindow& operator=(const AdvMainWindow&) = delete;

    HWND Handle() const { return window_; }
    // Handles the posted messages waiting for this thread, then answers.
    AdvMessages Seen();
    void Clear();

private:
    HWND window_ = nullptr;
};

// Handles this thread's messages (the manager's threads send some to the
// main window) until the condition holds; false when it did not within the
// time.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs);

// How a scheme text begins.
enum class PlistHead { MarkAndDeclaration, Declaration, Bare };

// A scheme: the banner dicts (each the inside of one "dict" element) in the
// top dict's "Banners" array.
std::string SchemePlist(const std::vector<std::wstring>& bannerDicts, PlistHead head = PlistHead::MarkAndDeclaration);
// "<key>name</key><string>value</string>".
std::wstring PlistString(const std::wstring& name, const std::wstring& value);
// A banner dict that starts with its BannerID, followed by more entries.
std::wstring BannerDict(int32_t bannerId, const std::wstring& entries = std::wstring());

// "banner,platform,event,count" of each event counted in the statistics
// database, in its order.
std::vector<std::string> CountedEvents();
// Takes every counted event off the statistics database.
void ClearCountedEvents();

// A "GetAdvUrls" reply in the service's frame.
std::string AdvUrlsReply(const std::wstring& bodyElements);

// While it lives: the options name the service host, the request headers
// are a device's, the service client shows no boxes, and the recording main
// window is the notify window. At its end the manager and the database
// manager are destroyed first.
class AdvWorld {
public:
    explicit AdvWorld(const std::wstring& serviceHost);
    ~AdvWorld();
    AdvWorld(const AdvWorld&) = delete;
    AdvWorld& operator=(const AdvWorld&) = delete;

    AdvMainWindow mainWindow;

private:
    std::wstring savedHost_;
    std::wstring savedHeaders_;
};

// The manager's world against a loopback service, in a program folder.
class AdvMgrTest : public ::testing::Test {
protected:
    std::wstring StatFolder() const { return folder.Path() + L"\\stat"; }
    std::wstring StatFile(const std::wstring& name) const { return StatFolder() + L"\\" + name; }
    // "http://127.0.0.1:<port>" + path.
    std::wstring Url(const std::string& path) const;
    // Opens the advertising database where Start would.
    void OpenAdvDatabase();
    // The first column of the query on the advertising database, as texts.
    std::vector<std::string> AdvColumn(const std::string& sql);
    // The service's requests to the path.
    size_t RequestCount(const std::string& path) const { return service.RequestsTo(path).size(); }

    MessageBoxRecorder boxes;
    ProgramFolder folder;
    ErrorReportRecorder reports;
    LoopbackHttpServer service;
    AdvWorld world{service.Address()};
    AdvMainWindow& mainWindow = world.mainWindow;
};
