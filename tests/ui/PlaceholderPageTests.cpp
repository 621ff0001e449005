/*
 * Paints a CPlaceholderPage into a top-down DIB and finds the bounding box of every non-black
 * pixel. It checks that some pixel is pure white and that the box is centred within 3 pixels
 * across and 4 down. It also checks that the box is more than 60 pixels wide.
 */
#include "PictureFiles.h"

#include "ui/PlaceholderPage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(PlaceholderPage, DrawsTheTitleInWhiteCentredOnBlack) {
    constexpr int kWidth = 240;
    constexpr int kHeight = 120;
    // The parent is null here; the drawing itself depends only on the size given next.
    CPlaceholderPage page(nullptr, 3);
    page.SetSize(kWidth, kHeight);
    void* bits = nullptr;
    HBITMAP surface = CreateTopDownDib(kWidth, kHeight, &bits);
    ASSERT_NE(surface, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, surface);
    page.Draw(dc, L"Квиллмарч");
    // GdiFlush completes any pending drawing before the DIB's bits are read directly.
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);

    // Where the title was written: around the centre, white at its strongest.
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
    bool white = false;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The mask drops the top byte so that only the colour is compared.
            const uint32_t colour = pixels[y * kWidth + x] & 0xFFFFFF;
            if (colour == 0) continue;
            white = white || colour == 0xFFFFFF;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_GE(right, 0) << "nothing was written";
    EXPECT_TRUE(white);
    // For example, a left edge of 80 and a right edge of 160 give 120, exactly half of kWidth.
    EXPECT_NEAR((left + right) / 2, kWidth / 2, 3);
    EXPECT_NEAR((top + bottom) / 2, kHeight / 2, 4);
    EXPECT_GT(right - left, 60);  // nine letters, not boxes of a missing glyph's width
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(surface);
}

}  // namespace
