// The texts of list markers: an item's number written in its list's style,
// and the numbers that "start" and "value" attributes give.
#pragma once

#include "platform/html/HtmlStyle.h"

#include <string>

namespace html {

// A list item's number in the list's style; numbers that the style cannot
// write (letters and Roman numerals start at 1) are written in digits.
std::wstring MarkerNumber(long long number, ListStyle style);

// An integer attribute as browsers read it (leading spaces, a sign, digits,
// anything after them ignored), within the range of a 32-bit number.
bool ParseListNumber(const std::wstring& text, long long& value);

}  // namespace html
