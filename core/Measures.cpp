/*
 * Computes text and rectangle measures by plain arithmetic, with no drawing context: a trimmed
 * length, the box around a turned rectangle and a quarter-turned rectangle.
 */
#include "core/Measures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int32_t TrimmedLength(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return 0;
    const size_t last = text.find_last_not_of(L' ');
    // This is the difference of the indices, not their span: "  ab " gives first 2 and last 3, so
    // 1.
    return static_cast<int32_t>(last - first);
}

void RotatedBoundingRect(const RECT& rect, float angle, RECT& out) {
    const float width = static_cast<float>(rect.right - rect.left);
    const float height = static_cast<float>(rect.bottom - rect.top);
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    // The top-left corner (0, 0) and the other three, turned about it.
    const LONG xs[] = {0, static_cast<LONG>(-height * s), static_cast<LONG>(width * c - height * s),
                       static_cast<LONG>(width * c)};
    const LONG ys[] = {0, static_cast<LONG>(height * c), static_cast<LONG>(width * s + height * c),
                       static_cast<LONG>(width * s)};
    // The extents of the four corners give the box. For example, a 100 x 50 rectangle turned by
    // pi/2 has x from -50 to 0 and y from 0 to about 100, so the box is 50 x 100.
    const auto [minX, maxX] = std::minmax_element(std::begin(xs), std::end(xs));
    const auto [minY, maxY] = std::minmax_element(std::begin(ys), std::end(ys));
    out.left = rect.left;
    out.top = rect.top;
    out.right = rect.left + (*maxX - *minX);
    out.bottom = rect.top + (*maxY - *minY);
}

void TransposeRect(const RECT& rect, RECT& out) {
    // Absolute sizes are used, so an inverted rectangle still gets a right and bottom past its
    // left and top.
    const LONG width = std::labs(rect.right - rect.left);
    const LONG height = std::labs(rect.bottom - rect.top);
    out.left = rect.left;
    out.top = rect.top;
    out.right = rect.left + height;
    out.bottom = rect.top + width;
}
