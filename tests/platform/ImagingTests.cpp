/*
 * Writes generated pictures into a temporary folder and opens them through IImagingFactory, as the
 * program does. The tests check the reported size and alpha, refusal of non-pictures, row strides
 * of locked bitmaps in both pixel formats, and scaling with the factory's choice of format. They
 * also check the lock rules, alpha-weighted shrinking, writes through a converting lock, and
 * Draw's stretching and blending. Each test releases every COM object it gets.
 */
#include "platform/imaging/imaging.h"

#include "ComImagingFactory.h"
#include "PictureFiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The factory as the program gets it.
class ImagingTest : public testing::Test {
protected:
    // factory_ is initialised from imaging_, which must therefore be declared first.
    void SetUp() override { ASSERT_NE(factory_, nullptr); }

    // Uses EXPECT rather than ASSERT, so it can return null, and callers ASSERT_NE on the result.
    IImage* Load(const TestPixels& pixels, PictureFormat format, const wchar_t* name) {
        const std::wstring path = folder_.File(name);
        EXPECT_TRUE(WritePicture(path, pixels, format));
        IImage* image = nullptr;
        EXPECT_EQ(factory_->CreateImageFromFile(path.c_str(), &image), S_OK);
        return image;
    }

    ComImagingFactory imaging_;
    IImagingFactory* factory_ = imaging_.Get();
    TempFolder folder_;
};

TEST_F(ImagingTest, ImageInformationTellsSizeAndAlpha) {
    // A fully opaque PNG reports 24bpp RGB. One transparent pixel is enough to make it 32bpp ARGB
    // with the alpha flag.
    IImage* opaque = Load(SolidPixels(30, 20, 0xFF102030), PictureFormat::Png, L"o.png");
    TestPixels seeThrough = SolidPixels(7, 3, 0xFF102030);
    seeThrough.Set(0, 0, 0x00000000);
    IImage* transparent = Load(seeThrough, PictureFormat::Png, L"t.png");
    ASSERT_NE(opaque, nullptr);
    ASSERT_NE(transparent, nullptr);
    ImageInfo info{};
    ASSERT_EQ(opaque->GetImageInfo(&info), S_OK);
    EXPECT_EQ(info.Width, 30u);
    EXPECT_EQ(info.Height, 20u);
    EXPECT_EQ(info.PixelFormat, PixelFormat24bppRGB);
    ASSERT_EQ(transparent->GetImageInfo(&info), S_OK);
    EXPECT_EQ(info.Width, 7u);
    EXPECT_EQ(info.PixelFormat, PixelFormat32bppARGB);
    EXPECT_EQ(info.Flags & ImageFlagsHasAlpha, ImageFlagsHasAlpha);
    opaque->Release();
    transparent->Release();
}

TEST_F(ImagingTest, FilesThatAreNoPictureGiveNoImage) {
    ASSERT_TRUE(WriteBytes(folder_.File(L"empty"), ""));
    ASSERT_TRUE(WriteBytes(folder_.File(L"page"), "<html>404</html>"));
    for (const wchar_t* name : {L"empty", L"page", L"missing"}) {
        // Starts non-null so the test can see a failure write nullptr. The cases are an empty
        // file, HTML text and a missing file.
        IImage* image = reinterpret_cast<IImage*>(1);
        EXPECT_TRUE(FAILED(factory_->CreateImageFromFile(folder_.File(name).c_str(), &image))) << name;
        EXPECT_EQ(image, nullptr) << name;
    }
}

TEST_F(ImagingTest, LockedRowsFollowTheFormatsStrides) {
    IImage* image = Load(ColumnStripes(75, 4), PictureFormat::Png, L"s.png");
    ASSERT_NE(image, nullptr);
    // 75 pixels: 24-bit rows of 225 bytes are padded to 228.
    for (PixelFormatID ownFormat : {PixelFormat24bppRGB, PixelFormat32bppARGB}) {
        IBitmapImage* bitmap = nullptr;
        ASSERT_EQ(factory_->CreateBitmapFromImage(image, 75, 4, ownFormat, InterpolationHintBilinear, &bitmap),
                  S_OK);
        // Locked in its own format and in the other one.
        for (PixelFormatID lockFormat : {PixelFormat24bppRGB, PixelFormat32bppARGB}) {
            BitmapData data{};
            ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, lockFormat, &data), S_OK);
            const UINT step = lockFormat == PixelFormat24bppRGB ? 3 : 4;
            EXPECT_EQ(data.Stride, lockFormat == PixelFormat24bppRGB ? 228 : 300);
            EXPECT_EQ(data.PixelFormat, lockFormat);
            const uint8_t* rows = static_cast<const uint8_t*>(data.Scan0);
            for (UINT y = 0; y < 4; ++y) {
                for (UINT x : {0u, 1u, 2u, 73u, 74u}) {
                    const uint8_t* p = rows + y * data.Stride + x * step;
                    // Bytes run blue, green, red (and alpha), so p[2] is red. Columns at both ends
                    // are checked to catch row-padding errors.
                    const uint32_t rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                    EXPECT_EQ(rgb | 0xFF000000u, ColumnStripeColour(x)) << x << "," << y;
                    if (step == 4) {
                        EXPECT_EQ(p[3], 255);
                    }
                }
            }
            EXPECT_EQ(bitmap->UnlockBits(&data), S_OK);
        }
        bitmap->Release();
    }
    image->Release();
}

TEST_F(ImagingTest, BitmapsAreScaledAndTakeThePicturesFormatForAny) {
    TestPixels seeThrough = SolidPixels(40, 20, 0xFF00FF00);
    seeThrough.Set(0, 0, 0x00000000);
    IImage* image = Load(seeThrough, PictureFormat::Png, L"a.png");
    ASSERT_NE(image, nullptr);
    IBitmapImage* bitmap = nullptr;
    // PixelFormatDontCare takes the picture's own 32bpp ARGB because it has a transparent pixel.
    ASSERT_EQ(factory_->CreateBitmapFromImage(image, 10, 5, PixelFormatDontCare, InterpolationHintBicubic,
                                              &bitmap),
              S_OK);
    SIZE size{};
    PixelFormatID format = 0;
    EXPECT_EQ(bitmap->GetSize(&size), S_OK);
    EXPECT_EQ(bitmap->GetPixelFormatID(&format), S_OK);
    EXPECT_EQ(size.cx, 10);
    EXPECT_EQ(size.cy, 5);
    EXPECT_EQ(format, PixelFormat32bppARGB);
    BitmapData data{};
    RECT middle = {4, 2, 6, 3};
    // The rectangle {4,2,6,3} covers 2 x 1 pixels. In BGRA order p[1] is green and p[3] is alpha.
    ASSERT_EQ(bitmap->LockBits(&middle, ImageLockModeRead, PixelFormat32bppARGB, &data), S_OK);
    EXPECT_EQ(data.Width, 2u);
    EXPECT_EQ(data.Height, 1u);
    const uint8_t* p = static_cast<const uint8_t*>(data.Scan0);
    EXPECT_EQ(p[1], 255);  // green, opaque, away from the transparent corner
    EXPECT_EQ(p[3], 255);
    // A second lock before the unlock is refused.
    BitmapData again{};
    EXPECT_TRUE(FAILED(bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &again)));
    EXPECT_EQ(bitmap->UnlockBits(&data), S_OK);
    RECT outside = {8, 0, 12, 5};
    // The rectangle reaches x = 12 on a bitmap 10 wide, so it is refused.
    EXPECT_EQ(bitmap->LockBits(&outside, ImageLockModeRead, PixelFormat24bppRGB, &again), E_INVALIDARG);
    bitmap->Release();

    // A size of 0 x 0 means the picture's own 40 x 20. Giving only one side as 0 is refused.
    EXPECT_EQ(factory_->CreateBitmapFromImage(image, 0, 0, PixelFormat24bppRGB, InterpolationHintDefault,
                                              &bitmap),
              S_OK);
    EXPECT_EQ(bitmap->GetSize(&size), S_OK);
    EXPECT_EQ(size.cx, 40);
    EXPECT_EQ(size.cy, 20);
    bitmap->Release();
    EXPECT_EQ(factory_->CreateBitmapFromImage(image, 10, 0, PixelFormat24bppRGB, InterpolationHintDefault,
                                              &bitmap),
              E_INVALIDARG);
    image->Release();
}

// The one pixel of a 1 x 1 bitmap made from the picture, as 0xAARRGGBB.
uint32_t OnePixel(IImagingFactory* factory, IImage* image, InterpolationHint hint) {
    IBitmapImage* bitmap = nullptr;
    EXPECT_EQ(factory->CreateBitmapFromImage(image, 1, 1, PixelFormat32bppARGB, hint, &bitmap), S_OK);
    BitmapData data{};
    EXPECT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), S_OK);
    uint32_t argb = 0;
    // The 4 bytes B, G, R, A read as a little-endian 32-bit value give 0xAARRGGBB.
    std::memcpy(&argb, data.Scan0, 4);
    bitmap->UnlockBits(&data);
    bitmap->Release();
    return argb;
}

TEST_F(ImagingTest, ShrinkingAveragesWithoutTheHiddenColourOfTransparentPixels) {
    TestPixels blackAndWhite = SolidPixels(2, 1, 0xFF000000);
    blackAndWhite.Set(1, 0, 0xFFFFFFFF);
    TestPixels hiddenRed = SolidPixels(2, 1, 0x00FF0000);  // transparent, but red underneath
    hiddenRed.Set(1, 0, 0xFF0000FF);
    IImage* grey = Load(blackAndWhite, PictureFormat::Png, L"bw.png");
    IImage* blue = Load(hiddenRed, PictureFormat::Png, L"rb.png");
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(blue, nullptr);
    // Black and white averaged: (0 + 255) / 2 rounds to 0x80 in each channel.
    EXPECT_EQ(OnePixel(factory_, grey, InterpolationHintAveraging), 0xFF808080u);
    const uint32_t nearest = OnePixel(factory_, grey, InterpolationHintNearestNeighbor);
    EXPECT_TRUE(nearest == 0xFF000000u || nearest == 0xFFFFFFFFu) << std::hex << nearest;
    // The transparent pixel's red carries zero weight, so the colour is pure blue. The alpha is
    // the average of 0 and 255, 0x80.
    EXPECT_EQ(OnePixel(factory_, blue, InterpolationHintBilinear), 0x800000FFu);
    grey->Release();
    blue->Release();
}

TEST_F(ImagingTest, WrittenPixelsReachTheBitmapThroughAConvertingLock) {
    IImage* image = Load(SolidPixels(3, 1, 0xFF000000), PictureFormat::Png, L"b.png");
    ASSERT_NE(image, nullptr);
    IBitmapImage* bitmap = nullptr;
    ASSERT_EQ(factory_->CreateBitmapFromImage(image, 3, 1, PixelFormat24bppRGB, InterpolationHintDefault,
                                              &bitmap),
              S_OK);
    BitmapData data{};
    ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data), S_OK);
    // Offset 4 is the middle pixel in 32-bit BGRA, and +2 is its red.
    static_cast<uint8_t*>(data.Scan0)[4 + 2] = 200;  // red of the middle pixel
    ASSERT_EQ(bitmap->UnlockBits(&data), S_OK);
    ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data), S_OK);
    // The same red read back through a 24-bit lock sits at 3 + 2. The first pixel stays black.
    EXPECT_EQ(static_cast<uint8_t*>(data.Scan0)[3 + 2], 200);
    EXPECT_EQ(static_cast<uint8_t*>(data.Scan0)[0 + 2], 0);
    bitmap->UnlockBits(&data);
    bitmap->Release();
    image->Release();
}

TEST_F(ImagingTest, DrawStretchesThePictureAndBlendsItsAlpha) {
    TestPixels pixels = SolidPixels(2, 1, 0x00000000);  // transparent, then opaque red
    pixels.Set(1, 0, 0xFFFF0000);
    IImage* image = Load(pixels, PictureFormat::Png, L"d.png");
    ASSERT_NE(image, nullptr);
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP canvas = CreateCompatibleBitmap(screen, 20, 10);
    const HGDIOBJ previous = SelectObject(memory, canvas);
    RECT all = {0, 0, 20, 10};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The 2 x 1 picture stretched over 20 x 10: the left half comes from the transparent pixel and
    // shows the white fill, the right half is opaque red.
    EXPECT_EQ(image->Draw(memory, &all, nullptr), S_OK);
    EXPECT_EQ(GetPixel(memory, 1, 5), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(memory, 18, 5), RGB(255, 0, 0));
    RECT part = {0, 0, 1, 1};
    // A source rectangle is not supported.
    EXPECT_EQ(image->Draw(memory, &all, &part), E_NOTIMPL);
    SelectObject(memory, previous);
    DeleteObject(canvas);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    image->Release();
}

}  // namespace
