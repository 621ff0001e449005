/*
 * Checks how the drawing helpers handle the lifetimes of real GDI objects made on the screen's
 * context. A memory context built on a caller's bitmap hands it back unselected with the drawing
 * in it, and one built from a size deletes the bitmap it made. A second Release deletes nothing,
 * scoped pens, fonts and brushes put back what they replaced, and a transparent copy skips the key
 * colour. Each test makes its objects, lets the helpers leave scope, then inspects the handles
 * through GetObjectType, GetObjectW, SelectObject or the pixels read back.
 */
#include "ui/MemoryDC.h"
#include "ui/ScopedGdiObject.h"

#include "DrawingTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Both checks must pass; once a handle is deleted GetObjectType returns 0 and the first check
// already fails.
bool Alive(HGDIOBJ object) {
    BITMAP info{};
    return GetObjectType(object) != 0 && GetObjectW(object, sizeof(info), &info) != 0;
}

class GdiHelperTest : public testing::Test {
protected:
    // The screen context is taken for each test and given back in TearDown, so no test leans on
    // another's.
    void SetUp() override { screen_ = GetDC(nullptr); }
    void TearDown() override { ReleaseDC(nullptr, screen_); }
    HDC screen_ = nullptr;
};

TEST_F(GdiHelperTest, MemoryDcOnACallersBitmapLeavesItAliveWithTheDrawing) {
    HBITMAP bitmap = CreateCompatibleBitmap(screen_, 8, 6);
    {
        // Built on the caller's bitmap, the context takes its width and height from that bitmap, 8
        // × 6.
        CMemoryDC memory(screen_, bitmap);
        EXPECT_EQ(memory.width, 8);
        EXPECT_EQ(memory.height, 6);
        // The brush is selected into the memory context so PatBlt with PATCOPY fills the whole
        // bitmap; being declared later, it is deselected before the memory context goes.
        CScopedBrush brush(memory.dc, RGB(10, 200, 30));
        PatBlt(memory.dc, 0, 0, 8, 6, PATCOPY);
    }
    ASSERT_TRUE(Alive(bitmap));
    // No longer selected anywhere: a fresh context can take it.
    HDC other = CreateCompatibleDC(screen_);
    // SelectObject answers the previous bitmap only when this one could be selected, and GDI
    // refuses a bitmap still held by another context.
    EXPECT_NE(SelectObject(other, bitmap), nullptr);
    DeleteDC(other);
    // RGB(10, 200, 30) reads back as 0x0A, 0xC8, 0x1E in red, green, blue order; (7, 5) is the
    // last pixel, so the fill reached the corner.
    EXPECT_EQ(ReadPixels(bitmap).At(7, 5), 0x0AC81Eu);
    DeleteObject(bitmap);
}

TEST_F(GdiHelperTest, MemoryDcWithASizeDeletesItsOwnBitmap) {
    HBITMAP own = nullptr;
    {
        // Made from a size, the context creates its own 5 × 4 bitmap and owns it.
        CMemoryDC memory(screen_, 5, 4);
        own = memory.bitmap;
        ASSERT_TRUE(Alive(own));
    }
    EXPECT_FALSE(Alive(own));
}

TEST_F(GdiHelperTest, SecondReleaseDeletesNothing) {
    CMemoryDC memory(screen_, 5, 4);
    // The first Release deletes the bitmap, and the handle's value is free to be given to the next
    // object made.
    memory.Release();
    // A new object may reuse the released handle's value.
    HBITMAP other = CreateCompatibleBitmap(screen_, 3, 3);
    // If this second Release still acted on the old handle it would delete other, which may carry
    // the same value.
    memory.Release();
    CScopedBrush brush(screen_, RGB(1, 2, 3));
    brush.Release();
    HBRUSH otherBrush = CreateSolidBrush(RGB(4, 5, 6));
    brush.Release();
    EXPECT_TRUE(Alive(other));
    // The brush is checked by its type only, since Alive reads a BITMAP.
    EXPECT_NE(GetObjectType(otherBrush), 0u);
    DeleteObject(other);
    DeleteObject(otherBrush);
}

TEST_F(GdiHelperTest, ScopedObjectsRestoreWhatTheyReplaced) {
    CMemoryDC memory(screen_, 4, 4);
    // The context's own pen and font, to compare against once the scoped objects are gone.
    const HGDIOBJ pen = GetCurrentObject(memory.dc, OBJ_PEN);
    const HGDIOBJ font = GetCurrentObject(memory.dc, OBJ_FONT);
    HGDIOBJ held = nullptr;
    {
        CScopedPen scopedPen(memory.dc, 2, RGB(1, 2, 3));
        CScopedFont scopedFont(memory.dc, L"Tahoma", -12, FONT_BOLD | FONT_CLEARTYPE);
        held = scopedFont.Get();
        EXPECT_EQ(GetCurrentObject(memory.dc, OBJ_PEN), scopedPen.Get());
        LOGFONTW logFont{};
        ASSERT_NE(GetObjectW(held, sizeof(logFont), &logFont), 0);
        EXPECT_EQ(logFont.lfHeight, -12);
        EXPECT_EQ(logFont.lfWeight, FW_BOLD);
        // The character set is not passed in; the helper sets it itself.
        EXPECT_EQ(logFont.lfCharSet, RUSSIAN_CHARSET);
        EXPECT_EQ(logFont.lfQuality, CLEARTYPE_QUALITY);
        EXPECT_FALSE(logFont.lfItalic);
    }
    EXPECT_EQ(GetCurrentObject(memory.dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(memory.dc, OBJ_FONT), font);
    // Leaving scope put the default font back and then deleted the scoped one, so GDI no longer
    // knows it.
    EXPECT_EQ(GetObjectType(held), 0u);
}

TEST_F(GdiHelperTest, TransparentCopyLeavesTheKeyOut) {
    HBITMAP picture = CreateCompatibleBitmap(screen_, 2, 1);
    {
        // The picture is drawn through a passing context that frees it at the brace, so
        // DrawTransparent can select it again.
        CMemoryDC source(screen_, picture);
        SetPixel(source.dc, 0, 0, kTransparentKey);
        SetPixel(source.dc, 1, 0, RGB(0, 0, 200));
    }
    HBITMAP target = CreateCompatibleBitmap(screen_, 4, 1);
    {
        CMemoryDC canvas(screen_, target);
        CScopedBrush white(canvas.dc, RGB(255, 255, 255));
        PatBlt(canvas.dc, 0, 0, 4, 1, PATCOPY);
        // The 2 × 1 picture goes to x = 1: its first pixel is the key and is skipped, and its
        // second lands at x = 2.
        DrawTransparent(canvas.dc, 1, 0, picture, kTransparentKey);
    }
    const BitmapPixels pixels = ReadPixels(target);
    EXPECT_EQ(pixels.At(1, 0), 0xFFFFFFu);
    // RGB(0, 0, 200) reads back as 0x0000C8.
    EXPECT_EQ(pixels.At(2, 0), 0x0000C8u);
    // The picture was left free for the next copy.
    HDC other = CreateCompatibleDC(screen_);
    EXPECT_NE(SelectObject(other, picture), nullptr);
    DeleteDC(other);
    DeleteObject(picture);
    DeleteObject(target);
}

}  // namespace
