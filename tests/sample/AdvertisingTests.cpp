// The advertising manager against the sample service, from an empty program
// folder: the first start stores the configuration, the hashes and every
// scheme's banners; a second start asks only for the configuration and the
// hashes; after the list scheme changes only that scheme is fetched again.
// Each pass downloads the banners' pictures, and a list page then shows a
// picture banner.
#include "AdvMgrTestSupport.h"
#include "ImportTestSupport.h"
#include "SampleTestSupport.h"
#include "sample/SampleService.h"

#include "adv/AdvMgr.h"
#include "adv/AdvPost.h"
#include "adv/BannerHost.h"
#include "core/Digest.h"
#include "core/FileSystem.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "service/PictureCache.h"
#include "service/WebImageMgr.h"
#include "store/DbManager.h"
#include "ui/banners/BannerBitmap.h"
#include "ui/banners/BigBannerControl.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::string SchemeFileHash(const std::wstring& folder, const char* kind) {
    std::string bytes;
    ReadWholeFile(folder + L"\\adv\\scheme-" + BytesToWide(kind, CP_UTF8) + L".plist", bytes);
    return Md5HexText(bytes.data(), bytes.size());
}

class SampleAdvertising : public ::testing::Test {
protected:
    // Starts a manager as the first load does and handles the main window's
    // messages until its first pass has posted WM_BANNERS_READY; answers the
    // paths that the service was asked for meanwhile.
    std::vector<std::string> Start() {
        service.ClearRequests();
        world.mainWindow.Clear();
        // The list pages' picture banners are drawn as the main page has them drawn.
        GetAdvMgr()->SetBannerPainter(&painter);
        GetAdvMgr()->Start();
        const ULONGLONG deadline = GetTickCount64() + 30000;
        while (world.mainWindow.Seen().readyCount == 0 && GetTickCount64() < deadline) Sleep(50);
        EXPECT_EQ(world.mainWindow.Seen().readyCount, 1);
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
    CScreenBannerPainter painter;
    ErrorReportRecorder reports;
    SampleService service;
    AdvWorld world{service.Address()};
};

// Opens a picture banner as the main page does: in the big banner control.
class BigBannerHost : public IBannerHost {
public:
    int32_t HitTestAdvLink(int32_t, int32_t, std::wstring& link) override {
        link.clear();
        return 0;
    }
    int32_t ShowFullScreenBanner(BannerRecord& record) override {
        shown = bigBanner.SetBanner(record);
        return shown;
    }
    void BannerClosed() override {}
    void BannerHidden() override {}
    void BannerReleasing() override {}

    CBigBannerControl bigBanner;
    int32_t shown = -1;
};

const std::vector<std::string> kHashRequests = {"/adv/hash-pixel.xml", "/adv/hash-doc.xml", "/adv/hash-list.xml"};
const char kAdvUrls[] = "/services/WinMobile.svc/GetAdvUrls";

TEST_F(SampleAdvertising, FirstStartLoadsEverySchemeAndLaterStartsOnlyWhatChanged) {
    ASSERT_FALSE(FileExists(folder.Path() + L"\\stat"));
    // Each scheme's banner pictures follow it, those of banners that no page
    // can show (205 ended, 206 not begun) as well.
    EXPECT_EQ(Start(),
              (std::vector<std::string>{kAdvUrls, kHashRequests[0], "/adv/scheme-pixel.plist", kHashRequests[1],
                                        "/adv/scheme-doc.plist", "/pictures/docbanner-301.png",
                                        "/pictures/bannerl-301.png", "/pictures/graphic-3011.png",
                                        "/pictures/graphic-3014.png", "/pictures/graphic-3013.png",
                                        "/pictures/graphic-3012.png", "/pictures/docbanner-302.png", kHashRequests[2],
                                        "/adv/scheme-list.plist", "/pictures/banner-201.png",
                                        "/pictures/bannerl-201.png", "/pictures/graphic-2011.png",
                                        "/pictures/graphic-2012.png", "/pictures/banner-202.png",
                                        "/pictures/bannerl-202.png", "/pictures/full-203.jpg",
                                        "/pictures/htmlbanner-203.png", "/pictures/fulll-203.jpg",
                                        "/pictures/htmlbannerl-203.png", "/pictures/full-204.jpg",
                                        "/pictures/htmlbanner-204.png", "/pictures/banner-205.png",
                                        "/pictures/banner-206.png"}));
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
    again.insert(again.end(), {"/adv/scheme-list.plist", "/pictures/banner-207.png", "/pictures/bannerl-207.png"});
    EXPECT_EQ(Start(), again);
    EXPECT_EQ(Banners(SchemeInList), (std::vector<std::string>{"201", "203", "204", "205", "206", "207"}));
    EXPECT_EQ(Banners(SchemeInDoc).size(), 2u);
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(SampleAdvertising, BannersAreDownloadedIntoTheStatFolderAndTheNewsListGetsAPictureBanner) {
    Start();
    SqliteDb db;
    db.Open(Stat(L"advdatabase.db"));
    EXPECT_EQ(Column(db, "SELECT BannerID||':'||isDownloaded||isDownloaded_L FROM Banners WHERE nSchemeType > 0 "
                         "ORDER BY BannerID;"),
              (std::vector<std::string>{"201:11", "202:11", "203:11", "204:11", "205:11", "206:11", "301:11",
                                        "302:11"}));
    // Every picture asked for lies in "\stat" under the name the image table
    // records, and the table names no other.
    std::set<std::string> fetched;
    for (const RecordedRequest& request : service.Requests()) {
        if (request.Path().rfind("/pictures/", 0) != 0) continue;
        const std::wstring url = L"http://" + service.Address() + BytesToWide(request.target, CP_UTF8);
        fetched.insert(WideToBytes(StatFileName(url), CP_UTF8));
        EXPECT_TRUE(FileExists(Stat(StatFileName(url)))) << request.target;
    }
    const std::vector<std::string> recorded = Column(db, "SELECT szSourceURL FROM ImgTable;");
    db.Close();
    EXPECT_EQ(std::set<std::string>(recorded.begin(), recorded.end()), fetched);

    // The news list's page shows banner 201, drawn for both orientations.
    CAdvMgr* manager = GetAdvMgr();
    EXPECT_EQ(manager->LoadNextBanner(101, SchemeInList), 1);
    EXPECT_EQ(manager->lastBannerId, 201);
    EXPECT_NE(manager->GetBannerBitmap(1), nullptr);
    EXPECT_NE(manager->GetBannerBitmap(0), nullptr);
    EXPECT_EQ(manager->GetSchemeBannerBitmap(101, SchemeInList, 1), manager->GetBannerBitmap(1));
    Stop();
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(SampleAdvertising, ATapOnTheNewsListsPictureBannerOpensItFullScreen) {
    // The elements' pictures are decoded as the program does, by the imaging factory.
    ASSERT_TRUE(CWebImageMgr::InitImaging());
    Start();
    BigBannerHost host;
    CAdvMgr* manager = GetAdvMgr();
    manager->SetBannerHost(&host);
    ASSERT_EQ(manager->LoadNextBanner(101, SchemeInList), 1);
    ASSERT_EQ(manager->lastBannerId, 201);
    // A tap on the banner row: the banner plays full screen, its elements
    // decoded from the downloaded pictures.
    manager->OnBannerClick(101, 1, 20, 20);
    EXPECT_EQ(host.shown, 1);
    manager->SetBannerHost(nullptr);
    Stop();
    CWebImageMgr::ReleaseImaging();
}

TEST_F(SampleAdvertising, SchemesCarryTheirMarkAndHostAndThePicturesAreServed) {
    const HttpAnswer scheme = HttpExchange(service.Port(), "GET", "/adv/scheme-list.plist");
    EXPECT_EQ(scheme.status, 200);
    EXPECT_EQ(scheme.body.rfind("\xEF\xBB\xBF<?xml", 0), 0u);
    EXPECT_NE(scheme.body.find("http://" + WideToBytes(service.Address(), CP_UTF8) + "/pictures/banner-201.png"),
              std::string::npos);
    for (const char* picture : {"/pictures/banner-201.png", "/pictures/bannerl-201.png", "/pictures/docbanner-301.png",
                                "/pictures/full-203.jpg", "/pictures/fulll-203.jpg", "/pictures/graphic-3011.png"}) {
        EXPECT_EQ(HttpExchange(service.Port(), "GET", picture).status, 200) << picture;
    }
}

TEST_F(SampleAdvertising, StatisticsAndFormAddressesKeepTheirPosts) {
    // Not a statistics property list: refused.
    EXPECT_EQ(HttpExchange(service.Port(), "POST", "/adv/stat", "plist").status, 400);
    EXPECT_EQ(HttpExchange(service.Port(), "POST", "/adv/form", "?name=reader&answer=yes").status, 200);
    // A form body is the link's query from its "?" on.
    EXPECT_EQ(HttpExchange(service.Port(), "POST", "/adv/form", "name=reader&answer=yes").status, 400);
    EXPECT_EQ(HttpExchange(service.Port(), "GET", "/adv/stat").status, 405);
    EXPECT_EQ(HttpExchange(service.Port(), "GET", "/adv/scheme-none.plist").status, 404);
    const std::vector<RecordedRequest> posts = service.RequestsTo("/adv/stat");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].body, "plist");
    EXPECT_EQ(service.RequestsTo("/adv/form")[0].body, "?name=reader&answer=yes");
}

// The form link of the sample list banner, as a tap on it posts it.
TEST_F(SampleAdvertising, ABannerFormPostIsTakenByTheService) {
    EXPECT_TRUE(PostBannerForm(L"http://" + service.Address() + L"/adv/form?name=reader&answer=yes"));
    const std::vector<RecordedRequest> posts = service.RequestsTo("/adv/form");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, "?name=reader&answer=yes");
}

}  // namespace
