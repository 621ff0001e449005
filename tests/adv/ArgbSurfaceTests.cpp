/*
 * Tests CArgbSurface, a buffer of 32-bit ARGB pixels stored in rows from the top. Its operations
 * are scaling, rotating and fading in thousandths, a clockwise quarter turn, a grey frame, and
 * blending onto another surface with all of these in one pass. It also converts to a 24-bit bitmap
 * and loads pictures from the imaging factory. Most tests are tables: each case builds a surface,
 * applies one operation, and compares width, height and every pixel. A scale or alpha of 1000
 * changes nothing, and angles are in thousandths of a radian. The one-pass draw must match, pixel
 * for pixel, the separate operations applied to a copy and then drawn plainly.
 */
#include "adv/ArgbSurface.h"

#include "core/PictureLoading.h"
#include "platform/imaging/imaging.h"

#include "ComImagingFactory.h"
#include "PictureFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A surface holding the pixels given, rows top-down.
CArgbSurface Surface(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    // Filled with 0 first, then overwritten.
    CArgbSurface surface(width, height, 0);
    // The pixel list must cover the surface exactly.
    EXPECT_EQ(pixels.size(), size_t(width) * size_t(height));
    std::copy(pixels.begin(), pixels.end(), surface.Pixels());
    return surface;
}

std::vector<uint32_t> PixelsOf(const CArgbSurface& surface) {
    // An empty surface gives an empty list without its pixels being read.
    if (surface.IsEmpty()) return {};
    return std::vector<uint32_t>(surface.Pixels(), surface.Pixels() + surface.Width() * surface.Height());
}

uint32_t At(const CArgbSurface& surface, int32_t x, int32_t y) {
    // Row-major from the top, so pixel (x, y) is at y x width + x.
    return surface.Pixels()[y * surface.Width() + x];
}

// Four distinct pixels with alphas 0xFF, 0x80, 0x01 and 0xFF, so fades and copies show which pixel
// went where.
const uint32_t P = 0xFF112233, Q = 0x80445566, R = 0x01778899, S = 0xFFAABBCC;

// Scaling truncates: 3 x 500 / 1000 = 1, 3 x 999 / 1000 = 2, and 1 x 500 / 1000 = 0, which empties
// the surface. Fade 500 turns alpha 0xFF into 255 x 500 / 1000 = 127 = 0x7F, 0x80 into 0x40 and
// 0x01 into 0. A clockwise turn of the rows [P Q R] and [S 1 2] gives the rows [S P], [1 Q] and [2
// R].
TEST(ArgbSurface, EdgeCases) {
    const uint32_t grey = 0xFF909090;
    struct Case {
        const char* name;
        CArgbSurface (*build)();
        void (*transform)(CArgbSurface&);
        int32_t width, height;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {"scale 500 of 3x3 keeps the top-left pixel",
         [] { return Surface(3, 3, {P, Q, R, Q, Q, Q, R, R, R}); }, [](CArgbSurface& s) { s.Scale(500); },
         1, 1, {P}},
        {"scale 1000 changes nothing", [] { return Surface(2, 1, {P, Q}); },
         [](CArgbSurface& s) { s.Scale(1000); }, 2, 1, {P, Q}},
        {"scale 999 of 3x3 samples columns and rows 0 and 1",
         [] { return Surface(3, 3, {P, Q, R, Q, S, R, R, R, R}); }, [](CArgbSurface& s) { s.Scale(999); },
         2, 2, {P, Q, Q, S}},
        {"scale 2000 doubles by nearest neighbour", [] { return Surface(2, 1, {P, Q}); },
         [](CArgbSurface& s) { s.Scale(2000); }, 4, 2, {P, P, Q, Q, P, P, Q, Q}},
        {"scale that makes a side 0 empties", [] { return Surface(3, 1, {P, Q, R}); },
         [](CArgbSurface& s) { s.Scale(500); }, 0, 0, {}},
        {"negative scale empties", [] { return Surface(2, 2, {P, Q, R, S}); },
         [](CArgbSurface& s) { s.Scale(-1000); }, 0, 0, {}},
        {"scale past the pixel limit leaves the surface", [] { return Surface(2, 1, {P, Q}); },
         [](CArgbSurface& s) { s.Scale(2000000000); }, 2, 1, {P, Q}},
        {"rotate 0 changes nothing", [] { return Surface(2, 1, {P, Q}); }, [](CArgbSurface& s) { s.Rotate(0); },
         2, 1, {P, Q}},
        // 1.571 exceeds the quarter turn and is reduced to about 0.0002 rad.
        {"rotate 1571 is reduced to almost nothing", [] { return Surface(3, 2, {P, Q, R, S, P, Q}); },
         [](CArgbSurface& s) { s.Rotate(1571); }, 3, 2, {P, Q, R, S, P, Q}},
        // Almost a quarter turn of a 10x2 bar: never smaller than before, so
        // 10x10; cK truncates to 0 and sK to 999, so the top row runs down
        // the left columns and row 1 is never reached.
        {"rotate 1570 turns almost a quarter, never shrinking",
         [] {
             // The top row holds opaque pixels whose low bits number the columns 0 to 9; the
             // second row is S.
             std::vector<uint32_t> pixels(20, S);
             for (uint32_t x = 0; x < 10; ++x) pixels[x] = 0xFF000000 + x;
             return Surface(10, 2, pixels);
         },
         [](CArgbSurface& s) { s.Rotate(1570); }, 10, 10,
         [] {
             std::vector<uint32_t> pixels(100, 0);
             for (uint32_t r = 0; r < 10; ++r) {
                 // Row r repeats top-row pixel r x 999 / 1000 in its three left columns. Row 9
                 // gives 8991 / 1000 = 8, so rows 0 to 9 show columns 0 to 8, and the rest stays
                 // 0.
                 for (uint32_t k = 0; k < 3; ++k) pixels[r * 10 + k] = 0xFF000000 + r * 999 / 1000;
             }
             return pixels;
         }()},
        {"fade 0 leaves alpha", [] { return Surface(2, 1, {P, Q}); }, [](CArgbSurface& s) { s.Fade(0); }, 2, 1,
         {P, Q}},
        {"fade 1000 leaves alpha", [] { return Surface(2, 1, {P, Q}); }, [](CArgbSurface& s) { s.Fade(1000); },
         2, 1, {P, Q}},
        {"fade 500 halves alpha, truncating", [] { return Surface(3, 1, {P, Q, R}); },
         [](CArgbSurface& s) { s.Fade(500); }, 3, 1, {0x7F112233, 0x40445566, 0x00778899}},
        {"fade above 1000 is clamped, never wrapping", [] { return Surface(2, 1, {P, Q}); },
         [](CArgbSurface& s) { s.Fade(1500); }, 2, 1, {P, Q}},
        {"fade below 0 is clamped", [] { return Surface(2, 1, {P, Q}); }, [](CArgbSurface& s) { s.Fade(-300); },
         2, 1, {P, Q}},
        {"turn of [P, Q] puts P above Q", [] { return Surface(2, 1, {P, Q}); },
         [](CArgbSurface& s) { s.TurnClockwise(); }, 1, 2, {P, Q}},
        {"turn of 3x2", [] { return Surface(3, 2, {P, Q, R, S, 1, 2}); },
         [](CArgbSurface& s) { s.TurnClockwise(); }, 2, 3, {S, P, 1, Q, 2, R}},
        {"border of 3x3 frames all but the centre", [] { return CArgbSurface(3, 3, P); },
         [](CArgbSurface& s) { s.DrawBorder(); }, 3, 3, {grey, grey, grey, grey, P, grey, grey, grey, grey}},
        {"border of 1x1", [] { return CArgbSurface(1, 1, P); }, [](CArgbSurface& s) { s.DrawBorder(); }, 1, 1,
         {grey}},
        {"border of an empty surface", [] { return CArgbSurface(); }, [](CArgbSurface& s) { s.DrawBorder(); },
         0, 0, {}},
        {"free empties", [] { return CArgbSurface(2, 2, P); }, [](CArgbSurface& s) { s.Free(); }, 0, 0, {}},
    };
    for (const Case& c : cases) {
        CArgbSurface surface = c.build();
        c.transform(surface);
        EXPECT_EQ(surface.Width(), c.width) << c.name;
        EXPECT_EQ(surface.Height(), c.height) << c.name;
        EXPECT_EQ(PixelsOf(surface), c.pixels) << c.name;
    }
}

// Width and height of the box that a rotation needs. An eighth turn of 10 by 10 gives the
// diagonal: 10 x 1.414, truncated to 14.
TEST(ArgbSurface, RotationBoundingBoxes) {
    const struct {
        int32_t width, height, angle;
        int32_t expectedWidth, expectedHeight;
    } cases[] = {
        {10, 2, 1570, 10, 10},  // never smaller than before
        {10, 10, 785, 14, 14},  // an eighth turn: the diagonal
        {4, 4, 3141, 4, 4},     // reduced once to about a quarter turn, no further
        {10, 2, -1570, 10, 9},  // negative angles are used as they are
        {0, 0, 785, 0, 0},
    };
    for (const auto& c : cases) {
        CArgbSurface surface(c.width, c.height, P);
        surface.Rotate(c.angle);
        EXPECT_EQ(surface.Width(), c.expectedWidth) << c.width << "x" << c.height << " by " << c.angle;
        EXPECT_EQ(surface.Height(), c.expectedHeight) << c.width << "x" << c.height << " by " << c.angle;
    }
}

// Zero or negative sides, and pixel counts over the limit such as 0x8000 x 0x8000 = 1073741824,
// all give an empty 0 by 0 surface with no bitmap.
TEST(ArgbSurface, SizesOutsideTheLimitGiveEmptySurfaces) {
    const struct {
        int32_t width, height;
    } cases[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -1}, {0x8000, 0x8000}, {0x7FFFFFFF, 2}, {0x40000000, 1}};
    for (const auto& c : cases) {
        CArgbSurface surface(c.width, c.height, P);
        EXPECT_TRUE(surface.IsEmpty()) << c.width << "x" << c.height;
        EXPECT_EQ(surface.Width(), 0);
        EXPECT_EQ(surface.Height(), 0);
        EXPECT_EQ(surface.ToBitmap(), nullptr);
    }
}

// The copy gets its own pixels, so writing to it or scaling it leaves the original's P and Q. A
// copy of an empty surface stays empty.
TEST(ArgbSurface, CopiesAreDeep) {
    CArgbSurface original = Surface(2, 1, {P, Q});
    CArgbSurface copy(original);
    copy.Pixels()[0] = R;
    copy.Scale(2000);
    EXPECT_EQ(PixelsOf(original), (std::vector<uint32_t>{P, Q}));
    EXPECT_EQ(copy.Width(), 4);
    CArgbSurface empty;
    CArgbSurface emptyCopy(empty);
    EXPECT_TRUE(emptyCopy.IsEmpty());
}

// Source channel over destination channel at the source's alpha: never
// rounded up; the destination's alpha byte is kept.
TEST(ArgbSurface, BlendingTruncates) {
    const struct {
        uint32_t source, destination, expected;
    } cases[] = {
        {0x80FFFFFF, 0x55000000, 0x55808080},  // (255 x 128 + 0 x 127) / 255 = 128
        {0x80000000, 0x55FFFFFF, 0x557F7F7F},  // (0 x 128 + 255 x 127) / 255 = 127
        {0x01FF0000, 0x00000000, 0x00010000},
        {0xFE00FF00, 0xFF0000FF, 0xFF00FE01},  // 254 x 255 / 255; 255 x 1 / 255
        {0x00FFFFFF, 0x12345678, 0x12345678},  // transparent: nothing
        {0xFFABCDEF, 0x12345678, 0x12ABCDEF},  // opaque: colour replaced, alpha kept
    };
    for (const auto& c : cases) {
        CArgbSurface destination(1, 1, c.destination);
        CArgbSurface source(1, 1, c.source);
        // Scale 1000, alpha 1000, angle 0 and no frame make this a plain blend of the 1 by 1
        // source centred on the single destination pixel.
        source.DrawTransformed(&destination, 0, 0, 1000, 1000, 0, false);
        EXPECT_EQ(At(destination, 0, 0), c.expected) << std::hex << c.source << " over " << c.destination;
    }
}

// A 3x3 opaque source centred everywhere in and around an 8x8 destination:
// exactly the overlap changes; every other pixel, the guard band around the
// drawn part, keeps its value (a row that ran past the right edge would
// show in the next row's left pixels).
TEST(ArgbSurface, PartialDrawsTouchOnlyTheOverlap) {
    const uint32_t guard = 0x11223344;
    // Centres from -3 to 10 put the source fully outside, across each edge, and fully inside the 8
    // by 8 destination.
    for (int32_t cy = -3; cy <= 10; ++cy) {
        for (int32_t cx = -3; cx <= 10; ++cx) {
            CArgbSurface destination(8, 8, guard);
            CArgbSurface source(3, 3, S);
            source.DrawTransformed(&destination, cx, cy, 1000, 1000, 0, false);
            for (int32_t y = 0; y < 8; ++y) {
                for (int32_t x = 0; x < 8; ++x) {
                    // A 3 by 3 source centred at cx has its left edge at cx - 3 / 2 = cx - 1, so
                    // it covers cx - 1 to cx + 1.
                    const bool covered = x >= cx - 1 && x <= cx + 1 && y >= cy - 1 && y <= cy + 1;
                    // Opaque S replaces the colour while the guard's alpha 0x11 stays.
                    ASSERT_EQ(At(destination, x, y), covered ? 0x11AABBCC : guard)
                        << "centre " << cx << "," << cy << " pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST(ArgbSurface, DrawTransformedScalesRotatesFadesAndFrames) {
    // Alpha 0: nothing drawn and the source left as it was.
    CArgbSurface destination(4, 4, 0xFF000000);
    CArgbSurface hidden(2, 2, S);
    // Alpha 0 draws nothing, even with scale 2000 and a frame, and the source keeps its size.
    hidden.DrawTransformed(&destination, 2, 2, 2000, 0, 500, true);
    EXPECT_EQ(hidden.Width(), 2);
    EXPECT_EQ(PixelsOf(destination), std::vector<uint32_t>(16, 0xFF000000));

    // No destination, or one without pixels: nothing.
    CArgbSurface lost(2, 2, S);
    // A null destination is ignored.
    lost.DrawTransformed(nullptr, 0, 0, 1000, 1000, 0, false);
    CArgbSurface none;
    lost.DrawTransformed(&none, 0, 0, 1000, 1000, 0, false);
    EXPECT_TRUE(none.IsEmpty());

    // 1x1 scaled to 2x2, faded to half, centred at (2, 2): left and top
    // are 2 - 2/2 = 1. The picture itself stays as it was.
    CArgbSurface dot(1, 1, 0xFFFFFFFF);
    dot.DrawTransformed(&destination, 2, 2, 2000, 500, 0, false);
    // The dot keeps its 1 by 1 size and its pixel after being drawn scaled.
    EXPECT_EQ(dot.Width(), 1);
    EXPECT_EQ(PixelsOf(dot), std::vector<uint32_t>{0xFFFFFFFF});
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const bool covered = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            // alpha 255 x 500 / 1000 = 127: 255 x 127 / 255 = 127.
            EXPECT_EQ(At(destination, x, y), covered ? 0xFF7F7F7F : 0xFF000000) << x << "," << y;
        }
    }

    // The selection frame is drawn over the transformed picture.
    CArgbSurface framed(3, 3, 0xFF000000);
    CArgbSurface picture(3, 3, 0xFFFFFFFF);
    // Drawn with its frame at centre (1, 1): grey 0xFF909090 covers the edge, and the centre stays
    // white.
    picture.DrawTransformed(&framed, 1, 1, 1000, 1000, 0, true);
    EXPECT_EQ(At(framed, 0, 0), 0xFF909090u);
    EXPECT_EQ(At(framed, 1, 1), 0xFFFFFFFFu);
}

// Drawing in one pass gives exactly what the transforms one after the other
// give: scale, rotate, fade and frame a copy, then blend it untransformed.
TEST(ArgbSurface, DrawTransformedEqualsTheTransformsInTurn) {
    // 23 by 17 pixels of varied alpha and colour, so a sampling or blending difference changes the
    // result.
    CArgbSurface picture(23, 17, 0);
    for (int32_t i = 0; i < 23 * 17; ++i) {
        picture.Pixels()[i] = (uint32_t(37 * i % 256) << 24) | (uint32_t(i) * 2654435761u & 0xFFFFFF);
    }
    const struct {
        int32_t centreX, centreY, scale, alpha, angle;
        bool border;
    } cases[] = {
        {30, 30, 1000, 1000, 0, false},  {30, 30, 1500, 600, 700, true},  {5, 50, 730, 1000, -400, false},
        {58, 2, 2000, 333, 1571, true},  {30, 30, 999, 1000, 1570, false}, {-5, 70, 1200, 800, 3141, true},
        {30, 30, 40, 1000, 0, true},     {30, 30, 1000, 1500, 785, false}, {61, 61, 2500, 999, 2500, true},
        {30, 30, 1000, -20, 100, false},
    };
    // Cases cover out-of-range alphas (1500 and -20), negative and large angles, tiny and large
    // scales, and centres near or past the edges of the 60 by 60 destination.
    for (const auto& c : cases) {
        // A half-transparent background makes blending differences show.
        CArgbSurface expected(60, 60, 0x80102030);
        CArgbSurface copy(picture);
        copy.Scale(c.scale);
        copy.Rotate(c.angle);
        copy.Fade(c.alpha);
        if (c.border) copy.DrawBorder();
        // A plain draw of the transformed copy gives the reference.
        copy.DrawTransformed(&expected, c.centreX, c.centreY, 1000, 1000, 0, false);
        CArgbSurface drawn(60, 60, 0x80102030);
        picture.DrawTransformed(&drawn, c.centreX, c.centreY, c.scale, c.alpha, c.angle, c.border);
        EXPECT_EQ(PixelsOf(drawn), PixelsOf(expected))
            << c.scale << " " << c.alpha << " " << c.angle << " " << c.border << " at " << c.centreX << "," << c.centreY;
    }
}

TEST(ArgbSurface, ToBitmapKeepsColoursAndDropsAlpha) {
    CArgbSurface surface = Surface(3, 2, {0x80FF0000, 0x00123456, 0xFF00FF00, 0x01ABCDEF, 0xFF0000FF, 0});
    const HBITMAP bitmap = surface.ToBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(IsDibSection(bitmap));
    BITMAP info{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof(info), &info), int(sizeof(info)));
    EXPECT_EQ(info.bmBitsPixel, 24);
    EXPECT_EQ(BitmapSize(bitmap).cx, 3);
    EXPECT_EQ(BitmapSize(bitmap).cy, 2);
    // The 24-bit pixels keep each colour whatever its alpha, even an alpha of 0.
    const uint32_t expected[2][3] = {{0xFF0000, 0x123456, 0x00FF00}, {0xABCDEF, 0x0000FF, 0}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(BitmapPixel(bitmap, x, y), expected[y][x]) << x << "," << y;
    }
    DeleteObject(bitmap);
    // An empty surface gives no bitmap.
    EXPECT_EQ(CArgbSurface().ToBitmap(), nullptr);
}

// Pictures through the imaging factory, as the banner media fill surfaces.
class ArgbSurfacePicture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(factory_, nullptr);
        // Installs the factory as the global that the surface reads for conversion; TearDown
        // clears it again.
        g_ImagingFactory = factory_;
    }
    void TearDown() override { g_ImagingFactory = nullptr; }
    // Each call writes a new numbered PNG in the temporary folder and opens it through the
    // factory. The caller releases the image.
    IImage* Image(const TestPixels& pixels) {
        const std::wstring path = folder_.File(L"picture" + std::to_wstring(++files_) + L".png");
        EXPECT_TRUE(WritePicture(path, pixels, PictureFormat::Png));
        IImage* image = nullptr;
        EXPECT_EQ(factory_->CreateImageFromFile(path.c_str(), &image), S_OK);
        return image;
    }

    ComImagingFactory imaging_;
    // Initialised from imaging_, which is declared first and so constructed first.
    IImagingFactory* factory_ = imaging_.Get();
    TempFolder folder_;
    int files_ = 0;
};

TEST_F(ArgbSurfacePicture, PixelsComeWithTheirAlpha) {
    TestPixels pixels = ColumnStripes(5, 3);
    // A half-transparent pixel and a fully transparent one check that alpha is read rather than
    // forced opaque.
    pixels.Set(1, 2, 0x80402010);
    pixels.Set(4, 0, 0x00000000);
    IImage* image = Image(pixels);
    ASSERT_NE(image, nullptr);
    CArgbSurface surface(image);
    // The surface holds its own pixels, so the image can be released before they are read.
    image->Release();
    ASSERT_EQ(surface.Width(), 5);
    ASSERT_EQ(surface.Height(), 3);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(At(surface, x, y), pixels.At(x, y)) << x << "," << y;
    }
}

TEST_F(ArgbSurfacePicture, WithoutAPictureOrAFactory) {
    // No picture gives an empty surface.
    EXPECT_TRUE(CArgbSurface(static_cast<IImage*>(nullptr)).IsEmpty());
    // A picture that cannot be converted: transparent pixels of its size.
    IImage* image = Image(SolidPixels(4, 2, 0xFF336699));
    ASSERT_NE(image, nullptr);
    // Removing the global factory is what makes the conversion fail here.
    g_ImagingFactory = nullptr;
    CArgbSurface surface(image);
    image->Release();
    EXPECT_EQ(surface.Width(), 4);
    EXPECT_EQ(surface.Height(), 2);
    EXPECT_EQ(PixelsOf(surface), std::vector<uint32_t>(8, 0));
}

}  // namespace
