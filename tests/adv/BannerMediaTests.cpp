/*
 * Tests how banner pictures and HTML reach the screens. FetchBannerImage downloads a picture into
 * the statistics cache under its StatFileName. RewriteBannerHtml and PrefetchBannerHtml cache the
 * pictures an HTML body names, while PickBannerHtml, LoadBannerImages and LoadGraphicsImages
 * choose an orientation and read pictures only from that cache. The fixture's loopback service
 * answers /p.png and /l.png with PNGs of different widths, so the width read back tells which
 * picture was taken. The last test ties the cache to the database's download flags and to the
 * scheme pass that fetches lost pictures again.
 */
#include "AdvTestSupport.h"
#include "BannerTestSupport.h"
#include "PictureFiles.h"

#include "adv/ArgbSurface.h"
#include "adv/Banner.h"
#include "adv/BannerMedia.h"
#include "core/FileSystem.h"
#include "core/TextUtils.h"
#include "service/PictureCache.h"
#include "service/WebImageMgr.h"
#include "store/DbManager.h"
#include "store/BannerDownloadSeam.h"

#include <gtest/gtest.h>

namespace {

// Report text expected when a banner gives no usable HTML or has an unhandled kind; each report is
// prefixed with "BannerID = <id>;".
const wchar_t kSchemeFault[] = L"Ошибка при анализе схемы рекламы";
// Report text expected when the asked orientation's picture address is empty, prefixed the same
// way.
const wchar_t kNoPictureUrl[] = L"Ошибка: пустой url с картинкой для рекламы или не читаетя картинка по нему";

class BannerMediaTest : public BannerTest {
protected:
    BannerMediaTest() {
        // Portrait is 20 pixels wide and landscape 30, so BitmapSize(...).cx tells which address
        // was loaded.
        service.Script("/p.png", ScriptedReply::Ok(EncodePicture(SolidPixels(20, 10, 0xFF336699), PictureFormat::Png)));
        service.Script("/l.png", ScriptedReply::Ok(EncodePicture(SolidPixels(30, 12, 0xFF996633), PictureFormat::Png)));
    }

    // Full address of a path on the scripted service, in the wide form the code under test takes.
    std::wstring Wide(const std::string& path) const { return Url(path); }
    // "file name,kind 1,kind 2" of the image table's rows.
    std::vector<std::string> ImageRows() {
        // Ordered by ID, so rows come in the order the pictures were first recorded.
        return AdvColumn("SELECT szSourceURL||','||nSchemeType_1||','||nSchemeType_2 FROM ImgTable ORDER BY ID;");
    }
    // Compares in UTF-8 so mismatches and traces print as narrow text.
    static std::string Narrow(const std::wstring& text) { return WideToBytes(text, CP_UTF8); }
};

// The expected name is 32 hex digits derived from the address alone, so the same address always
// maps to the same cache file that StatFilePath names.
TEST(StatFileName, IsTheDigestOfTheUtf16Units) {
    // Worked out outside the program; the UTF-8 bytes give 91ac9de7...
    EXPECT_EQ(StatFileName(L"http://h/p.png"), L"c2aa56ddcaf72f8586e312ee9e1e94a7");
}

TEST_F(BannerMediaTest, APictureIsCachedWholeUnderItsNameAndIdentifiesOnlyToTheService) {
    // A second server stands for a host other than the service, to see which headers each one
    // receives.
    LoopbackHttpServer elsewhere;
    elsewhere.Script("/e.png", ScriptedReply::Ok(EncodePicture(SolidPixels(8, 4, 0xFF102030), PictureFormat::Png)));
    const std::wstring foreign = L"http://" + elsewhere.Address() + L"/e.png";
    std::wstring name;
    // With false the picture is cached but no bitmap is returned; name still receives the cache
    // file's name.
    EXPECT_EQ(FetchBannerImage(foreign, name, false), nullptr);
    EXPECT_EQ(name, StatFileName(foreign));
    EXPECT_TRUE(FileExists(StatFile(name)));
    ASSERT_EQ(elsewhere.RequestsTo("/e.png").size(), 1u);
    // Identity headers are not sent to a foreign host.
    EXPECT_FALSE(elsewhere.RequestsTo("/e.png")[0].FindHeader("deviceid"));
    EXPECT_FALSE(elsewhere.RequestsTo("/e.png")[0].FindHeader("hash"));

    // With true the picture is decoded and returned; the caller deletes the bitmap.
    const HBITMAP picture = FetchBannerImage(Wide("/p.png"), name, true);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(BitmapSize(picture).cx, 20);
    // The pixel reads back without its top byte.
    EXPECT_EQ(BitmapPixel(picture, 3, 3), 0x336699u);
    DeleteObject(picture);
    ASSERT_EQ(service.RequestsTo("/p.png").size(), 1u);
    // Only the service's own host receives the deviceid header.
    EXPECT_EQ(service.RequestsTo("/p.png")[0].Header("deviceid"), "350123451234560");

    // Cached: not asked again.
    FetchBannerImage(Wide("/p.png"), name, false);
    EXPECT_EQ(service.RequestsTo("/p.png").size(), 1u);

    // An error page is not cached.
    service.Script("/gone.png", ScriptedReply::Status(404, "<html>not here</html>"));
    // A 404 body yields a null bitmap and an empty name, and leaves no cache file under the
    // address's name.
    EXPECT_EQ(FetchBannerImage(Wide("/gone.png"), name, true), nullptr);
    EXPECT_EQ(name, L"");
    EXPECT_FALSE(FileExists(StatFilePath(Wide("/gone.png"))));
}

// Both rewriters return 1 only when every picture address they find is cached. The big form is
// always wrapped in the page template, with addresses prefixed advhtml: only on success. The small
// form is kept on success and emptied otherwise. An unclosed or empty src counts as failure.
TEST_F(BannerMediaTest, TheBigPageIsRewrittenToTheCacheAndWrappedTheSmallKeptOrEmptied) {
    const std::wstring p = Wide("/p.png");
    const std::wstring l = Wide("/l.png");
    const std::wstring missing = Wide("/missing.png");
    // A quoted address is taken with its quotes: only a file cached under
    // that text's name satisfies it.
    const std::wstring quoted = L"'" + l + L"'";
    // A one-byte file is enough for the quoted case to count as cached, so the rewriters check
    // only that the file exists.
    ASSERT_TRUE(WriteBytes(StatFilePath(quoted), "x"));
    struct Case {
        std::wstring html;
        // 1 when every picture the HTML names is cached, else 0.
        int32_t cached;
        std::wstring rewritten;  // the body inside the page wrapper
    } cases[] = {
        {L"<img src=\"" + p + L"\"><i>a</i><img src=\"" + l + L"\" width=5>", 1,
         L"<img src=\"advhtml:" + p + L"\"><i>a</i><img src=\"advhtml:" + l + L"\" width=5>"},
        {L"<div style=\"background:url(" + quoted + L")\">b</div>", 1,
         L"<div style=\"background:url(advhtml:" + quoted + L")\">b</div>"},
        {L"<div style=\"background-image:url('" + p + L"')\"><img src=\"" + l + L"\"></div>", 1,
         L"<div style=\"background-image:url('advhtml:" + p + L"')\"><img src=\"advhtml:" + l + L"\"></div>"},
        {L"<img src=\"" + p, 0, L"<img src=\"" + p},
        {L"<img src=\"\">", 0, L"<img src=\"\">"},
        {L"<img src=\"" + p + L"\"><img src=\"" + missing + L"\">", 0,
         L"<img src=\"" + p + L"\"><img src=\"" + missing + L"\">"},
        {L"<p>no pictures</p>", 1, L"<p>no pictures</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.html));
        std::wstring big = c.html;
        EXPECT_EQ(RewriteBannerHtml(big, SchemeInDoc), c.cached);
        EXPECT_EQ(Narrow(big), Narrow(L"<html><body style=\"margin: 0px;\">" + c.rewritten + L"</body></html>"));
        std::wstring small = c.html;
        EXPECT_EQ(PrefetchBannerHtml(small, SchemeInList), c.cached);
        // The small form comes back as given when cached is 1 and empty otherwise.
        EXPECT_EQ(Narrow(small), Narrow(c.cached == 1 ? c.html : std::wstring()));
    }
    EXPECT_TRUE(FileExists(StatFilePath(p)));
    EXPECT_TRUE(FileExists(StatFilePath(l)));
    // missing.png has no scripted reply, so nothing is cached under its name.
    EXPECT_FALSE(FileExists(StatFilePath(missing)));
    // Each cached picture is recorded as used by both kinds.
    EXPECT_EQ(ImageRows(), (std::vector<std::string>{Narrow(StatFileName(p)) + ",1,1", Narrow(StatFileName(l)) + ",1,1",
                                                     Narrow(StatFileName(quoted)) + ",1,1"}));
}

// The orientation whose HTML is given: the one asked for, or the other when
// the banner has none for it, so that the screens lay it out at its width.
TEST_F(BannerMediaTest, ThePickedHtmlNamesTheOrientationItWasMadeFor) {
    // Traces: the second row asks for small landscape, which has "sl", so 0. The third asks for
    // landscape, finds no small landscape, falls back to portrait "s" and gives 1. The fifth and
    // sixth ask for big HTML, which exists only as "bl", so 0 in either orientation.
    const struct {
        const wchar_t* small;
        const wchar_t* smallLandscape;
        int32_t smallHtml;
        int32_t portrait;
        int32_t madeFor;
    } cases[] = {
        {L"s", L"sl", 1, 1, 1}, {L"s", L"sl", 1, 0, 0}, {L"s", L"", 1, 0, 1},
        {L"", L"sl", 1, 1, 0},  {L"s", L"", 0, 0, 0},   {L"s", L"", 0, 1, 0},
    };
    for (const auto& c : cases) {
        // Big HTML only in landscape.
        const BannerRecord record = HtmlBanner(7, c.small, L"", c.smallLandscape, L"bl");
        EXPECT_EQ(PickedHtmlPortrait(record, c.smallHtml, c.portrait), c.madeFor)
            << c.small << "|" << c.smallLandscape << " small " << c.smallHtml << " portrait " << c.portrait;
    }
}

TEST_F(BannerMediaTest, PickBannerHtmlFallsBackToTheOtherOrientation) {
    struct Case {
        const wchar_t* small;
        const wchar_t* big;
        const wchar_t* smallLandscape;
        const wchar_t* bigLandscape;
        int32_t smallHtml;
        int32_t portrait;
        const wchar_t* picked;
        // Whether the scheme fault is reported for banner 7; both reported rows are exactly those
        // with no small HTML in either orientation.
        bool reported;
    } cases[] = {
        {L"s", L"b", L"sl", L"bl", 1, 1, L"s", false},
        {L"s", L"b", L"sl", L"bl", 0, 0, L"bl", false},
        {L"s", L"b", L"", L"", 1, 0, L"s", false},
        {L"s", L"b", L"", L"", 0, 0, L"b", false},
        {L"", L"", L"sl", L"bl", 0, 1, L"bl", false},
        {L"", L"b", L"", L"bl", 0, 1, L"b", true},
        {L"", L"", L"", L"", 1, 1, L"", true},
    };
    for (const Case& c : cases) {
        // Reports accumulate across calls, so each case starts from none.
        reports.Clear();
        const BannerRecord record = HtmlBanner(7, c.small, c.big, c.smallLandscape, c.bigLandscape);
        EXPECT_EQ(PickBannerHtml(record, c.smallHtml, c.portrait), c.picked);
        EXPECT_EQ(reports.Reports(),
                  c.reported ? std::vector<std::wstring>{L"BannerID = 7;" + std::wstring(kSchemeFault)}
                             : std::vector<std::wstring>());
    }
}

TEST_F(BannerMediaTest, ABannerPictureFallsBackToTheOtherOrientationAndReplacesTheSlotsPicture) {
    // LoadBannerImages reads only from the cache, so the picture is cached first.
    CacheBannerPicture("/l.png");
    CBanner banner;
    // The portrait address is empty: asking for portrait (1) falls back to landscape and still
    // reports the empty portrait address.
    banner.record = PictureBanner(8, L"", Wide("/l.png"));
    const HBITMAP first = LoadBannerImages(banner, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BitmapSize(first).cx, 30);
    // The bitmap lands in the slot that was asked for, though it came from the landscape address.
    EXPECT_EQ(static_cast<HBITMAP>(banner.record.portrait.picture), first);
    EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{L"BannerID = 8;" + std::wstring(kNoPictureUrl)});

    // A second load frees the slot's earlier picture.
    const HBITMAP second = LoadBannerImages(banner, 1);
    ASSERT_NE(second, nullptr);
    // GetObjectType gives 0 for a deleted handle, so the first bitmap was freed.
    EXPECT_EQ(GetObjectType(first), 0u);
    EXPECT_EQ(static_cast<HBITMAP>(banner.record.portrait.picture), second);

    reports.Clear();
    banner.record.landscape.ImageURL.clear();
    // With both addresses empty, landscape yields null and one report.
    EXPECT_EQ(LoadBannerImages(banner, 0), nullptr);
    EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{L"BannerID = 8;" + std::wstring(kNoPictureUrl)});

    reports.Clear();
    // With BannerKind 2 the call returns null and reports the scheme fault rather than the empty
    // address.
    banner.record.BannerKind = 2;
    EXPECT_EQ(LoadBannerImages(banner, 1), nullptr);
    EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{L"BannerID = 8;" + std::wstring(kSchemeFault)});

    // A picture that is not cached is neither fetched here nor reported.
    reports.Clear();
    banner.record = PictureBanner(9, Wide("/none.png"), L"");
    EXPECT_EQ(LoadBannerImages(banner, 1), nullptr);
    EXPECT_TRUE(reports.Reports().empty());
    EXPECT_TRUE(service.RequestsTo("/none.png").empty());
}

// A banner shown in the orientation whose pictures have not come yet shows
// the other's picture without a word; an address that the scheme left
// empty is the scheme's fault and reported.
TEST_F(BannerMediaTest, OnlyAnAddressThatTheSchemeLeftEmptyIsReported) {
    const struct {
        const char* name;
        std::wstring landscapeUrl;
        int32_t landscapeDownloaded;
        bool reported;
    } cases[] = {
        {"landscape pictures not come", Wide("/l.png"), 0, false},
        {"landscape address empty", L"", 1, true},
    };
    CacheBannerPicture("/p.png");
    int32_t bannerId = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t row = AddShownBanner(1, PictureBanner(bannerId, Wide("/p.png"), c.landscapeUrl), OpenRotation());
        // The last two arguments set the portrait and landscape download flags; landscape varies
        // per case.
        GetDbManager()->SetBannerDownloaded(row, L"", L"", 1, c.landscapeDownloaded);
        CBanner banner;
        // Reading the banner back through the store brings the download flags into the record.
        ASSERT_EQ(GetDbManager()->LoadBannerDrawing(1, bannerId, banner.record), 1);
        reports.Clear();
        // Both cases ask for landscape (0) and get the 20-wide portrait picture instead.
        const HBITMAP picture = LoadBannerImages(banner, 0);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(BitmapSize(picture).cx, 20);
        EXPECT_EQ(reports.Reports(), c.reported ? std::vector<std::wstring>{L"BannerID = " + std::to_wstring(bannerId) +
                                                                             L";" + kNoPictureUrl}
                                                : std::vector<std::wstring>());
        // A fresh ID per case keeps earlier rows from being loaded.
        ++bannerId;
    }
}

TEST_F(BannerMediaTest, GraphicsPicturesAreDecodedWithTheirAlphaOnlyWhereMissing) {
    TestPixels pixels = SolidPixels(3, 2, 0xFF00FF00);
    // One pixel has a partial alpha, to see that decoding keeps it.
    pixels.Set(1, 1, 0x80FF0000);
    service.Script("/g.png", ScriptedReply::Ok(EncodePicture(pixels, PictureFormat::Png)));
    CacheBannerPicture("/g.png");
    std::wstring name;
    EXPECT_EQ(LoadImageViaFactory(Wide("/g.png"), name), nullptr);  // no imaging factory
    ASSERT_TRUE(CWebImageMgr::InitImaging());

    CBanner banner;
    banner.record = PictureBanner(10, L"", L"");
    banner.record.portrait.graphics.push_back(Graphic(Wide("/g.png"), 1, L""));
    banner.record.portrait.graphics.push_back(Graphic(Wide("/missing.png"), 1, L""));
    // A slot that already holds a surface keeps it; only empty slots are filled.
    CArgbSurface* kept = new CArgbSurface(1, 1, 0xFFFFFFFF);
    banner.record.portrait.graphics.push_back(Graphic(Wide("/g.png"), 1, L""));
    banner.record.portrait.graphics.back().picture = kept;
    // A list whose first element names no picture is left alone.
    banner.record.landscape.graphics.push_back(Graphic(L"", -1, L""));
    banner.record.landscape.graphics.push_back(Graphic(Wide("/g.png"), 1, L""));
    LoadGraphicsImages(banner);

    const CArgbSurface* decoded = banner.record.portrait.graphics[0].picture;
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->Width(), 3);
    EXPECT_EQ(decoded->Pixels()[0], 0xFF00FF00u);
    // Index 4 is row 1, column 1 of a 3-wide surface (1*3+1), and its 0x80 alpha is kept.
    EXPECT_EQ(decoded->Pixels()[4], 0x80FF0000u);
    // The uncached picture's slot stays empty.
    EXPECT_EQ(static_cast<CArgbSurface*>(banner.record.portrait.graphics[1].picture), nullptr);
    EXPECT_EQ(static_cast<CArgbSurface*>(banner.record.portrait.graphics[2].picture), kept);
    EXPECT_EQ(static_cast<CArgbSurface*>(banner.record.landscape.graphics[1].picture), nullptr);
    // name is still what LoadImageViaFactory left before imaging was started.
    EXPECT_EQ(name, L"");
    // Not fetched on the screens' thread.
    EXPECT_TRUE(service.RequestsTo("/missing.png").empty());
    // Imaging is released so later tests start without a factory.
    CWebImageMgr::ReleaseImaging();
}

// A shown banner's picture that went missing from the cache holds no
// screen: it is not fetched on the calling thread, its orientation counts
// as not downloaded (the other one shows meanwhile), and the next scheme
// pass fetches it again. The same for the full-screen banner's graphics.
TEST_F(BannerMediaTest, APictureMissingFromTheCacheIsFetchedAgainByTheNextSchemePassNotHere) {
    CacheBannerPicture("/p.png");
    CacheBannerPicture("/l.png");
    const int32_t row = AddShownBanner(SchemeInDoc, PictureBanner(70, Wide("/p.png"), Wide("/l.png")), OpenRotation());
    const std::string downloaded = "SELECT isDownloaded||','||isDownloaded_L FROM Banners WHERE ID_B = " +
                                   std::to_string(row) + ";";
    // Deleting the cache file after the banner was stored as downloaded makes the portrait picture
    // go missing.
    ASSERT_TRUE(DeleteFileW(StatFilePath(Wide("/p.png")).c_str()));
    // Cleared so the checks below see only the requests that loading makes.
    service.ClearRequests();

    ASSERT_EQ(advMgr.LoadDocBanner(70), 1);
    EXPECT_EQ(advMgr.GetBannerBitmap(1), nullptr);
    EXPECT_NE(advMgr.GetBannerBitmap(0), nullptr);
    EXPECT_TRUE(service.Requests().empty());
    // Loading cleared the portrait flag and kept landscape.
    EXPECT_EQ(AdvColumn(downloaded), std::vector<std::string>{"0,1"});
    // Meanwhile the portrait screen shows the landscape picture, unreported.
    ASSERT_EQ(advMgr.LoadDocBanner(70), 1);
    EXPECT_NE(advMgr.GetBannerBitmap(1), nullptr);
    EXPECT_TRUE(reports.Reports().empty());
    EXPECT_TRUE(service.Requests().empty());

    // The full-screen banner's graphics the same.
    ASSERT_TRUE(CWebImageMgr::InitImaging());
    advMgr.CurrentBanner()->record.landscape.graphics.push_back(Graphic(Wide("/g.png"), 1, L""));
    LoadGraphicsImages(*advMgr.CurrentBanner());
    EXPECT_EQ(static_cast<CArgbSurface*>(advMgr.CurrentBanner()->record.landscape.graphics[0].picture), nullptr);
    EXPECT_TRUE(service.Requests().empty());
    // The missing graphic clears the landscape flag as well.
    EXPECT_EQ(AdvColumn(downloaded), std::vector<std::string>{"0,0"});
    advMgr.ReleaseBanner();
    CWebImageMgr::ReleaseImaging();

    // The scheme thread's pass brings the pictures back.
    const BannerDownloadSeam kept = SetBannerDownloadSeam(AdvBannerDownloadSeam());
    GetDbManager()->DownloadPendingBanners();
    SetBannerDownloadSeam(kept);
    EXPECT_EQ(service.RequestsTo("/p.png").size(), 1u);
    // Both orientations count as downloaded again once the pass refetched the picture.
    EXPECT_EQ(AdvColumn(downloaded), std::vector<std::string>{"1,1"});
    EXPECT_NE(GetFileAttributesW(StatFilePath(Wide("/p.png")).c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
