/*
 * Builds the helpers that the advertising tests share. A window procedure counts the manager's
 * banner messages into a record. Pump helpers let the tests wait for those messages. Other helpers
 * build property-list schemes and GetAdvUrls replies. A scope object points the options and the
 * service hooks at a loopback service, then puts them back. g_Seen is read and written only under
 * g_SeenLock. AdvWorld's destructor tears down the manager and the database manager before
 * restoring the host and headers it saved.
 */
#include "AdvMgrTestSupport.h"

#include "MessagePump.h"
#include "MessageWindow.h"

#include "adv/AdvMgr.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "service/AppEvents.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "service/ServiceMessageBox.h"
#include "service/ServiceWindow.h"
#include "store/DbManager.h"

#include <mutex>

namespace {

std::mutex g_SeenLock;
AdvMessages g_Seen;

// Only the three recorded messages are answered here, with 0. For WM_BANNERS_RELOAD the lParam is
// appended, in the order of arrival. Every other message goes to the default procedure.
LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_BANNERS_RELOAD || message == WM_BANNERS_READY ||
        (message == WM_TIMER && wParam == IDT_ADV_SHUTDOWN)) {
        std::lock_guard<std::mutex> hold(g_SeenLock);
        if (message == WM_BANNERS_RELOAD) g_Seen.reloadedKinds.push_back(int32_t(lParam));
        if (message == WM_BANNERS_READY) ++g_Seen.readyCount;
        if (message == WM_TIMER) ++g_Seen.shutdownTimerCount;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Stands in for the message box: nothing is shown, and every box reads as answered with OK.
int WINAPI NoBox(HWND, LPCWSTR, LPCWSTR, UINT) {
    return IDOK;
}

}  // namespace

AdvMainWindow::AdvMainWindow() {
    window_ = CreateMessageWindow(L"NorvaleAdvMain", &RecordingProcedure);
    // Starts from an empty record, because g_Seen is shared by every such window.
    Clear();
}

AdvMainWindow::~AdvMainWindow() {
    DestroyWindow(window_);
}

AdvMessages AdvMainWindow::Seen() {
    MSG message;
    while (PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    std::lock_guard<std::mutex> hold(g_SeenLock);
    return g_Seen;
}

void AdvMainWindow::Clear() {
    MSG message;
    // Waiting messages are removed without being dispatched, so they are never recorded.
    while (PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) {
    }
    std::lock_guard<std::mutex> hold(g_SeenLock);
    g_Seen = AdvMessages();
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    return PumpMessagesUntil(condition, timeoutMs);
}

std::string SchemePlist(const std::vector<std::wstring>& bannerDicts, PlistHead head) {
    std::wstring text;
    // MarkAndDeclaration puts a U+FEFF mark before the declaration. Bare leaves out both the mark
    // and the declaration.
    if (head == PlistHead::MarkAndDeclaration) text += L"\xFEFF";
    if (head != PlistHead::Bare) {
        text += L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                L"<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                L"\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    }
    text += L"<plist version=\"1.0\"><dict><key>Banners</key><array>";
    for (const std::wstring& dict : bannerDicts) text += L"<dict>" + dict + L"</dict>";
    text += L"</array></dict></plist>";
    // Converted to UTF-8, the mark becomes the bytes EF BB BF.
    return WideToBytes(text, CP_UTF8);
}

std::wstring PlistString(const std::wstring& name, const std::wstring& value) {
    return L"<key>" + name + L"</key><string>" + value + L"</string>";
}

std::wstring BannerDict(int32_t bannerId, const std::wstring& entries) {
    return L"<key>BannerID</key><integer>" + std::to_wstring(bannerId) + L"</integer>" + entries;
}

std::vector<std::string> CountedEvents() {
    std::vector<AdvEvent> events;
    GetDbManager()->ReadAdvStatistics(events);
    std::vector<std::string> rows;
    for (const AdvEvent& event : events) {
        rows.push_back(std::to_string(event.BannerID) + "," + std::to_string(event.AdvPlatformID) + "," +
                       std::to_string(event.EventID) + "," + std::to_string(event.Count));
    }
    return rows;
}

void ClearCountedEvents() {
    std::vector<AdvEvent> events;
    // The events are read first, because ClearAdvStatistics is handed the events to take off.
    GetDbManager()->ReadAdvStatistics(events);
    GetDbManager()->ClearAdvStatistics(events, 0);
}

std::string AdvUrlsReply(const std::wstring& bodyElements) {
    return WideToBytes(L"<GetAdvUrlsResult><Technik><Errors/></Technik><Body>" + bodyElements +
                           L"</Body></GetAdvUrlsResult>",
                       CP_UTF8);
}

AdvWorld::AdvWorld(const std::wstring& serviceHost)
    : savedHost_(GetOptions().ServiceHost()), savedHeaders_(CurrentRequestHeaders()) {
    GetOptions().SetServiceHost(serviceHost);
    SetRequestHeaders(L"hash:0123456789abcdef0123456789abcdef\r\n\r\ndeviceid:350123451234560");
    SetServiceMessageBoxFunction(&NoBox);
    // Starts with the last request marked as having succeeded, so a failure left by an earlier
    // test does not carry over.
    g_LastRequestOk = true;
    SetRequestNotifyWindow(mainWindow.Handle());
}

AdvWorld::~AdvWorld() {
    // The manager and the database manager go first, while the notify window, the message box hook
    // and the HTTP session still exist.
    DestroyAdvMgr();
    ReleaseDbManager();
    SetRequestNotifyWindow(nullptr);
    SetServiceMessageBoxFunction(nullptr);
    CloseHttpSession();
    SetRequestHeaders(savedHeaders_);
    GetOptions().SetServiceHost(savedHost_);
}

std::wstring AdvMgrTest::Url(const std::string& path) const {
    return L"http://" + service.Address() + BytesToWide(path, CP_UTF8);
}

void AdvMgrTest::OpenAdvDatabase() {
    // The stat folder may not exist yet. If it already does, CreateDirectoryW fails, and that
    // result is ignored.
    CreateDirectoryW(StatFolder().c_str(), nullptr);
    GetDbManager()->OpenAdvDatabase(StatFile(L"advdatabase.db"));
}

std::vector<std::string> AdvMgrTest::AdvColumn(const std::string& sql) {
    // Uses a separate connection on the same file, closed before returning, so the manager's own
    // connection is left untouched.
    SqliteDb db;
    db.Open(StatFile(L"advdatabase.db"));
    std::vector<std::string> values = Column(db, sql);
    db.Close();
    return values;
}
