// Measures of texts and rectangles for layout and drawing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// The number of characters between the first and the last character that
// is not a blank (32), that is one less than the length without leading
// and trailing blanks; 0 for a text of blanks only, of one visible
// character, or an empty one.
int32_t TrimmedLength(const std::wstring& text);

// The size of the rectangle turned by angle radians about its top-left
// corner (the box around the turned corners and the corner itself, each
// truncated to whole pixels), placed at the rectangle's top-left corner.
void RotatedBoundingRect(const RECT& rect, float angle, RECT& out);

// The rectangle turned by a quarter: the same top-left corner with width
// and height exchanged.
void TransposeRect(const RECT& rect, RECT& out);
