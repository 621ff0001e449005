/*
 * Tests that MulDivRound rounds halves away from zero and that the screen DPI helpers agree with
 * the device capabilities.
 */
#include "ui/ScreenMetrics.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(MulDivRound, RoundsHalfAwayFromZero) {
    const struct {
        // For example, 1*144/96 = 1.5 gives 2 and -1.5 gives -2, while 47/96 is under a half and
        // gives 0. The last case needs a product wider than 32 bits.
        int32_t a, b, c, expected;
    } cases[] = {
        {2, 96, 96, 2},    {1, 144, 96, 2},       {-1, 144, 96, -2}, {5, 90, 96, 5},
        {0, 192, 96, 0},   {3, 96, 192, 2},       {-3, 96, 192, -2}, {1, 95, 96, 1},
        {1, 47, 96, 0},    {1, 48, 96, 1},        {-1, 47, 96, 0},
        {2000000, 192, 96, 4000000},  // the product exceeds 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MulDivRound(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
    }
}

TEST(ScreenMetrics, DpiMatchesDeviceCaps) {
    EXPECT_GT(ScreenDpiY(), 0);
    EXPECT_EQ(ScreenDpiY(), ScreenDeviceCaps(LOGPIXELSY));
    EXPECT_EQ(ScreenDpiX(), ScreenDeviceCaps(LOGPIXELSX));
}

}  // namespace
