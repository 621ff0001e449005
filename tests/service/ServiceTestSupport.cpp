/*
 * Sets up and tears down the fixture shared by the service client's tests. Each test points the
 * options at the loopback service, sends the device headers and records message boxes instead of
 * showing them. Error reports are posted with a short retry pause, and request notices are
 * collected on a window of the test's own. TearDown waits for worker threads and queued reports
 * before it stops them, then restores the saved host and headers, so one test's work cannot reach
 * the next.
 */
#include "ServiceTestSupport.h"

#include "MessageWindow.h"

#include "core/Options.h"
#include "core/TextUtils.h"
#include "platform/cellcore/cellcore.h"
#include "service/AppEvents.h"
#include "service/ErrorReportPost.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "service/ServiceMessageBox.h"
#include "service/ServiceWindow.h"
#include "service/WorkerThreads.h"

#include <filesystem>
#include <mutex>

const wchar_t kDeviceHeaders[] =
    L"hash:0123456789abcdef0123456789abcdef\r\n\r\ndeviceid:350123451234560\r\nosname:WindowsMobile"
    L"\r\nosversion:5.2.21234 21234.5.3.0\r\ndtype:PocketPC\r\nlangv:rus\r\nscreen:480x640\r\npversion:1.0";
const char* const kIdentifyingHeaderNames[8] = {"hash",  "deviceid", "osname", "osversion",
                                                "dtype", "langv",    "screen", "pversion"};

namespace {

// The boxes shown since the last SetUp; every access takes g_BoxesLock.
std::mutex g_BoxesLock;
std::vector<ShownBox> g_Boxes;

// Takes the place of the message box: it records the call and answers IDOK at once, so no box
// waits for a reader.
int WINAPI RecordBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) {
    std::lock_guard<std::mutex> hold(g_BoxesLock);
    g_Boxes.push_back({owner, text, caption, flags});
    return IDOK;
}

const DWORD kReportRetryPauseMs = 50;

}  // namespace

bool WaitForWorkersToEnd(DWORD timeoutMs) {
    // The wait ends only when both counts are zero, so a report still queued keeps it going and
    // TearDown does not stop reports while one is unposted.
    return PumpMessagesUntil([] { return RunningWorkerCount() == 0 && PendingErrorReports() == 0; }, timeoutMs);
}

void ServiceTest::SetUp() {
    // Fails the test before anything is saved or changed if the loopback service is not listening.
    ASSERT_TRUE(service.IsListening());
    savedServiceHost_ = GetOptions().ServiceHost();
    GetOptions().SetServiceHost(Host());
    savedHeaders_ = CurrentRequestHeaders();
    SetRequestHeaders(kDeviceHeaders);
    CreateAppEvents();
    {
        std::lock_guard<std::mutex> hold(g_BoxesLock);
        g_Boxes.clear();
    }
    SetServiceMessageBoxFunction(&RecordBox);
    // Reports made offline wait for the connection that comes back at the
    // end of a test, not for the worker's next try a minute later; and no
    // test starts with a connection gone that an earlier one heard of.
    SetErrorReportRetryPause(kReportRetryPauseMs);
    HearConnectionStatus(CONNMGR_STATUS_CONNECTED);
    ASSERT_TRUE(StartErrorReports());
    g_LastRequestOk = true;
    notifyWindow_ = CreateMessageWindow();
    ASSERT_NE(notifyWindow_, nullptr);
    SetRequestNotifyWindow(notifyWindow_);
}

void ServiceTest::TearDown() {
    // Error reports are posted by a worker of their own.
    EXPECT_TRUE(WaitForWorkersToEnd());
    // Stopped only after the wait above, which counts the reports still pending.
    StopErrorReports();
    SetErrorReportRetryPause(0);
    SetRequestNotifyWindow(nullptr);
    // The window is null when SetUp stopped before creating it.
    if (notifyWindow_ != nullptr) DestroyWindow(notifyWindow_);
    SetServiceMessageBoxFunction(nullptr);
    CloseAppEvents();
    CloseHttpSession();
    SetRequestHeaders(savedHeaders_);
    GetOptions().SetServiceHost(savedServiceHost_);
}

std::string ServiceTest::Narrow(const std::wstring& text) {
    return WideToBytes(text, CP_UTF8);
}

int ServiceTest::TakeRequestDoneCount() {
    return TakeMessageCount(WM_REQUEST_DONE);
}

int ServiceTest::TakeMessageCount(UINT kind) {
    int count = 0;
    MSG message;
    while (PeekMessageW(&message, notifyWindow_, kind, kind, PM_REMOVE)) ++count;
    return count;
}

std::vector<ShownBox> ServiceTest::ShownBoxes() const {
    std::lock_guard<std::mutex> hold(g_BoxesLock);
    return g_Boxes;
}

std::vector<std::wstring> ServiceTest::FilesIn(const TempFolder& folder) {
    std::vector<std::wstring> names;
    std::error_code error;
    // The error_code overload turns a folder that cannot be listed into an empty list instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder.File(L""), error)) {
        names.push_back(entry.path().filename().wstring());
    }
    return names;
}
