// The rubric pictures and issue covers of the catalogue lists: a reload
// reads only the picture cache and hands what it lacks to the image thread,
// whose pictures reach the lists through the main window; and the memory of
// the picture addresses that failed, which forgets what never went out and
// everything at a change of the connection.
#include "UpdateTestSupport.h"
#include "ServiceReplyName.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/TextUtils.h"
#include "service/AppEvents.h"
#include "service/FailedPictures.h"
#include "service/HttpClient.h"
#include "service/PictureCache.h"
#include "service/UpdateDispatcher.h"
#include "service/WebImageMgr.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

std::string IssuesWithCovers(const std::vector<std::string>& covers) {
    std::string items;
    int32_t id = 0;
    for (const std::string& cover : covers) {
        ++id;
        items += "<Issue><ID>" + std::to_string(id) + "</ID><Number>12</Number><DatePub>2010-03-04</DatePub>" +
                 "<Publishings><ID>2</ID><Name>P</Name></Publishings><ImgUrl>" + cover +
                 "</ImgUrl><ImgTimeStamp>its</ImgTimeStamp></Issue>";
    }
    return FramedReply("<Issue>" + items + "</Issue>", "<StatPage>6</StatPage>");
}

class CataloguePictures : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        ASSERT_TRUE(CWebImageMgr::InitImaging());
        ForgetFailedPictures();
        // The main window's part: what the lists take they own; the rest is
        // dropped here, as the image thread would drop a refused bitmap.
        mainWindow.OnMessage([this](const SeenMessage& seen) {
            if (seen.message != WM_COVER_READY) return;
            const auto bitmap = reinterpret_cast<HBITMAP>(seen.lParam);
            if (bitmap == nullptr) {
                ++failuresAnswered;
            } else if (!AdoptCataloguePicture(uint32_t(seen.wParam), bitmap)) {
                DeleteObject(bitmap);
            }
        });
    }
    void TearDown() override {
        mainWindow.OnMessage(nullptr);
        CWebImageMgr::StopImagesThread();
        ResetEvent(g_AppEvents[StopThreadsEvent]);
        CWebImageMgr::ReleaseImaging();
        ForgetFailedPictures();
        UpdateTest::TearDown();
    }

    std::string Address(const std::string& target) const { return "http://" + Narrow(Host()) + target; }
    std::wstring WideAddress(const std::string& target) const { return AnsiToWide(Address(target), CP_UTF8); }

    void StoreIssues(const std::vector<std::string>& targets) {
        std::vector<std::string> covers;
        for (const std::string& target : targets) covers.push_back(Address(target));
        ASSERT_EQ(GetDbManager()->UpdateIssueList(ReplyOf(L"GetCurrentIssues", AnsiToWide(IssuesWithCovers(covers), CP_UTF8))), 1);
    }
    void ServeCover(const std::string& target, uint32_t argb) {
        service.Script(target, ScriptedReply::Ok(EncodePicture(SolidPixels(9, 7, argb), PictureFormat::Png)));
    }
    // The issues that hold a cover, in list order (1 = has one).
    static std::vector<int> CoversHeld() {
        return g_IssueList.Read([](const std::vector<IssueRecord>& issues) {
            std::vector<int> held;
            for (const IssueRecord& issue : issues) held.push_back(issue.image != nullptr ? 1 : 0);
            return held;
        });
    }

    std::atomic<int> failuresAnswered{0};
};

// Nothing of a reload waits for the network: six covers whose host takes
// the request and never answers leave the calling thread at once, with no
// request made on it.
TEST_F(CataloguePictures, AReloadMakesNoRequestOnItsOwnThread) {
    ScriptedReply silent = ScriptedReply::Ok("never");
    silent.delayBeforeReplyMs = 600000;
    std::vector<std::string> targets;
    for (int n = 1; n <= 6; ++n) {
        targets.push_back("/stalled" + std::to_string(n) + ".png");
        service.Script(targets.back(), silent);
    }
    StoreIssues(targets);
    // Were a cover asked on this thread, it would be given up only after
    // this limit.
    SetUnboundRequestLimit(600000);
    ReloadIssueList();
    std::vector<RubricRecord> rubrics(1);
    rubrics[0].imageUrl = WideAddress("/stalled1.png");
    const std::vector<std::wstring> missing = LoadRubricImages(rubrics);
    SetUnboundRequestLimit(30000);
    EXPECT_TRUE(service.Requests().empty());
    EXPECT_EQ(CoversHeld(), std::vector<int>(6, 0));
    EXPECT_EQ(missing, std::vector<std::wstring>{WideAddress("/stalled1.png")});
}

// The covers come later through the image thread; each address is asked
// once, also over a second visit: a cover that came is read from the cache,
// one whose request failed is remembered.
TEST_F(CataloguePictures, CoversComeLaterAndEachAddressIsAskedOnce) {
    ServeCover("/c1.png", 0xFF112233);
    ServeCover("/c2.png", 0xFF445566);
    service.Script("/gone.png", ScriptedReply::Status(404, "none"));
    service.Script("/page.png", ScriptedReply::Ok("<html>not a picture</html>"));
    // Two issues share the first cover.
    StoreIssues({"/c1.png", "/gone.png", "/c2.png", "/page.png", "/c1.png"});
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());

    ReloadIssueList();
    ASSERT_TRUE(PumpMessagesUntil([&] { return CoversHeld() == std::vector<int>{1, 0, 1, 0, 1}; }, 60000));
    ASSERT_TRUE(PumpMessagesUntil([&] { return failuresAnswered.load() == 2; }, 60000));
    const COLORREF first = g_IssueList.Read([](const std::vector<IssueRecord>& issues) {
        return BitmapPixel(issues[4].image, 2, 2);
    });
    EXPECT_EQ(first, 0x112233u);

    // The second visit.
    ReloadIssueList();
    EXPECT_EQ(CoversHeld(), (std::vector<int>{1, 0, 1, 0, 1}));
    ASSERT_TRUE(PumpMessagesUntil([&] { return failuresAnswered.load() == 4; }, 60000));
    for (const char* target : {"/c1.png", "/c2.png", "/gone.png", "/page.png"}) {
        EXPECT_EQ(service.RequestsTo(target).size(), 1u) << target;
    }

    // Another connection: the failed addresses are asked again.
    OnConnectionChanged();
    ReloadIssueList();
    ASSERT_TRUE(PumpMessagesUntil([&] { return failuresAnswered.load() == 6; }, 60000));
    EXPECT_EQ(service.RequestsTo("/gone.png").size(), 2u);
    EXPECT_EQ(service.RequestsTo("/page.png").size(), 2u);
    EXPECT_EQ(service.RequestsTo("/c1.png").size(), 1u);
}

// A banner page's picture asked for offline is not held against its address:
// once the device is online it is fetched. One that failed after going out
// is remembered until the connection changes.
TEST_F(CataloguePictures, ABannerPictureAskedOfflineIsFetchedOnceOnline) {
    ASSERT_TRUE(CreateDirectoryW(folder.File(L"stat").c_str(), nullptr));
    ServeCover("/banner.png", 0xFF0000FF);
    service.Script("/broken.png", ScriptedReply::Status(500));
    const std::wstring banner = WideAddress("/banner.png");
    const std::wstring broken = WideAddress("/broken.png");

    SetOffline(true);
    EXPECT_EQ(CWebImageMgr::Instance().GetImage(banner, L"\\stat\\"), nullptr);
    EXPECT_FALSE(IsFailedPicture(banner));
    SetOffline(false);
    HBITMAP bitmap = CWebImageMgr::Instance().GetImage(banner, L"\\stat\\");
    EXPECT_NE(bitmap, nullptr);
    if (bitmap != nullptr) DeleteObject(bitmap);

    // A connection refused never reached a host.
    const std::wstring refused = L"http://127.0.0.1:1/refused.png";
    EXPECT_EQ(CWebImageMgr::Instance().GetImage(refused, L"\\stat\\"), nullptr);
    EXPECT_FALSE(IsFailedPicture(refused));

    for (int layout = 0; layout < 2; ++layout) EXPECT_EQ(CWebImageMgr::Instance().GetImage(broken, L"\\stat\\"), nullptr);
    EXPECT_EQ(service.RequestsTo("/broken.png").size(), 1u);
    OnConnectionChanged();
    EXPECT_EQ(CWebImageMgr::Instance().GetImage(broken, L"\\stat\\"), nullptr);
    EXPECT_EQ(service.RequestsTo("/broken.png").size(), 2u);
}

}  // namespace
