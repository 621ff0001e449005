/*
 * Tests CSplashPage drawing splash.bmp from the program folder into a screen-sized top-down DIB.
 * Because each source pixel encodes its own coordinates, a pixel read back shows which part of the
 * picture landed there. The tests cover centring with clipping or a yellow border, loading only
 * when the picture is first needed, and freeing it on Deactivate or when the page is added as a
 * view. The fixture points the global program folder at a temporary folder and restores it
 * afterwards.
 */
#include "PictureFiles.h"

#include "core/Options.h"
#include "service/Application.h"
#include "ui/SplashPage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t kYellow = 0xFFFF37;  // as 0xRRGGBB

// Each pixel tells where in the picture it lies: red x, green y.
TestPixels PositionPicture(uint32_t width, uint32_t height) {
    TestPixels pixels = SolidPixels(width, height, 0xFF000080);
    for (uint32_t y = 0; y < height; ++y) {
        // x goes to bits 16–23 and y to bits 8–15 under alpha 0xFF and blue 0x80, so (19, 19)
        // becomes 0xFF131380. Coordinates above 255 would spill into the next byte; the tests stay
        // at or below 139.
        for (uint32_t x = 0; x < width; ++x) pixels.Set(x, y, 0xFF000080 | (x << 16) | (y << 8));
    }
    return pixels;
}

// Same layout without the alpha byte, matching Pixel's mask: (19, 19) gives 0x131380.
uint32_t PositionColour(uint32_t x, uint32_t y) {
    return (x << 16) | (y << 8) | 0x80;
}

// A screen-sized surface that the page draws into.
class Screen {
public:
    Screen(int width, int height) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        // Top-down rows let Pixel index row y at bits_[y * width_].
        bitmap_ = CreateTopDownDib(width, height, &bits);
        bits_ = static_cast<const uint32_t*>(bits);
        // The old object is kept so the destructor can put it back before deleting the DC and the
        // bitmap.
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~Screen() {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    void Draw(const CSplashPage& page) const {
        page.Draw(dc_, RECT{0, 0, width_, height_}, width_, height_);
        // Flushes batched GDI drawing so the bits hold the result before Pixel reads them.
        GdiFlush();
    }
    // As 0xRRGGBB, read from the bits: the bitmap stays selected.
    uint32_t Pixel(int x, int y) const { return bits_[y * width_ + x] & 0xFFFFFF; }
    bool AllYellow() const {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (Pixel(x, y) != kYellow) return false;
            }
        }
        return true;
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    const uint32_t* bits_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

class SplashPage : public ::testing::Test {
protected:
    void SetUp() override {
        savedFolder_ = GetOptions().ProgramFolder();
        // Drops the last character of the empty-name path, giving the folder itself as the program
        // folder.
        GetOptions().SetProgramFolder(folder.File(L"").substr(0, folder.File(L"").size() - 1));
    }
    void TearDown() override { GetOptions().SetProgramFolder(savedFolder_); }

    void WriteSplash(uint32_t width, uint32_t height) {
        ASSERT_TRUE(WritePicture(folder.File(L"splash.bmp"), PositionPicture(width, height), PictureFormat::Bmp));
    }

    TempFolder folder;

private:
    std::wstring savedFolder_;
};

TEST_F(SplashPage, APictureLargerThanTheScreenIsCentredAndCutOff) {
    WriteSplash(140, 120);
    CSplashPage page(nullptr, kSplashPageViewId);
    page.Create();
    ASSERT_TRUE(page.HasPicture());
    // (101 - 140) / 2 and (81 - 120) / 2 truncate to -19.
    Screen screen(101, 81);
    screen.Draw(page);
    EXPECT_EQ(screen.Pixel(0, 0), PositionColour(19, 19));
    // The bottom-right screen pixel shows picture (100 + 19, 80 + 19), so columns 120–139 and rows
    // 100–119 are cut off.
    EXPECT_EQ(screen.Pixel(100, 80), PositionColour(119, 99));
    EXPECT_EQ(screen.Pixel(50, 40), PositionColour(69, 59));
}

TEST_F(SplashPage, ASmallerPictureStandsCentredOnYellow) {
    WriteSplash(40, 30);
    CSplashPage page(nullptr, kSplashPageViewId);
    page.Create();
    Screen screen(100, 80);
    screen.Draw(page);
    // Offsets are (100 − 40) / 2 = 30 and (80 − 30) / 2 = 25, so the picture covers x 30–69 and y
    // 25–54; x 29 and x 70 fall on yellow.
    EXPECT_EQ(screen.Pixel(29, 25), kYellow);
    EXPECT_EQ(screen.Pixel(30, 25), PositionColour(0, 0));
    EXPECT_EQ(screen.Pixel(69, 54), PositionColour(39, 29));
    EXPECT_EQ(screen.Pixel(70, 54), kYellow);
    EXPECT_EQ(screen.Pixel(99, 79), kYellow);
}

TEST_F(SplashPage, AfterDeactivateOrWithoutTheFileOnlyYellow) {
    Screen screen(60, 50);
    {
        CSplashPage missing(nullptr, kSplashPageViewId);
        missing.Create();
        EXPECT_FALSE(missing.HasPicture());
        screen.Draw(missing);
        EXPECT_TRUE(screen.AllYellow());
    }
    WriteSplash(20, 20);
    CSplashPage page(nullptr, kSplashPageViewId);
    page.Create();
    // After Deactivate the picture is gone, and the Activate below must not read it back.
    page.Deactivate(3);
    EXPECT_FALSE(page.HasPicture());
    page.Activate();  // does not load it again
    screen.Draw(page);
    EXPECT_TRUE(screen.AllYellow());
}

TEST_F(SplashPage, ThePictureIsReadWhenFirstNeededNotByCreate) {
    CSplashPage page(nullptr, kSplashPageViewId);
    page.Create();
    WriteSplash(20, 20);
    // The file appears only after Create, yet the picture is found, so it is read here; after the
    // delete it stays in memory until Deactivate.
    EXPECT_TRUE(page.HasPicture());
    ASSERT_TRUE(DeleteFileW(folder.File(L"splash.bmp").c_str()));
    EXPECT_TRUE(page.HasPicture());
    page.Deactivate(3);
    EXPECT_FALSE(page.HasPicture());
}

TEST_F(SplashPage, AddingTheViewFreesThePictureAtOnce) {
    WriteSplash(20, 20);
    CApplication application;
    // The file exists, yet the page holds no picture right after AddView.
    application.AddView(std::make_unique<CSplashPage>(nullptr, kSplashPageViewId), -1);
    auto* page = dynamic_cast<CSplashPage*>(application.FindView(kSplashPageViewId));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->HasPicture());
}

}  // namespace
