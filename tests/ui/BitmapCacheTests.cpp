/*
 * Tests the process-wide cache that GetBitmapCache returns, one behaviour per test. GetBitmap(id,
 * 1) hands out a handle that the cache keeps and returns again for the same id. GetBitmap(id, 0)
 * hands out a fresh bitmap that the caller deletes, and it leaves the cache as it was. SetModule
 * switches the source to a library loaded from a path, or back to the program with nullptr, and
 * deletes every cached bitmap as it does so. SetModule and DestroyBitmapCache both free a library
 * the cache loaded, and the fixture calls DestroyBitmapCache on both sides of each test.
 */
#include "ui/BitmapCache.h"

#include "DrawingTestSupport.h"

#include <gtest/gtest.h>

namespace {

const int32_t kUpdate = 120;          // 24 x 20 here, 48 x 40 in norres.dll
const int32_t kTabIcon = 210;         // only in norres.dll
const int32_t kShellPicture = 900;    // a "GIF" resource of the test program

// GetObjectW returns 0 for a handle whose object has been deleted.
bool Alive(HGDIOBJ object) {
    BITMAP info{};
    return GetObjectW(object, sizeof(info), &info) != 0;
}

SIZE SizeOf(HBITMAP bitmap) {
    BITMAP info{};
    // A failed call leaves info zeroed, so a null or deleted handle reads as 0 x 0.
    GetObjectW(bitmap, sizeof(info), &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

// True only while the library is mapped into this process.
bool NorresLoaded() { return GetModuleHandleW(L"norres.dll") != nullptr; }

class BitmapCacheTest : public testing::Test {
protected:
    // Starts each test with no cached handles and the program as the source module.
    void SetUp() override { DestroyBitmapCache(); }
    void TearDown() override { DestroyBitmapCache(); }
};

TEST_F(BitmapCacheTest, KeptIdTwiceIsOneHandle) {
    HBITMAP first = GetBitmapCache().GetBitmap(kUpdate, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetBitmapCache().GetBitmap(kUpdate, 1), first);
    EXPECT_EQ(SizeOf(first).cx, 24);
}

TEST_F(BitmapCacheTest, UnkeptAfterKeptIsAFreshBitmapOfTheCaller) {
    HBITMAP cached = GetBitmapCache().GetBitmap(kUpdate, 1);
    HBITMAP own = GetBitmapCache().GetBitmap(kUpdate, 0);
    ASSERT_NE(cached, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, cached);
    EXPECT_TRUE(DeleteObject(own));
    EXPECT_TRUE(Alive(cached));
    // Deleting the caller's copy leaves the cached handle both alive and still returned.
    EXPECT_EQ(GetBitmapCache().GetBitmap(kUpdate, 1), cached);
    EXPECT_EQ(ReadPixels(cached).width, 24);
}

// An unkept load does not fill the cache, so the first kept call loads a second bitmap and keeps
// that one.
TEST_F(BitmapCacheTest, UnkeptThenKeptLoadsTwiceAndCachesTheSecond) {
    HBITMAP own = GetBitmapCache().GetBitmap(kUpdate, 0);
    HBITMAP cached = GetBitmapCache().GetBitmap(kUpdate, 1);
    EXPECT_NE(own, cached);
    EXPECT_EQ(GetBitmapCache().GetBitmap(kUpdate, 1), cached);
    DeleteObject(own);
}

TEST_F(BitmapCacheTest, ShellImageResourceIsTheSecondLoader) {
    HBITMAP picture = GetBitmapCache().GetBitmap(kShellPicture, 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(SizeOf(picture).cx, 24);
    EXPECT_EQ(SizeOf(picture).cy, 20);
    DeleteObject(picture);
}

TEST_F(BitmapCacheTest, MissingIdIsZeroAndNotRemembered) {
    // Neither id is a resource of the program; a null result is returned and kept nowhere.
    EXPECT_EQ(GetBitmapCache().GetBitmap(115, 1), nullptr);
    EXPECT_EQ(GetBitmapCache().GetBitmap(kTabIcon, 1), nullptr);  // not in the program
}

TEST_F(BitmapCacheTest, SetModuleDeletesCachedBitmapsAndSwitchesModule) {
    HBITMAP small = GetBitmapCache().GetBitmap(kUpdate, 1);
    ASSERT_TRUE(Alive(small));
    GetBitmapCache().SetModule(NorresPath().c_str());
    // Switching the module deletes the bitmap cached from the program.
    EXPECT_FALSE(Alive(small));
    EXPECT_TRUE(NorresLoaded());
    HBITMAP large = GetBitmapCache().GetBitmap(kUpdate, 1);
    EXPECT_EQ(SizeOf(large).cx, 48);
    EXPECT_NE(GetBitmapCache().GetBitmap(kTabIcon, 1), nullptr);
    // A second call frees the library that the first loaded.
    GetBitmapCache().SetModule(nullptr);
    EXPECT_FALSE(Alive(large));
    EXPECT_FALSE(NorresLoaded());
    // Back on the program, the same id is 24 pixels wide again.
    EXPECT_EQ(SizeOf(GetBitmapCache().GetBitmap(kUpdate, 1)).cx, 24);
}

TEST_F(BitmapCacheTest, DestroyFreesTheLibrary) {
    GetBitmapCache().SetModule(NorresPath().c_str());
    ASSERT_TRUE(NorresLoaded());
    DestroyBitmapCache();
    EXPECT_FALSE(NorresLoaded());
}

TEST_F(BitmapCacheTest, AfterAFailedLoadEveryIdIsZero) {
    // The load fails, and from then on there is no module to draw from.
    GetBitmapCache().SetModule(L"C:\\nowhere\\norres.dll");
    // Not even the program's own pictures: no module is not the program.
    for (int32_t id : {kUpdate, kShellPicture, kTabIcon, 108}) {
        EXPECT_EQ(GetBitmapCache().GetBitmap(id, 1), nullptr) << id;
        EXPECT_EQ(GetBitmapCache().GetBitmap(id, 0), nullptr) << id;
    }
}

}  // namespace
