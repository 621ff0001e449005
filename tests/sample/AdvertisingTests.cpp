// The advertising manager against the sample service, from an empty program
// folder: the first start stores the configuration, the hashes and every
// scheme's banners; a second start asks only for the configuration and the
// hashes; after the list scheme changes only that scheme is fetched again.
#include "ImportTestSupport.h"
#include "SampleTestSupport.h"
#include "sample/SampleService.h"

#include "adv/AdvMgr.h"
#include "core/Digest.h"
#include "core/FileSystem.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "service/ServiceMessageBox.h"
#include "service/ServiceWindow.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> g_ReadyCount{0};

LRESULT CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_BANNERS_READY) ++g_ReadyCount;
    return DefWindowProcW(window, message, wParam, lParam);
}

int WINAPI NoBox(HWND, LPCWSTR, LPCWSTR, UINT) {
    return IDOK;
}

std::string SchemeFileHash(const std::wstring& folder, const char* kind) {
    std::string bytes;
    ReadWholeFile(folder + L"\\adv\\scheme-" + BytesToWide(kind, CP_UTF8) + L".plist", bytes);
    return Md5HexText(bytes.data(), bytes.size());
}

class SampleAdvertising : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.IsListening());
        savedHost_ = GetOptions().ServiceHost();
        GetOptions().SetServiceHost(service.Address());
        savedHeaders_ = CurrentRequestHeaders();
        SetRequestHeaders(L"hash:0123456789abcdef0123456789abcdef\r\n\r\ndeviceid:350123451234560");
        SetServiceMessageBoxFunction(&NoBox);
        g_LastRequestOk = true;
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &MainWindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"NorvaleSampleAdvMain";
        RegisterClassW(&windowClass);
        mainWindow_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      windowClass.hInstance, nullptr);
        SetRequestNotifyWindow(mainWindow_);
    }

    void TearDown() override {
        Stop();
        SetRequestNotifyWindow(nullptr);
        DestroyWindow(mainWindow_);
        SetServiceMessageBoxFunction(nullptr);
        CloseHttpSession();
        SetRequestHeaders(savedHeaders_);
        GetOptions().SetServiceHost(savedHost_);
    }

    // Starts a manager as the first load does and handles the main window's
    // messages until its first pass has posted WM_BANNERS_READY; answers the
    // paths that the service was asked for meanwhile.
    std::vector<std::string> Start() {
        service.ClearRequests();
        g_ReadyCount = 0;
        GetAdvMgr()->Start();
        const ULONGLONG deadline = GetTickCount64() + 30000;
        while (g_ReadyCount == 0 && GetTickCount64() < deadline) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
        EXPECT_EQ(g_ReadyCount, 1);
        std::vector<std::string> paths;
        for (const RecordedRequest& request : service.Requests()) paths.push_back(request.Path());
        return paths;
    }

    // Exit: the manager, then the database manager.
    void Stop() {
        DestroyAdvMgr();
        ReleaseDbManager();
    }

    std::wstring Stat(const std::wstring& name) const { return folder.Path() + L"\\stat\\" + name; }

    std::vector<std::string> Banners(int32_t kind) {
        SqliteDb db;
        db.Open(Stat(L"advdatabase.db"));
        const std::vector<std::string> ids =
            Column(db, "SELECT BannerID FROM Banners WHERE nSchemeType = " + std::to_string(kind) + " ORDER BY BannerID");
        db.Close();
        return ids;
    }

    MessageBoxRecorder boxes;
    ProgramFolder folder;
    ErrorReportRecorder reports;
    SampleService service;

private:
    HWND mainWindow_ = nullptr;
    std::wstring savedHost_;
    std::wstring savedHeaders_;
};

const std::vector<std::string> kHashRequests = {"/adv/hash-pixel.xml", "/adv/hash-doc.xml", "/adv/hash-list.xml"};
const char kAdvUrls[] = "/services/WinMobile.svc/GetAdvUrls";

TEST_F(SampleAdvertising, FirstStartLoadsEverySchemeAndLaterStartsOnlyWhatChanged) {
    ASSERT_FALSE(FileExists(folder.Path() + L"\\stat"));
    EXPECT_EQ(Start(), (std::vector<std::string>{kAdvUrls, kHashRequests[0], "/adv/scheme-pixel.plist",
                                                 kHashRequests[1], "/adv/scheme-doc.plist", kHashRequests[2],
                                                 "/adv/scheme-list.plist"}));
    for (const wchar_t* name : {L"advdatabase.db", L"statdatabase.db", L"GetAdvUrls.adv", L"hash.xml"}) {
        EXPECT_TRUE(FileExists(Stat(name))) << WideToBytes(name, CP_UTF8);
    }
    CAdvMgr* manager = GetAdvMgr();
    EXPECT_EQ(manager->advUrlsLoaded, 1);
    EXPECT_EQ(manager->GetInListPlace(), 3);
    for (int32_t kind : {SchemePixel, SchemeInList, SchemeInDoc}) EXPECT_EQ(GetDbManager()->IsSchemeLoaded(kind), 1);
    EXPECT_EQ(Banners(SchemePixel), (std::vector<std::string>{"101", "102", "103"}));
    EXPECT_EQ(Banners(SchemeInList), (std::vector<std::string>{"201", "202", "203", "204", "205", "206"}));
    EXPECT_EQ(Banners(SchemeInDoc), (std::vector<std::string>{"301", "302"}));
    const std::wstring data = DefaultSampleDataFolder();
    std::string hashes;
    ASSERT_TRUE(ReadWholeFile(Stat(L"hash.xml"), hashes));
    EXPECT_EQ(hashes, "<hash><hash_pixel>" + SchemeFileHash(data, "pixel") + "</hash_pixel><hash_doc>" +
                          SchemeFileHash(data, "doc") + "</hash_doc><hash_list>" + SchemeFileHash(data, "list") +
                          "</hash_list></hash>");
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(Stat(L"GetAdvUrls.adv"), saved));
    EXPECT_EQ(saved, service.Reply(L"GetAdvUrls"));
    Stop();

    std::vector<std::string> again = {kAdvUrls};
    again.insert(again.end(), kHashRequests.begin(), kHashRequests.end());
    EXPECT_EQ(Start(), again);
    EXPECT_EQ(Banners(SchemeInList).size(), 6u);
    Stop();

    ASSERT_TRUE(service.UseVariant(L"adv-changed"));
    again.push_back("/adv/scheme-list.plist");
    EXPECT_EQ(Start(), again);
    EXPECT_EQ(Banners(SchemeInList), (std::vector<std::string>{"201", "203", "204", "205", "206", "207"}));
    EXPECT_EQ(Banners(SchemeInDoc).size(), 2u);
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(SampleAdvertising, StatisticsAndFormAddressesKeepTheirPosts) {
    EXPECT_EQ(HttpExchange(service.Port(), "POST", "/adv/stat", "plist").status, 200);
    EXPECT_EQ(HttpExchange(service.Port(), "POST", "/adv/form?name=reader", "answer=yes").status, 200);
    EXPECT_EQ(HttpExchange(service.Port(), "GET", "/adv/stat").status, 405);
    EXPECT_EQ(HttpExchange(service.Port(), "GET", "/adv/scheme-none.plist").status, 404);
    const std::vector<RecordedRequest> posts = service.RequestsTo("/adv/stat");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].body, "plist");
    EXPECT_EQ(service.RequestsTo("/adv/form")[0].body, "answer=yes");
}

}  // namespace
