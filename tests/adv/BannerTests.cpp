/*
 * Checks that a CBanner owns its record's pictures: both slot pictures, both orientation bitmaps
 * and each graphic's surface are freed once, by whichever banner holds them last, after a move
 * construction or a move assignment. ReleaseGraphicsImages is checked on its own. Load is checked
 * against a banner stored through the database helpers, and against a scheme with no such banner.
 */
#include "AdvTestSupport.h"
#include "BannerTestSupport.h"
#include "PictureFiles.h"

#include "adv/ArgbSurface.h"
#include "adv/Banner.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

namespace {

// Checked when compiling: a copy constructor on CBanner breaks the build rather than a test.
static_assert(!std::is_copy_constructible<CBanner>::value, "a copy would free the pictures twice");

// The bits pointer is dropped; the tests only ask whether the handle is still a GDI object.
HBITMAP SmallBitmap() {
    void* bits = nullptr;
    return CreateTopDownDib(2, 2, &bits);
}

class BannerObjectTest : public BannerTest {};

TEST_F(BannerObjectTest, EveryPictureIsFreedOnceByItsLastOwner) {
    const HBITMAP bitmaps[] = {SmallBitmap(), SmallBitmap(), SmallBitmap(), SmallBitmap()};
    std::unique_ptr<CBanner> banner(new CBanner());
    banner->record.portrait.picture = bitmaps[0];
    banner->record.landscape.picture = bitmaps[1];
    banner->record.portraitBitmap = bitmaps[2];
    banner->record.landscapeBitmap = bitmaps[3];
    // Each slot gets one graphic with a surface and one with none, so freeing has to skip a null
    // picture.
    for (BannerImageSlot* slot : {&banner->record.portrait, &banner->record.landscape}) {
        slot->graphics.push_back(Graphic(L"http://g/1", 1, L"http://a"));
        slot->graphics.back().picture = new CArgbSurface(3, 3, 0xFF000000);
        slot->graphics.push_back(Graphic(L"http://g/2", -2, L""));
        slot->animations.resize(2);
    }

    // Moved: the banner left behind holds nothing and frees nothing.
    std::unique_ptr<CBanner> moved(new CBanner(std::move(*banner)));
    banner.reset();
    // GetObjectType returns 0 once a handle is deleted, so a nonzero value means the emptied
    // banner freed none of the four.
    for (HBITMAP bitmap : bitmaps) EXPECT_NE(GetObjectType(bitmap), 0u);
    ASSERT_EQ(moved->record.portrait.graphics.size(), 2u);
    EXPECT_NE(static_cast<CArgbSurface*>(moved->record.landscape.graphics[0].picture), nullptr);

    moved.reset();
    for (HBITMAP bitmap : bitmaps) EXPECT_EQ(GetObjectType(bitmap), 0u);
}

TEST_F(BannerObjectTest, MovingOntoABannerFreesWhatItHeld) {
    const HBITMAP held = SmallBitmap();
    const HBITMAP taken = SmallBitmap();
    CBanner target;
    target.record.portraitBitmap = held;
    CBanner source;
    source.schemeType = 2;
    source.record.landscapeBitmap = taken;
    // The target's own bitmap is deleted and the source's is taken over. The source keeps a null
    // handle, and plain fields such as schemeType come across too.
    target = std::move(source);
    EXPECT_EQ(GetObjectType(held), 0u);
    EXPECT_EQ(static_cast<HBITMAP>(target.record.landscapeBitmap), taken);
    EXPECT_EQ(static_cast<HBITMAP>(source.record.landscapeBitmap), nullptr);
    EXPECT_EQ(target.schemeType, 2);
}

TEST_F(BannerObjectTest, ReleasingGraphicsClearsEveryElement) {
    std::vector<GraphicsElement> graphics;
    graphics.push_back(Graphic(L"http://g/1", 7, L"http://a"));
    graphics.back().picture = new CArgbSurface(1, 1, 0);
    graphics.push_back(Graphic(L"http://g/2", -1, L""));
    // One element holds a surface and one holds none; either way the vector ends empty.
    ReleaseGraphicsImages(graphics);
    EXPECT_TRUE(graphics.empty());
}

TEST_F(BannerObjectTest, LoadReadsTheDownloadedOrientationsOfTheKind) {
    BannerRecord picture = PictureBanner(70, L"http://h/p", L"http://h/l");
    const int32_t row = AddShownBanner(SchemeInList, picture, OpenRotation());
    GetDbManager()->AddGraphicsElement(row, 1, Graphic(L"http://g/1", 5, L"maps.x"));
    CBanner banner;
    ASSERT_NE(banner.Load(SchemeInList, 70), 0);
    EXPECT_EQ(banner.schemeType, SchemeInList);
    EXPECT_EQ(banner.record.BannerID, 70);
    EXPECT_EQ(banner.record.BannerKind, 1);
    EXPECT_EQ(banner.record.BannerPlatformID, 140);
    EXPECT_EQ(banner.record.portrait.ImageURL, L"http://h/p");
    EXPECT_EQ(banner.record.landscape.ImageURL, L"http://h/l");
    ASSERT_EQ(banner.record.portrait.graphics.size(), 1u);
    EXPECT_EQ(banner.record.portrait.graphics[0].ActionURL, L"maps.x");

    // With no banner 70 in that scheme Load returns 0, yet schemeType is still set to the scheme
    // asked for.
    CBanner missing;
    EXPECT_EQ(missing.Load(SchemeInDoc, 70), 0);
    EXPECT_EQ(missing.schemeType, SchemeInDoc);
}

}  // namespace
