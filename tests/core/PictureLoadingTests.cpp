/*
 * Tests the picture loaders against real files decoded by a COM imaging factory that each test
 * places in g_ImagingFactory. Pictures are written to a temporary folder from generated pixels,
 * and the results are checked by bitmap size, by whether the bitmap is a DIB section, and by
 * single pixels. The failure paths are covered by files holding no picture, by a missing factory,
 * and by a fake factory whose bitmaps refuse LockBits. That last case also confirms that every
 * reference the loaders take is given back.
 */
#include "core/PictureLoading.h"

#include "platform/imaging/imaging.h"

#include "ComImagingFactory.h"
#include "PictureFiles.h"

#include <gtest/gtest.h>

namespace {

// The factory as the program has it: created through COM and kept in
// g_ImagingFactory.
class PictureLoadingTest : public testing::Test {
protected:
    // Stops the test when COM gave no factory. Otherwise the factory is published in the global
    // the loaders read, and TearDown clears that global so no later test sees a factory it did not
    // set.
    void SetUp() override {
        ASSERT_NE(factory_, nullptr);
        g_ImagingFactory = factory_;
    }
    void TearDown() override { g_ImagingFactory = nullptr; }

    // Encodes the pixels in the given format into a named file in the temporary folder and returns
    // its path. PNG is the default format.
    std::wstring Picture(const TestPixels& pixels, const wchar_t* name,
                         PictureFormat format = PictureFormat::Png) {
        const std::wstring path = folder_.File(name);
        EXPECT_TRUE(WritePicture(path, pixels, format));
        return path;
    }
    // Decodes the file through the factory directly, apart from the loaders under test. The caller
    // must release the image.
    IImage* Image(const std::wstring& path) {
        IImage* image = nullptr;
        EXPECT_EQ(factory_->CreateImageFromFile(path.c_str(), &image), S_OK);
        return image;
    }
    // Files that hold no picture: empty, an error page, a transfer cut short.
    std::vector<std::wstring> NoPictures() {
        WriteBytes(folder_.File(L"empty"), "");
        WriteBytes(folder_.File(L"page"), "<html><body>502 Bad Gateway</body></html>");
        // The cut file keeps only the first quarter of a valid JPEG, so it starts like a picture
        // but ends early.
        std::string cut = EncodePicture(SolidPixels(40, 40, 0xFF336699), PictureFormat::Jpeg);
        cut.resize(cut.size() / 4);
        WriteBytes(folder_.File(L"cut"), cut);
        // The last path is never written, so it names a missing file.
        return {folder_.File(L"empty"), folder_.File(L"page"), folder_.File(L"cut"), folder_.File(L"missing")};
    }

    ComImagingFactory imaging_;
    // Initialised from imaging_, which is declared just above it, so the factory already exists
    // when this member is set. Reordering these members would break that.
    IImagingFactory* factory_ = imaging_.Get();
    TempFolder folder_;
};

// Each picture is scaled to the largest size that fits the box while keeping its proportions,
// whether that means enlarging or reducing, and fractions are dropped. For example, 150x100 into
// 100x200 gives a width of 100 and a height of 100*100/150 = 66.67, so 66. A 1000x1 hairline would
// drop to 0 rows but keeps 1. Each result is a DIB section.
TEST_F(PictureLoadingTest, ScaleImageToFitKeepsProportionsEnlargingOrReducing) {
    const struct {
        uint32_t width, height;
        int32_t boxWidth, boxHeight;
        LONG expectedWidth, expectedHeight;
    } cases[] = {
        {400, 200, 100, 100, 100, 50}, {200, 400, 100, 100, 50, 100}, {50, 25, 100, 100, 100, 50},
        {200, 50, 100, 100, 100, 25},  {50, 50, 100, 80, 80, 80},     {150, 100, 100, 200, 100, 66},
        {1000, 1, 100, 100, 100, 1},   // a hairline keeps one row
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each case its own file name, s0.png, s1.png and so on.
        IImage* image = Image(Picture(SolidPixels(c.width, c.height, 0xFF336699),
                                      (L"s" + std::to_wstring(n++) + L".png").c_str()));
        ASSERT_NE(image, nullptr);
        const HBITMAP bitmap = ScaleImageToFit(image, c.boxWidth, c.boxHeight);
        ASSERT_NE(bitmap, nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(BitmapSize(bitmap).cx, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(BitmapSize(bitmap).cy, c.expectedHeight) << c.width << "x" << c.height;
        EXPECT_TRUE(IsDibSection(bitmap));
        // The top-left pixel must keep the solid colour, compared without alpha.
        EXPECT_EQ(BitmapPixel(bitmap, 0, 0), 0x336699u);
        DeleteObject(bitmap);
        image->Release();
    }
}

// When the picture already matches the box, the result is not a DIB section, and the transparent
// pixel at (3,3) reads as white, so the picture is drawn onto a white background.
TEST_F(PictureLoadingTest, PictureOfTheBoxSizeIsDrawnOnWhite) {
    TestPixels pixels = SolidPixels(20, 10, 0xFF336699);
    pixels.Set(3, 3, 0x00000000);
    IImage* image = Image(Picture(pixels, L"exact.png"));
    ASSERT_NE(image, nullptr);
    const HBITMAP bitmap = ScaleImageToFit(image, 20, 10);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_FALSE(IsDibSection(bitmap));
    EXPECT_EQ(BitmapPixel(bitmap, 3, 3), 0xFFFFFFu);
    EXPECT_EQ(BitmapPixel(bitmap, 4, 3), 0x336699u);
    DeleteObject(bitmap);
    image->Release();
}

// A box with a zero or negative side, or a null image, gives nullptr.
TEST_F(PictureLoadingTest, ScaleImageToFitRefusesAnEmptyBox) {
    IImage* image = Image(Picture(SolidPixels(4, 4, 0xFF000000), L"z.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ScaleImageToFit(image, 0, 100), nullptr);
    EXPECT_EQ(ScaleImageToFit(image, 100, 0), nullptr);
    EXPECT_EQ(ScaleImageToFit(image, -5, 10), nullptr);
    EXPECT_EQ(ScaleImageToFit(nullptr, 10, 10), nullptr);
    image->Release();
}

TEST_F(PictureLoadingTest, OddWidthRowsAreCopiedWithoutShear) {
    // 75 pixels: 225 bytes a row, padded to 228 in the DIB.
    const std::wstring path = Picture(ColumnStripes(75, 6), L"stripes.png");
    const HBITMAP bitmap = LoadImageAsDib(path, 75, 6);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(IsDibSection(bitmap));
    for (int y = 0; y < 6; ++y) {
        for (int x : {0, 1, 2, 37, 73, 74}) {
            // The checked columns cover both edges and the middle, and ORing in 0xFF000000
            // compares only the colour, whatever alpha byte is read back.
            EXPECT_EQ(BitmapPixel(bitmap, x, y) | 0xFF000000u, ColumnStripeColour(uint32_t(x))) << x << "," << y;
        }
    }
    DeleteObject(bitmap);
}

// LoadImageAsDib stretches without keeping proportions: a 10x10 picture asked for at 56x30 comes
// back at 56x30, and a zero width gives nullptr.
TEST_F(PictureLoadingTest, LoadImageAsDibStretchesToTheAskedSize) {
    const std::wstring path = Picture(SolidPixels(10, 10, 0xFF00FF00), L"g.jpg", PictureFormat::Jpeg);
    const HBITMAP bitmap = LoadImageAsDib(path, 56, 30);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(BitmapSize(bitmap).cx, 56);
    EXPECT_EQ(BitmapSize(bitmap).cy, 30);
    DeleteObject(bitmap);
    EXPECT_EQ(LoadImageAsDib(path, 0, 30), nullptr);
}

// LoadImageFile keeps the picture's own 9x7 size and, as in the exact-size case, shows the
// transparent pixel as white.
TEST_F(PictureLoadingTest, LoadImageFileDrawsOnWhiteAtTheOwnSize) {
    TestPixels pixels = SolidPixels(9, 7, 0xFFCC0000);
    pixels.Set(0, 0, 0x00000000);
    const std::wstring path = Picture(pixels, L"w.png");
    const HBITMAP bitmap = LoadImageFile(path);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(BitmapSize(bitmap).cx, 9);
    EXPECT_EQ(BitmapSize(bitmap).cy, 7);
    EXPECT_EQ(BitmapPixel(bitmap, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(BitmapPixel(bitmap, 5, 5), 0xCC0000u);
    DeleteObject(bitmap);
}

// Each file without a picture gives nullptr from both loaders. LoadImageFile also gives nullptr
// with no factory set, and the factory is restored before the next path.
TEST_F(PictureLoadingTest, FilesWithoutAPictureGiveNothing) {
    for (const std::wstring& path : NoPictures()) {
        EXPECT_EQ(LoadImageAsDib(path, 56, 56), nullptr) << path;
        EXPECT_EQ(LoadImageFile(path), nullptr) << path;
        g_ImagingFactory = nullptr;
        EXPECT_EQ(LoadImageFile(path), nullptr) << path;
        g_ImagingFactory = factory_;
    }
}

// With g_ImagingFactory null, LoadImageFile still loads the GIF, while LoadImageAsDib and
// ScaleImageToFit give nullptr even for a valid file or image.
TEST_F(PictureLoadingTest, WithoutAFactoryOnlyTheShellLoaderWorks) {
    const std::wstring path = Picture(SolidPixels(12, 8, 0xFF0000FF), L"b.gif", PictureFormat::Gif);
    g_ImagingFactory = nullptr;
    const HBITMAP bitmap = LoadImageFile(path);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(BitmapSize(bitmap).cx, 12);
    EXPECT_EQ(BitmapPixel(bitmap, 6, 4), 0x0000FFu);
    DeleteObject(bitmap);
    EXPECT_EQ(LoadImageAsDib(path, 12, 8), nullptr);
    IImage* image = Image(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ScaleImageToFit(image, 100, 100), nullptr);
    image->Release();
}

// ---- Imaging objects whose pixels cannot be locked ------------------------

// Counts references so that a test sees every object released.
template <typename Interface>
class Counted : public Interface {
public:
    // Reports no further interfaces and nulls the out pointer, so nothing reaches these fakes
    // through QueryInterface.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // AddRef and Release only count and never free anything. The objects live as members of the
    // factory, and a test reads references to see whether every AddRef was balanced.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    // Starts at 1 for the owner's own reference, so a balanced test ends at 1.
    ULONG references = 1;
};

// Reports an 8x4 24-bit bitmap but fails every LockBits call, so any loader that needs its pixels
// has to give up.
class UnlockableBitmap : public Counted<IBitmapImage> {
public:
    HRESULT STDMETHODCALLTYPE GetSize(SIZE* size) override {
        *size = SIZE{8, 4};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelFormatID(PixelFormatID* format) override {
        *format = PixelFormat24bppRGB;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LockBits(const RECT*, UINT, PixelFormatID, BitmapData*) override {
        return E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE UnlockBits(const BitmapData*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetPalette(ColorPalette**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPalette(const ColorPalette*) override { return E_NOTIMPL; }
};

// A 40x20 image whose drawing and other services all fail with E_NOTIMPL.
class PlainImage : public Counted<IImage> {
public:
    HRESULT STDMETHODCALLTYPE GetPhysicalDimension(SIZE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetImageInfo(ImageInfo* info) override {
        *info = ImageInfo{};
        info->Width = 40;
        info->Height = 20;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetImageFlags(UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Draw(HDC, const RECT*, const RECT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PushIntoSink(IImageSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetThumbnail(UINT, UINT, IImage**) override { return E_NOTIMPL; }
};

// Hands out the objects above.
class FactoryOfUnlockables : public Counted<IImagingFactory> {
public:
    HRESULT STDMETHODCALLTYPE CreateImageFromStream(IStream*, IImage**) override { return E_NOTIMPL; }
    // Every file name yields the same image, carrying one more reference that the caller must
    // release.
    HRESULT STDMETHODCALLTYPE CreateImageFromFile(const wchar_t*, IImage** result) override {
        image.AddRef();
        *result = &image;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateImageFromBuffer(const void*, UINT, BufferDisposalFlag, IImage**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateNewBitmap(UINT, UINT, PixelFormatID, IBitmapImage**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateBitmapFromImage(IImage*, UINT, UINT, PixelFormatID, InterpolationHint,
                                                    IBitmapImage** result) override {
        // Any conversion to a bitmap yields the unlockable bitmap, again with one added reference.
        bitmap.AddRef();
        *result = &bitmap;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateBitmapFromBuffer(BitmapData*, IBitmapImage**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateImageDecoder(IStream*, DWORD, IImageDecoder**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateImageEncoderToStream(const CLSID*, IStream*, IImageEncoder**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateImageEncoderToFile(const CLSID*, const wchar_t*, IImageEncoder**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetInstalledDecoders(UINT*, ImageCodecInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInstalledEncoders(UINT*, ImageCodecInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InstallImageCodec(const ImageCodecInfo*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UninstallImageCodec(const wchar_t*, UINT) override { return E_NOTIMPL; }

    // Held by value, so both fakes live exactly as long as the factory.
    PlainImage image;
    UnlockableBitmap bitmap;
};

// Each of the three calls reaches LockBits and must return nullptr. The reference counts are
// checked once the factory is out of the global.
TEST(PictureLoadingLockFailure, NoBitmapComesOfPixelsThatCannotBeLocked) {
    FactoryOfUnlockables factory;
    // The fake goes into the global the loaders read and is cleared before the local factory
    // leaves scope.
    g_ImagingFactory = &factory;
    EXPECT_EQ(LoadImageAsDib(L"any.jpg", 8, 4), nullptr);
    EXPECT_EQ(ScaleImageToFit(&factory.image, 100, 100), nullptr);
    EXPECT_EQ(BitmapImageToDib(&factory.bitmap), nullptr);
    g_ImagingFactory = nullptr;
    // Everything the functions created was released again.
    EXPECT_EQ(factory.image.references, 1u);
    EXPECT_EQ(factory.bitmap.references, 1u);
}

}  // namespace
