/*
 * Writes a list item's number as letters, Roman numerals or digits, and reads the number of a list
 * attribute; the two functions share no state.
 */
#include "platform/html/ListMarkers.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>

namespace html {

std::wstring MarkerNumber(long long number, ListStyle style) {
    bool upper = style == ListStyle::UpperAlpha || style == ListStyle::UpperRoman;
    std::wstring text;
    if ((style == ListStyle::LowerAlpha || style == ListStyle::UpperAlpha) && number >= 1) {
        // Letters count from 1 with no zero digit, so each step takes one off before dividing: 28
        // gives (27 % 26) 'b', then n = 27 / 26 = 1 gives 'a', so "ab"; 26 gives "z" and 27 gives
        // "aa".
        for (long long n = number; n > 0; n = (n - 1) / 26) {
            text.insert(text.begin(), static_cast<wchar_t>((upper ? L'A' : L'a') + (n - 1) % 26));
        }
        return text;
    }
    // The table is tried from largest to smallest, each value taken as often as it fits: 1994
    // gives m, cm, xc, iv, so "mcmxciv".
    if ((style == ListStyle::LowerRoman || style == ListStyle::UpperRoman) && number >= 1 && number <= 3999) {
        static const struct { int value; const wchar_t* digits; } kRoman[] = {
            {1000, L"m"}, {900, L"cm"}, {500, L"d"}, {400, L"cd"}, {100, L"c"}, {90, L"xc"}, {50, L"l"},
            {40, L"xl"}, {10, L"x"}, {9, L"ix"}, {5, L"v"}, {4, L"iv"}, {1, L"i"},
        };
        long long n = number;
        for (const auto& roman : kRoman) {
            for (; n >= roman.value; n -= roman.value) text += roman.digits;
        }
        if (upper) {
            for (wchar_t& c : text) c = static_cast<wchar_t>(towupper(c));
        }
        return text;
    }
    // Zero, negative numbers, Roman numbers over 3999 and every other style end here.
    return std::to_wstring(number);
}

bool ParseListNumber(const std::wstring& text, long long& value) {
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    // wcstoll skips leading spaces, takes a sign and stops at the first non-digit, so "12px" reads
    // 12; a text with no digits leaves end at begin and value untouched.
    long long parsed = wcstoll(begin, &end, 10);
    if (end == begin) return false;
    // wcstoll saturates on overflow, and the result is then held to the int range.
    value = std::min<long long>(std::max<long long>(parsed, INT_MIN), INT_MAX);
    return true;
}

}  // namespace html
