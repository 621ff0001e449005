/*
 * Checks three helpers: TrimmedLength on blank-edged text, RotatedBoundingRect for a turned
 * rectangle, and TransposeRect for swapping a rectangle's sides.
 */
#include "core/Measures.h"

#include <gtest/gtest.h>

namespace {

// Gives the index of the last character after trimming, that is the trimmed length minus one, with
// 0 for empty or all-blank text. So "abc" gives 2, and " a " and "a" give 0. Only the space is
// trimmed: "\tab" gives 2 and "ab \t" gives 3.
TEST(TrimmedLength, IsOneLessThanTheLengthWithoutOuterBlanks) {
    const struct {
        const wchar_t* text;
        int32_t length;
    } cases[] = {
        {L"", 0},      {L"    ", 0},     {L"abc", 2},     {L" a ", 0},
        {L"a", 0},     {L"a b", 2},      {L"  ab   ", 1}, {L"\tab", 2},  // only 32 is a blank
        {L"ab \t", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimmedLength(c.text), c.length) << '"' << c.text << '"';
}

// The angle is in radians and the box stays at the rectangle's left-top corner. Sizes are
// truncated: a 10 × 20 rectangle at 2.356 gives about 21.2 each way, so 21, and the flat 10-wide
// one at 0.5 gives 8.78 by 4.79, so 8 by 4.
TEST(RotatedBoundingRect, BoxOfTheTurnedRectangleAtItsOwnCorner) {
    const struct {
        RECT rect;
        float angle;
        RECT expected;
    } cases[] = {
        {{0, 0, 10, 20}, 0.0f, {0, 0, 10, 20}},
        {{0, 0, 10, 20}, 1.5707964f, {0, 0, 20, 10}},
        {{0, 0, 10, 20}, 1571 * 0.001f, {0, 0, 20, 10}},  // the banner's thousandths
        {{5, 7, 15, 27}, 3.1415927f, {5, 7, 15, 27}},
        {{0, 0, 10, 20}, 2.356f, {0, 0, 21, 21}},
        {{-4, 3, 6, 3}, 0.5f, {-4, 3, 4, 7}},
    };
    for (const auto& c : cases) {
        RECT out{};
        RotatedBoundingRect(c.rect, c.angle, out);
        EXPECT_TRUE(EqualRect(&out, &c.expected))
            << c.angle << ": " << out.left << "," << out.top << "," << out.right << "," << out.bottom;
    }
}

// The sizes are taken as magnitudes: the inverted {15, 45, 5, 5} is 10 by 40, so it becomes 40
// wide and 10 tall from 15, 45, giving 55, 55.
TEST(TransposeRect, ExchangesWidthAndHeightAtTheSameCorner) {
    const struct {
        RECT rect;
        RECT expected;
    } cases[] = {
        {{5, 5, 15, 45}, {5, 5, 45, 15}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{15, 45, 5, 5}, {15, 45, 55, 55}},  // turned round: the sizes count
    };
    for (const auto& c : cases) {
        RECT out{};
        TransposeRect(c.rect, out);
        EXPECT_TRUE(EqualRect(&out, &c.expected)) << out.left << "," << out.top << "," << out.right << ","
                                                  << out.bottom;
    }
}

}  // namespace
