/*
 * Checks how banners are sized, composed into bitmaps, owned and freed, and when loading gives up.
 * ListBannerSize and ComposeBannerBitmap are first checked on their own with worked numbers. The
 * fixture then serves and caches a 100 x 40 picture with one magenta pixel. Each test loads
 * banners through advMgr and compares the resulting bitmaps, colour, counted events, show state
 * and error reports. A magenta pixel acts as a key: in a composed bitmap it shows the background
 * colour, so the probe at the key position proves that keying happened.
 */
#include "AdvTestSupport.h"
#include "BannerTestSupport.h"
#include "PictureFiles.h"

#include "adv/BannerHost.h"
#include "core/ScreenState.h"
#include "core/TextUtils.h"
#include "store/DbManager.h"
#include "ui/ScreenMetrics.h"
#include "ui/banners/BannerBitmap.h"

#include <gtest/gtest.h>

namespace {

// Pixels are written and read as 0xRRGGBB. That is why the background given as RGB(0x10, 0x20,
// 0x30) reads back as 0x102030.
const uint32_t kMagenta = 0xFF00FF;

// A 32-bit picture of one colour with one magenta pixel.
HBITMAP Picture(int width, int height, uint32_t rgb, POINT magenta) {
    void* bits = nullptr;
    const HBITMAP bitmap = CreateTopDownDib(width, height, &bits);
    uint32_t* pixels = static_cast<uint32_t*>(bits);
    for (int i = 0; i < width * height; ++i) pixels[i] = rgb;
    pixels[magenta.y * width + magenta.x] = kMagenta;
    return bitmap;
}

// Width is the screen's shorter side for a portrait banner and the longer side for a landscape
// one, whichever way the screen is held. Height is 60 scaled by the dpi of the matching axis. For
// example, 60 x 192 / 96 = 120.
TEST(ListBannerSize, FollowsTheOrientationsSideAndDpi) {
    struct Case {
        bool portrait;
        bool currentPortrait;
        int32_t screenWidth, screenHeight, dpiX, dpiY;
        LONG width, height;
    } cases[] = {
        {true, true, 240, 320, 96, 96, 240, 60},
        {false, true, 240, 320, 96, 96, 320, 60},
        {true, true, 240, 320, 192, 192, 240, 120},
        {true, false, 320, 240, 96, 96, 240, 60},
        // The other orientation takes the horizontal dpi.
        {false, true, 480, 640, 96, 192, 640, 60},
        {true, true, 480, 640, 96, 192, 480, 120},
        {true, true, 240, 320, 131, 131, 240, 82},  // (60 x 131 + 48) / 96
    };
    for (const Case& c : cases) {
        const SIZE size = ListBannerSize(c.portrait, c.currentPortrait, c.screenWidth, c.screenHeight, c.dpiX, c.dpiY);
        EXPECT_EQ(size.cx, c.width) << c.screenWidth << "x" << c.screenHeight << " " << c.portrait;
        EXPECT_EQ(size.cy, c.height) << c.dpiY;
    }
}

// Fitting case: (240 - 100) / 2 = 70 and (60 - 40) / 2 = 10, so the picture covers x 70..169 and y
// 10..49. The magenta pixel at (5, 5) lands on (75, 15) and shows the background.
TEST(ComposeBannerBitmap, CentresAFittingPictureStretchesALargerOneAndLetsTheKeyShowTheBackground) {
    const HBITMAP small = Picture(100, 40, 0xCC2211, POINT{5, 5});
    const HBITMAP centred = ComposeBannerBitmap(small, 240, 60, RGB(0x10, 0x20, 0x30));
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(BitmapSize(centred).cx, 240);
    EXPECT_EQ(BitmapSize(centred).cy, 60);
    const uint32_t background = 0x102030;
    const struct {
        int x, y;
        uint32_t rgb;
    } probes[] = {{70, 10, 0xCC2211}, {69, 10, background}, {70, 9, background}, {169, 49, 0xCC2211},
                  {170, 49, background}, {169, 50, background}, {75, 15, background}, {0, 0, background}};
    for (const auto& probe : probes) EXPECT_EQ(BitmapPixel(centred, probe.x, probe.y), probe.rgb) << probe.x << "," << probe.y;

    // A picture wider and taller than the target is stretched to fill all of it, so no background
    // shows at any corner or at the centre.
    const HBITMAP large = Picture(300, 80, 0x22AA44, POINT{299, 79});
    const HBITMAP stretched = ComposeBannerBitmap(large, 240, 60, RGB(0x10, 0x20, 0x30));
    for (POINT corner : {POINT{0, 0}, POINT{239, 0}, POINT{0, 59}, POINT{120, 30}}) {
        EXPECT_EQ(BitmapPixel(stretched, corner.x, corner.y), 0x22AA44u) << corner.x << "," << corner.y;
    }
    // 0 x 0 takes the picture's size.
    const HBITMAP own = ComposeBannerBitmap(small, 0, 0, RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(BitmapSize(own).cx, 100);
    EXPECT_EQ(BitmapPixel(own, 0, 0), 0xCC2211u);
    EXPECT_EQ(BitmapPixel(own, 5, 5), background);
    EXPECT_NE(GetObjectType(small), 0u);  // the picture stays the caller's
    // Every bitmap, the sources included, stays the test's to delete, because composing frees none
    // of them.
    for (HBITMAP bitmap : {small, centred, large, stretched, own}) DeleteObject(bitmap);
}

class BannerDisplayTest : public BannerTest {
protected:
    BannerDisplayTest() {
        // A 100 x 40 picture with a magenta pixel, served as the portrait and
        // the landscape picture.
        TestPixels pixels = SolidPixels(100, 40, 0xFFCC2211);
        pixels.Set(5, 5, 0xFFFF00FF);
        service.Script("/p.png", ScriptedReply::Ok(EncodePicture(pixels, PictureFormat::Png)));
        service.Script("/l.png", ScriptedReply::Ok(EncodePicture(pixels, PictureFormat::Png)));
        CacheBannerPicture("/p.png");
        CacheBannerPicture("/l.png");
    }

    // The colour text is what GetBannerColor parses. "#102030" becomes RGB(0x10, 0x20, 0x30), and
    // a three-digit "#FFF" gives black.
    BannerRecord ListPicture(int32_t id, const wchar_t* colour) {
        BannerRecord banner = PictureBanner(id, Url("/p.png"), Url("/l.png"));
        banner.BackgroundColor = colour;
        return banner;
    }
};

TEST_F(BannerDisplayTest, APictureBannerIsDrawnForBothOrientationsOwnedAndLent) {
    // The returned row is what ShowState reads back to confirm that loading recorded the show.
    const int32_t row = AddShownBanner(SchemeInList, ListPicture(60, L"#102030"), OpenRotation());
    ASSERT_EQ(advMgr.LoadNextBanner(5, SchemeInList), 1);
    EXPECT_EQ(advMgr.GetBannerType(), 1);
    EXPECT_EQ(ShowState(row), "1,1,2009-3-5T7:8:9Z");
    // A picture banner's show counts as soon as it loads. An HTML banner waits for
    // CountBannerShow.
    EXPECT_EQ(CountedEvents(), std::vector<std::string>{"60,130,0,1"});
    EXPECT_EQ(advMgr.GetBannerColor(), RGB(0x10, 0x20, 0x30));

    const HBITMAP portrait = advMgr.GetBannerBitmap(1);
    const HBITMAP landscape = advMgr.GetBannerBitmap(0);
    ASSERT_NE(portrait, nullptr);
    ASSERT_NE(landscape, nullptr);
    const int32_t screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int32_t screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Both orientations are composed at load for the list place, each sized by ListBannerSize for
    // the current screen. The 100 x 40 picture is centred, so its top-left lands at (left, top)
    // and its keyed pixel at five more on each axis.
    for (int32_t side : {1, 0}) {
        const SIZE expected =
            ListBannerSize(side == 1, IsPortrait(), screenWidth, screenHeight, ScreenDpiX(), ScreenDpiY());
        const HBITMAP bitmap = side == 1 ? portrait : landscape;
        EXPECT_EQ(BitmapSize(bitmap).cx, expected.cx);
        EXPECT_EQ(BitmapSize(bitmap).cy, expected.cy);
        const int left = (expected.cx - 100) / 2;
        const int top = (expected.cy - 40) / 2;
        EXPECT_EQ(BitmapPixel(bitmap, left, top), 0xCC2211u);
        EXPECT_EQ(BitmapPixel(bitmap, left + 5, top + 5), 0x102030u);
        EXPECT_EQ(BitmapPixel(bitmap, 0, 0), 0x102030u);
    }
    // The drawn pictures are let go of; the two bitmaps are the banner's.
    const CBanner* banner = advMgr.CurrentBanner();
    // Once composed, the source pictures are freed. The two returned bitmaps are the only images
    // the banner keeps.
    EXPECT_EQ(static_cast<HBITMAP>(banner->record.portrait.picture), nullptr);
    EXPECT_EQ(static_cast<HBITMAP>(banner->record.landscape.picture), nullptr);
    // The bitmap is returned only for the scheme that loaded the banner; asking for another scheme
    // gives null.
    EXPECT_EQ(advMgr.GetSchemeBannerBitmap(5, SchemeInList, 1), portrait);
    EXPECT_EQ(advMgr.GetSchemeBannerBitmap(5, SchemeInDoc, 1), nullptr);
    // A field that is set keeps its bitmap; the offered one stays the caller's.
    const HBITMAP offered = Picture(4, 4, 0, POINT{0, 0});
    // SetBannerBitmap refuses when the field is already filled and takes no ownership. That is why
    // the test deletes offered itself.
    EXPECT_FALSE(advMgr.SetBannerBitmap(offered, 1));
    EXPECT_EQ(advMgr.GetBannerBitmap(1), portrait);
    DeleteObject(offered);
    // Not an HTML banner: no tap point.
    advMgr.SetClickPoint(3, 4);
    EXPECT_EQ(banner->record.tapX, 0);

    // Release deletes both composed bitmaps and resets every getter: type 0, no bitmap, empty HTML
    // and black.
    advMgr.ReleaseBanner();
    EXPECT_EQ(GetObjectType(portrait), 0u);
    EXPECT_EQ(GetObjectType(landscape), 0u);
    EXPECT_EQ(advMgr.GetBannerType(), 0);
    EXPECT_EQ(advMgr.GetBannerBitmap(1), nullptr);
    EXPECT_EQ(advMgr.GetBannerHtml(5, 1, 1, 1), L"");
    EXPECT_EQ(advMgr.GetBannerColor(), RGB(0, 0, 0));
}

TEST_F(BannerDisplayTest, AShortColourTextGivesBlackAndAnArticleBannerKeepsThePictureSize) {
    AddShownBanner(SchemeInDoc, ListPicture(61, L"#FFF"), OpenRotation());
    ASSERT_EQ(advMgr.LoadDocBanner(61), 1);
    const HBITMAP bitmap = advMgr.GetBannerBitmap(1);
    ASSERT_NE(bitmap, nullptr);
    // Loaded for an article, the bitmap keeps the picture's own 100 x 40 size. The keyed pixel
    // shows the black that "#FFF" parses to, while its neighbour keeps the picture colour.
    EXPECT_EQ(BitmapSize(bitmap).cx, 100);
    EXPECT_EQ(BitmapSize(bitmap).cy, 40);
    EXPECT_EQ(BitmapPixel(bitmap, 5, 5), 0u);
    EXPECT_EQ(BitmapPixel(bitmap, 6, 5), 0xCC2211u);
    // Without rotation: no show counted or recorded.
    EXPECT_TRUE(CountedEvents().empty());
    // An id with no banner returns 0, leaves nothing current and frees the previous banner's
    // bitmap.
    EXPECT_EQ(advMgr.LoadDocBanner(999), 0);
    EXPECT_EQ(advMgr.CurrentBanner(), nullptr);
    EXPECT_EQ(GetObjectType(bitmap), 0u);
}

TEST_F(BannerDisplayTest, AnHtmlBannerTakesTheMainPagesDrawingOnceAndRemembersItsTap) {
    AddShownBanner(SchemeInDoc, HtmlBanner(62, L"<b>s</b>", L"<p>big</p>", L"", L""), OpenRotation());
    // For an HTML banner, LoadNextBanner returns 2, matching GetBannerType. No bitmap exists until
    // the page supplies one, and the small and big HTML come back from GetBannerHtml.
    ASSERT_EQ(advMgr.LoadNextBanner(5, SchemeInDoc), 2);
    EXPECT_EQ(advMgr.GetBannerType(), 2);
    EXPECT_EQ(advMgr.GetBannerBitmap(0), nullptr);
    EXPECT_EQ(advMgr.GetBannerHtml(5, 2, 1, 0), L"<b>s</b>");
    EXPECT_EQ(advMgr.GetBannerHtml(5, 2, 0, 1), L"<p>big</p>");
    // Its show counts only once the page has drawn it.
    EXPECT_TRUE(CountedEvents().empty());
    advMgr.CountBannerShow();
    EXPECT_EQ(CountedEvents(), std::vector<std::string>{"62,132,0,1"});

    const HBITMAP drawing = Picture(8, 8, 0x123456, POINT{0, 0});
    const HBITMAP second = Picture(8, 8, 0x123456, POINT{0, 0});
    // The first drawing is accepted and becomes the banner's own. A second drawing for a filled
    // field, or a null one, is refused and stays the caller's.
    EXPECT_TRUE(advMgr.SetBannerBitmap(drawing, 0));
    EXPECT_FALSE(advMgr.SetBannerBitmap(second, 0));
    EXPECT_FALSE(advMgr.SetBannerBitmap(nullptr, 1));
    EXPECT_EQ(advMgr.GetBannerBitmap(0), drawing);
    advMgr.SetClickPoint(12, 34);
    EXPECT_EQ(advMgr.CurrentBanner()->record.tapX, 12);
    EXPECT_EQ(advMgr.CurrentBanner()->record.tapY, 34);

    // The next banner replaces this one, which frees what it took.
    ASSERT_EQ(advMgr.LoadDocBanner(62), 1);
    EXPECT_EQ(GetObjectType(drawing), 0u);
    EXPECT_NE(GetObjectType(second), 0u);
    DeleteObject(second);
    advMgr.ReleaseBanner();
    // With no banner held, even a valid bitmap is refused.
    EXPECT_FALSE(advMgr.SetBannerBitmap(second, 1));
}

// Notes whether the manager still had its banner when it said it would free it.
class ReleaseWatchingHost : public IBannerHost {
public:
    explicit ReleaseWatchingHost(const CAdvMgr& manager) : manager_(manager) {}
    int32_t HitTestAdvLink(int32_t, int32_t, std::wstring& link) override {
        link.clear();
        return 0;
    }
    int32_t ShowFullScreenBanner(BannerRecord&) override { return 0; }
    void BannerClosed() override {}
    void BannerHidden() override {}
    // Records, at each release notice, whether the manager still held its banner. A true entry
    // means the host was told before the banner was freed.
    void BannerReleasing() override { heldWhenTold.push_back(manager_.CurrentBanner() != nullptr); }
    std::vector<bool> heldWhenTold;

private:
    const CAdvMgr& manager_;
};

TEST_F(BannerDisplayTest, TheHostLetsGoOfTheBannerBeforeItIsFreed) {
    ReleaseWatchingHost host(advMgr);
    advMgr.SetBannerHost(&host);
    AddShownBanner(SchemeInDoc, ListPicture(65, L"#FFF"), OpenRotation());
    // The first release and the first load each leave nothing to free, so no notice is given. The
    // two replacements and the final release give three notices, each while the banner is still
    // held.
    advMgr.ReleaseBanner();  // none current: nothing to say
    EXPECT_TRUE(host.heldWhenTold.empty());
    ASSERT_EQ(advMgr.LoadDocBanner(65), 1);
    EXPECT_TRUE(host.heldWhenTold.empty());
    ASSERT_EQ(advMgr.LoadDocBanner(65), 1);  // replaced
    ASSERT_EQ(advMgr.LoadNextBanner(5, SchemeInDoc), 1);  // replaced by the rotation
    advMgr.ReleaseBanner();
    EXPECT_EQ(host.heldWhenTold, (std::vector<bool>{true, true, true}));
    // The host is cleared before the local host object goes out of scope.
    advMgr.SetBannerHost(nullptr);
}

TEST_F(BannerDisplayTest, BannersThatCannotBeShown) {
    // An HTML banner without small HTML: reported, kept current, not shown.
    const int32_t html = AddShownBanner(SchemeInDoc, HtmlBanner(63, L"", L"<p>big</p>", L"", L""), OpenRotation());
    // The HTML banner without small HTML returns 0, yet it stays current as type 2 with its show
    // recorded. An error report names its id, and no event is counted.
    EXPECT_EQ(advMgr.LoadNextBanner(5, SchemeInDoc), 0);
    EXPECT_EQ(advMgr.GetBannerType(), 2);
    EXPECT_EQ(ShowState(html), "1,1,2009-3-5T7:8:9Z");
    EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{L"BannerID = 63;Ошибка при анализе схемы рекламы"});
    EXPECT_TRUE(CountedEvents().empty());

    // A kind that no screen knows.
    reports.Clear();
    BannerRecord odd = PictureBanner(64, Url("/p.png"), L"");
    // An unknown kind yields a report on the BannerKind field, and no banner is current.
    odd.BannerKind = 5;
    AddShownBanner(SchemeInList, odd, OpenRotation());
    EXPECT_EQ(advMgr.LoadNextBanner(5, SchemeInList), 0);
    EXPECT_EQ(advMgr.CurrentBanner(), nullptr);
    EXPECT_EQ(reports.Reports(),
              std::vector<std::wstring>{L"BannerID = 64;Ошибка в схеме с рекламой. ошибка в поле BannerKind"});

    // A picture banner whose pictures cannot be had: dropped, its show
    // counted all the same.
    GetDbManager()->DeleteSchemeBanners(SchemeInList);
    const int32_t pictureless =
        AddShownBanner(SchemeInList, PictureBanner(65, Url("/none.png"), Url("/none2.png")), OpenRotation());
    // Neither picture URL is served or cached, so loading returns 0 and nothing is current. The
    // show is still recorded, though no event is counted.
    EXPECT_EQ(advMgr.LoadNextBanner(5, SchemeInList), 0);
    EXPECT_EQ(advMgr.CurrentBanner(), nullptr);
    EXPECT_EQ(ShowState(pictureless), "1,1,2009-3-5T7:8:9Z");
    EXPECT_TRUE(CountedEvents().empty());
}

TEST_F(BannerDisplayTest, WhatThePlaceAndTheSchemePassDecide) {
    AddShownBanner(SchemeInDoc, HtmlBanner(66, L"<b>s</b>", L"", L"", L""), OpenRotation());
    ASSERT_EQ(advMgr.LoadDocBanner(66), 1);
    const CBanner* current = advMgr.CurrentBanner();
    // While a scheme pass runs the screens keep what they show.
    advMgr.bannersReady = 0;
    EXPECT_EQ(advMgr.LoadNextBanner(5, SchemeInDoc), 0);
    EXPECT_EQ(advMgr.CurrentBanner(), current);
    EXPECT_EQ(advMgr.MakeBannerBitmap(5, SchemeInDoc, 1), nullptr);
    // A pass running also empties the article banner.
    EXPECT_EQ(advMgr.LoadDocBanner(66), 0);
    EXPECT_EQ(advMgr.CurrentBanner(), nullptr);
    advMgr.bannersReady = 1;
    ASSERT_EQ(advMgr.LoadDocBanner(66), 1);
    // A pixel place is no banner place.
    EXPECT_EQ(advMgr.LoadNextBanner(5, 3), 0);
    EXPECT_EQ(advMgr.CurrentBanner(), nullptr);
    // Nothing to choose: no banner either.
    ASSERT_EQ(advMgr.LoadDocBanner(66), 1);
    EXPECT_EQ(advMgr.LoadNextBanner(5, SchemeInList), 0);
    EXPECT_EQ(advMgr.CurrentBanner(), nullptr);
    // Without a painter (no page shows banners) a picture banner cannot be
    // drawn: none is current.
    AddShownBanner(SchemeInList, ListPicture(67, L"#102030"), OpenRotation());
    // The painter is cleared after the banner is added, so loading finds a candidate but cannot
    // compose it.
    advMgr.SetBannerPainter(nullptr);
    EXPECT_EQ(advMgr.LoadNextBanner(5, SchemeInList), 0);
    EXPECT_EQ(advMgr.CurrentBanner(), nullptr);
}

}  // namespace
