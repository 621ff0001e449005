// The artwork as the program and the resource library carry it: every id
// at its size, where it belongs, keyed where it is drawn transparently, and
// without edges blended toward the key colour.
#include "DrawingTestSupport.h"

#include <gtest/gtest.h>

namespace {

// How a transparent picture is keyed. None makes ExpectPicture look for magenta all the same, so
// an opaque picture must not hold a single pure magenta pixel.
enum class Key { Magenta, White, None };

// One picture resource: its id, its size at scale 1 and how it must be keyed.
struct ArtworkCase {
    int id;
    int width;  // 1x; norres-only pictures: their size in the library
    int height;
    bool norresOnly;
    Key key;
};

// A row that is not norresOnly is loaded from the program at scale 1 and from norres.dll at scale
// 2. For example, id 120 must be 24 x 20 in the program and 48 x 40 in the library, while strip
// 108 must be 1 x 25 and 1 x 50. A norresOnly row is checked at scale 1 in the library alone.
const ArtworkCase kArtwork[] = {
    {108, 1, 25, false, Key::None},       {127, 1, 50, true, Key::None},
    {120, 24, 20, false, Key::Magenta},   {322, 24, 20, false, Key::Magenta},
    {121, 24, 20, false, Key::Magenta},   {323, 18, 18, false, Key::Magenta},
    {122, 24, 20, false, Key::Magenta},   {324, 24, 20, false, Key::Magenta},
    {124, 18, 24, false, Key::Magenta},   {326, 18, 24, false, Key::Magenta},
    {125, 18, 24, false, Key::Magenta},   {327, 18, 24, false, Key::Magenta},
    {321, 17, 17, false, Key::Magenta},   {325, 17, 17, false, Key::Magenta},
    {210, 36, 36, true, Key::Magenta},    {211, 36, 36, true, Key::Magenta},
    {212, 36, 36, true, Key::Magenta},    {213, 36, 36, true, Key::Magenta},
    {214, 36, 36, true, Key::Magenta},    {310, 36, 36, true, Key::Magenta},
    {311, 36, 36, true, Key::Magenta},    {312, 36, 36, true, Key::Magenta},
    {313, 36, 36, true, Key::Magenta},    {314, 36, 36, true, Key::Magenta},
    {100, 11, 18, false, Key::Magenta},   {101, 20, 11, false, Key::Magenta},
    {102, 20, 11, false, Key::Magenta},   {103, 24, 18, false, Key::Magenta},
    {318, 9, 18, false, Key::Magenta},    {319, 1, 18, false, Key::None},
    {320, 3, 18, false, Key::Magenta},    {328, 60, 16, false, Key::Magenta},
    {119, 240, 240, false, Key::None},    {329, 56, 56, false, Key::None},
    {116, 26, 26, false, Key::Magenta},   {123, 16, 12, false, Key::White},
    {113, 37, 37, false, Key::None},      {114, 37, 37, false, Key::None},
    {99, 40, 32, false, Key::Magenta},    {330, 24, 24, false, Key::Magenta},
    {331, 24, 24, false, Key::Magenta},   {117, 32, 16, false, Key::Magenta},
    {118, 32, 16, false, Key::Magenta},   {126, 50, 42, false, Key::None},
    {332, 88, 31, false, Key::None},
};

const uint32_t kMagenta = 0xFF00FF;

// A blend of a picture's edge toward the key: pinkish, but not the key.
bool NearMagenta(uint32_t rgb) {
    // Example: 0xE040D0 has r 0xE0, g 0x40, b 0xD0 and r - b 0x10, so it counts, while 0xFF00FF
    // itself is the key and does not.
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return rgb != kMagenta && r >= 0xB0 && b >= 0xB0 && g <= 0x70 && std::abs(r - b) <= 0x50;
}

// Fails the test if the handle is null. Otherwise it checks the size against the case at the given
// scale and counts key pixels and near-magenta pixels over every pixel.
void ExpectPicture(HBITMAP bitmap, const ArtworkCase& c, int scale, const char* where) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " in " << where);
    ASSERT_NE(bitmap, nullptr);
    const BitmapPixels pixels = ReadPixels(bitmap);
    EXPECT_EQ(pixels.width, c.width == 1 ? 1 : c.width * scale);  // strips stay one pixel wide
    EXPECT_EQ(pixels.height, c.height * scale);
    size_t keyed = 0, nearMagenta = 0;
    // Only Key::White selects white; both Magenta and None compare against magenta.
    const uint32_t key = c.key == Key::White ? 0xFFFFFF : kMagenta;
    for (uint32_t p : pixels.rgb) {
        if (p == key) ++keyed;
        if (NearMagenta(p)) ++nearMagenta;
    }
    // Holds for every case, opaque ones included, so no picture may carry a blended pink edge.
    EXPECT_EQ(nearMagenta, 0u);
    if (c.key == Key::None) {
        EXPECT_EQ(keyed, 0u) << "an opaque picture holds the key colour";
    } else {
        EXPECT_GT(keyed, 0u) << "a transparent picture without key pixels";
        // A picture that is key colour in every pixel would draw nothing at all.
        EXPECT_LT(keyed, pixels.rgb.size()) << "nothing drawn";
    }
}

class ArtworkTest : public testing::Test {
protected:
    void SetUp() override {
        // Loaded as a data file, so only the library's resources are mapped. A failed load ends
        // the test before it begins.
        norres_ = LoadLibraryExW(NorresPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(norres_, nullptr);
    }
    void TearDown() override {
        if (norres_ != nullptr) FreeLibrary(norres_);
    }
    HMODULE norres_ = nullptr;
};

// The program module is the running test executable, whose resources stand for the program's.
TEST_F(ArtworkTest, EveryIdAtItsSizeWhereItBelongs) {
    HMODULE program = GetModuleHandleW(nullptr);
    for (const ArtworkCase& c : kArtwork) {
        HBITMAP own = LoadBitmapW(program, MAKEINTRESOURCEW(c.id));
        HBITMAP library = LoadBitmapW(norres_, MAKEINTRESOURCEW(c.id));
        if (c.norresOnly) {
            // A norresOnly id found in the program fails here.
            EXPECT_EQ(own, nullptr) << "id " << c.id << " belongs to norres.dll only";
            ExpectPicture(library, c, 1, "norres.dll");
        } else {
            ExpectPicture(own, c, 1, "the program");
            ExpectPicture(library, c, 2, "norres.dll");
        }
        // Each bitmap is deleted in the same pass that loaded it, whichever branch ran.
        if (own != nullptr) DeleteObject(own);
        if (library != nullptr) DeleteObject(library);
    }
}

// Id 115 must be absent from both modules.
TEST_F(ArtworkTest, PictureHundredFifteenIsNotMade) {
    EXPECT_EQ(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(115)), nullptr);
    EXPECT_EQ(LoadBitmapW(norres_, MAKEINTRESOURCEW(115)), nullptr);
}

// Both strips come from the library, each 50 pixels high. The top pixel holds the gradient's
// start, and the middle (row 25) and bottom pixels already hold the fill, so the gradient ends
// before the middle.
TEST_F(ArtworkTest, StripsRunFromTheGradientIntoTheFill) {
    for (int id : {108, 127}) {
        HBITMAP strip = LoadBitmapW(norres_, MAKEINTRESOURCEW(id));
        const BitmapPixels pixels = ReadPixels(strip);
        DeleteObject(strip);
        ASSERT_GT(pixels.height, 0);
        EXPECT_EQ(pixels.At(0, 0), 0x727272u) << id;
        EXPECT_EQ(pixels.At(0, pixels.height - 1), 0x282828u) << id;
        EXPECT_EQ(pixels.At(0, pixels.height / 2), 0x282828u) << id;
    }
}

}  // namespace

namespace {

// The icon is asked for at each of three sizes, and its colour bitmap must match the requested
// size. GetIconInfo creates the colour and mask bitmaps, so both are deleted here along with the
// icon.
TEST(ArtworkFilesTest, IconAtItsSizes) {
    for (int size : {16, 32, 48}) {
        HICON icon = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        const BitmapPixels colour = ReadPixels(info.hbmColor);
        EXPECT_EQ(colour.width, size);
        EXPECT_EQ(colour.height, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

// The splash must be 240 x 240, with the yellow page colour in opposite corners. Near the centre,
// at (120, 110), lies the emblem and not the page colour.
TEST(ArtworkFilesTest, SplashOnTheSplashPagesYellow) {
    HBITMAP splash = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(901));
    const BitmapPixels pixels = ReadPixels(splash);
    DeleteObject(splash);
    ASSERT_EQ(pixels.width, 240);
    ASSERT_EQ(pixels.height, 240);
    EXPECT_EQ(pixels.At(0, 0), 0xFFFF37u);
    EXPECT_EQ(pixels.At(239, 239), 0xFFFF37u);
    EXPECT_NE(pixels.At(120, 110), 0xFFFF37u);  // the emblem
}

}  // namespace
