/*
 * Turns CSS colour text into a COLORREF and a separate 0–255 opacity. ParseCssColor trims and
 * lowercases the text, then tries hex after "#", bare six-digit hex, the sorted name table and the
 * rgb()/hsl() functions, in that order. The functions share one argument reader that treats
 * commas, spaces and "/" alike. ParseGradientColor splits a gradient's arguments and returns the
 * first leading word that ParseCssColor accepts.
 */
#include "platform/html/CssColor.h"

#include "platform/html/CssMediaQuery.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <vector>

namespace html {
namespace {

// Lower case only, since callers pass text already through LowerCss; -1 marks a non-hex character.
int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

// Marked means the text followed a "#"; unmarked text is read only as six digits, so "abc" falls
// through to the names.
bool ParseHex(const std::wstring& digits, bool marked, CssColor& color) {
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return HexDigit(c) >= 0; })) {
        return false;
    }
    auto pair = [&](size_t i) { return HexDigit(digits[i]) * 16 + HexDigit(digits[i + 1]); };
    // A short form repeats each digit: 'a' gives 10 * 17 = 170, the same as "aa", so #abc reads as
    // #aabbcc.
    auto single = [&](size_t i) { return HexDigit(digits[i]) * 17; };
    if (digits.size() == 6 || (marked && digits.size() == 8)) {
        // The fourth pair of an eight-digit form is the opacity: #ff000080 is red at 128.
        color = {RGB(pair(0), pair(2), pair(4)), digits.size() == 8 ? pair(6) : 255};
        return true;
    }
    if (marked && (digits.size() == 3 || digits.size() == 4)) {
        color = {RGB(single(0), single(1), single(2)), digits.size() == 4 ? single(3) : 255};
        return true;
    }
    return false;
}

// One argument: its number, whether a "%" followed it, and any letters after that, such as "deg"
// or "turn".
struct Component {
    double value;
    bool percent;
    std::wstring unit;
};

// The arguments of a colour function: numbers, commas, spaces and a "/"
// before the opacity all separate them.
bool ReadComponents(const std::wstring& inside, std::vector<Component>& parts) {
    const wchar_t* p = inside.c_str();
    for (;;) {
        while (*p == L',' || *p == L'/' || iswspace(*p)) ++p;
        if (!*p) return parts.size() == 3 || parts.size() == 4;
        wchar_t* next = nullptr;
        const double value = wcstod(p, &next);
        // No number where one is due, an infinite or NaN value, or a fifth argument refuses the
        // whole function.
        if (next == p || !std::isfinite(value) || parts.size() == 4) return false;
        Component part{value, *next == L'%', {}};
        p = next;
        if (part.percent) ++p;
        while (iswalpha(*p)) part.unit += *p++;
        parts.push_back(part);
    }
}

// Clamps to 0..255 and rounds half away from zero: 300 gives 255, 127.5 gives 128.
int Clamp255(double value) { return static_cast<int>(std::lround(std::min(std::max(value, 0.0), 255.0))); }

int Opacity(const std::vector<Component>& parts) {
    if (parts.size() < 4) return 255;
    // A bare opacity is a fraction and a percentage is out of 100: 0.5 and 50% both give 127.5,
    // then 128. Without a fourth argument the colour is opaque.
    return Clamp255((parts[3].percent ? parts[3].value / 100 : parts[3].value) * 255);
}

bool ParseFunction(const std::wstring& text, CssColor& color) {
    const size_t open = text.find(L'(');
    if (open == std::wstring::npos || text.back() != L')') return false;
    const std::wstring name = text.substr(0, open);
    std::vector<Component> parts;
    if (!ReadComponents(text.substr(open + 1, text.size() - open - 2), parts)) return false;
    // rgb and rgba are read alike: either takes an optional fourth argument, and units on the
    // channels are ignored.
    if (name == L"rgb" || name == L"rgba") {
        int rgb[3];
        // A percentage channel is out of 100: 50% gives 127.5, rounded to 128.
        for (int i = 0; i < 3; ++i) rgb[i] = Clamp255(parts[i].percent ? parts[i].value * 255 / 100 : parts[i].value);
        color = {RGB(rgb[0], rgb[1], rgb[2]), Opacity(parts)};
        return true;
    }
    if (name == L"hsl" || name == L"hsla") {
        double hue = parts[0].value;
        if (parts[0].unit == L"turn") hue *= 360;
        if (parts[0].unit == L"rad") hue *= 180 / 3.14159265358979;
        if (parts[0].unit == L"grad") hue *= 0.9;
        // Wraps the hue into [0, 360): -30 gives fmod -30, plus 360, so 330.
        hue = std::fmod(std::fmod(hue, 360) + 360, 360);
        // Saturation and lightness are read as percentages whether or not they carry "%", then
        // clamped to 0..1.
        const double s = std::min(std::max(parts[1].value / 100, 0.0), 1.0);
        const double l = std::min(std::max(parts[2].value / 100, 0.0), 1.0);
        // n of 0, 8 and 4 give red, green and blue. For hsl(0, 100%, 50%), a = 0.5; red has k = 0,
        // the clamp gives -1, so 0.5 + 0.5 = 1 and 255; green and blue have k of 8 and 4, the
        // clamp gives 1, so 0.
        auto channel = [&](double n) {
            const double k = std::fmod(n + hue / 30, 12);
            const double a = s * std::min(l, 1 - l);
            return Clamp255((l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}))) * 255);
        };
        color = {RGB(channel(0), channel(8), channel(4)), Opacity(parts)};
        return true;
    }
    return false;
}

struct NamedColor {
    const wchar_t* name;
    unsigned rgb;  // 0xRRGGBB
};

// Sorted by name.
const NamedColor kNamed[] = {
    {L"aliceblue", 0xf0f8ff}, {L"antiquewhite", 0xfaebd7}, {L"aqua", 0x00ffff}, {L"aquamarine", 0x7fffd4},
    {L"azure", 0xf0ffff}, {L"beige", 0xf5f5dc}, {L"bisque", 0xffe4c4}, {L"black", 0x000000},
    {L"blanchedalmond", 0xffebcd}, {L"blue", 0x0000ff}, {L"blueviolet", 0x8a2be2}, {L"brown", 0xa52a2a},
    {L"burlywood", 0xdeb887}, {L"cadetblue", 0x5f9ea0}, {L"chartreuse", 0x7fff00}, {L"chocolate", 0xd2691e},
    {L"coral", 0xff7f50}, {L"cornflowerblue", 0x6495ed}, {L"cornsilk", 0xfff8dc}, {L"crimson", 0xdc143c},
    {L"cyan", 0x00ffff}, {L"darkblue", 0x00008b}, {L"darkcyan", 0x008b8b}, {L"darkgoldenrod", 0xb8860b},
    {L"darkgray", 0xa9a9a9}, {L"darkgreen", 0x006400}, {L"darkgrey", 0xa9a9a9}, {L"darkkhaki", 0xbdb76b},
    {L"darkmagenta", 0x8b008b}, {L"darkolivegreen", 0x556b2f}, {L"darkorange", 0xff8c00}, {L"darkorchid", 0x9932cc},
    {L"darkred", 0x8b0000}, {L"darksalmon", 0xe9967a}, {L"darkseagreen", 0x8fbc8f}, {L"darkslateblue", 0x483d8b},
    {L"darkslategray", 0x2f4f4f}, {L"darkslategrey", 0x2f4f4f}, {L"darkturquoise", 0x00ced1},
    {L"darkviolet", 0x9400d3}, {L"deeppink", 0xff1493}, {L"deepskyblue", 0x00bfff}, {L"dimgray", 0x696969},
    {L"dimgrey", 0x696969}, {L"dodgerblue", 0x1e90ff}, {L"firebrick", 0xb22222}, {L"floralwhite", 0xfffaf0},
    {L"forestgreen", 0x228b22}, {L"fuchsia", 0xff00ff}, {L"gainsboro", 0xdcdcdc}, {L"ghostwhite", 0xf8f8ff},
    {L"gold", 0xffd700}, {L"goldenrod", 0xdaa520}, {L"gray", 0x808080}, {L"green", 0x008000},
    {L"greenyellow", 0xadff2f}, {L"grey", 0x808080}, {L"honeydew", 0xf0fff0}, {L"hotpink", 0xff69b4},
    {L"indianred", 0xcd5c5c}, {L"indigo", 0x4b0082}, {L"ivory", 0xfffff0}, {L"khaki", 0xf0e68c},
    {L"lavender", 0xe6e6fa}, {L"lavenderblush", 0xfff0f5}, {L"lawngreen", 0x7cfc00}, {L"lemonchiffon", 0xfffacd},
    {L"lightblue", 0xadd8e6}, {L"lightcoral", 0xf08080}, {L"lightcyan", 0xe0ffff},
    {L"lightgoldenrodyellow", 0xfafad2}, {L"lightgray", 0xd3d3d3}, {L"lightgreen", 0x90ee90},
    {L"lightgrey", 0xd3d3d3}, {L"lightpink", 0xffb6c1}, {L"lightsalmon", 0xffa07a}, {L"lightseagreen", 0x20b2aa},
    {L"lightskyblue", 0x87cefa}, {L"lightslategray", 0x778899}, {L"lightslategrey", 0x778899},
    {L"lightsteelblue", 0xb0c4de}, {L"lightyellow", 0xffffe0}, {L"lime", 0x00ff00}, {L"limegreen", 0x32cd32},
    {L"linen", 0xfaf0e6}, {L"magenta", 0xff00ff}, {L"maroon", 0x800000}, {L"mediumaquamarine", 0x66cdaa},
    {L"mediumblue", 0x0000cd}, {L"mediumorchid", 0xba55d3}, {L"mediumpurple", 0x9370db},
    {L"mediumseagreen", 0x3cb371}, {L"mediumslateblue", 0x7b68ee}, {L"mediumspringgreen", 0x00fa9a},
    {L"mediumturquoise", 0x48d1cc}, {L"mediumvioletred", 0xc71585}, {L"midnightblue", 0x191970},
    {L"mintcream", 0xf5fffa}, {L"mistyrose", 0xffe4e1}, {L"moccasin", 0xffe4b5}, {L"navajowhite", 0xffdead},
    {L"navy", 0x000080}, {L"oldlace", 0xfdf5e6}, {L"olive", 0x808000}, {L"olivedrab", 0x6b8e23},
    {L"orange", 0xffa500}, {L"orangered", 0xff4500}, {L"orchid", 0xda70d6}, {L"palegoldenrod", 0xeee8aa},
    {L"palegreen", 0x98fb98}, {L"paleturquoise", 0xafeeee}, {L"palevioletred", 0xdb7093}, {L"papayawhip", 0xffefd5},
    {L"peachpuff", 0xffdab9}, {L"peru", 0xcd853f}, {L"pink", 0xffc0cb}, {L"plum", 0xdda0dd},
    {L"powderblue", 0xb0e0e6}, {L"purple", 0x800080}, {L"rebeccapurple", 0x663399}, {L"red", 0xff0000},
    {L"rosybrown", 0xbc8f8f}, {L"royalblue", 0x4169e1}, {L"saddlebrown", 0x8b4513}, {L"salmon", 0xfa8072},
    {L"sandybrown", 0xf4a460}, {L"seagreen", 0x2e8b57}, {L"seashell", 0xfff5ee}, {L"sienna", 0xa0522d},
    {L"silver", 0xc0c0c0}, {L"skyblue", 0x87ceeb}, {L"slateblue", 0x6a5acd}, {L"slategray", 0x708090},
    {L"slategrey", 0x708090}, {L"snow", 0xfffafa}, {L"springgreen", 0x00ff7f}, {L"steelblue", 0x4682b4},
    {L"tan", 0xd2b48c}, {L"teal", 0x008080}, {L"thistle", 0xd8bfd8}, {L"tomato", 0xff6347},
    {L"turquoise", 0x40e0d0}, {L"violet", 0xee82ee}, {L"wheat", 0xf5deb3}, {L"white", 0xffffff},
    {L"whitesmoke", 0xf5f5f5}, {L"yellow", 0xffff00}, {L"yellowgreen", 0x9acd32},

};

// transparent is black at zero opacity. Other names are found by binary search, which needs kNamed
// to stay sorted by name.
bool ParseName(const std::wstring& name, CssColor& color) {
    if (name == L"transparent") {
        color = {0, 0};
        return true;
    }
    auto found = std::lower_bound(std::begin(kNamed), std::end(kNamed), name,
                                  [](const NamedColor& named, const std::wstring& wanted) { return wanted.compare(named.name) > 0; });
    // lower_bound gives the first entry not before the name; only an exact match counts.
    if (found == std::end(kNamed) || name != found->name) return false;
    // The table holds 0xRRGGBB while RGB() takes red first: 0x123456 becomes red 0x12, green 0x34,
    // blue 0x56.
    color = {RGB(found->rgb >> 16, (found->rgb >> 8) & 255, found->rgb & 255), 255};
    return true;
}

}  // namespace

bool ParseCssColor(const std::wstring& raw, CssColor& color) {
    const std::wstring text = LowerCss(TrimCss(raw));
    if (text.empty()) return false;
    if (text[0] == L'#') return ParseHex(text.substr(1), true, color);
    // The order matters: a six-letter word made only of a to f reads as hex before the names are
    // searched.
    return ParseHex(text, false, color) || ParseName(text, color) || ParseFunction(text, color);
}

// Only the listed gradient functions are looked into; any other text, plain colours included,
// gives false.
bool ParseGradientColor(const std::wstring& raw, CssColor& color) {
    const std::wstring text = LowerCss(TrimCss(raw));
    const size_t open = text.find(L'(');
    if (open == std::wstring::npos) return false;
    const std::wstring name = text.substr(0, open);
    if (name != L"linear-gradient" && name != L"radial-gradient" && name != L"repeating-linear-gradient" &&
        name != L"repeating-radial-gradient" && name != L"-webkit-linear-gradient") {
        return false;
    }
    // The stops and the direction are split at commas outside parentheses;
    // the first word of them that is a colour is the first stop's.
    int depth = 0;
    size_t start = open + 1;
    for (size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == L'(') ++depth;
        // Nested parentheses, as in rgb(...) stops, raise depth so that the commas inside them
        // don't split a segment.
        if (text[i] == L')' && depth-- > 0) continue;
        // The last character ends the final segment and is left out of it, being the gradient's
        // closing parenthesis.
        if ((text[i] == L',' && depth == 0) || i + 1 == text.size()) {
            std::wstring stop = text.substr(start, i - start);
            size_t word = stop.find_first_not_of(L" \t\r\n");
            if (word != std::wstring::npos) {
                int inner = 0;
                size_t end = word;
                // The first word runs to whitespace outside parentheses: "rgb(0 0 0) 10%" yields
                // "rgb(0 0 0)", and "red 50%" yields "red".
                while (end < stop.size() && (inner > 0 || !iswspace(stop[end]))) {
                    if (stop[end] == L'(') ++inner;
                    if (stop[end] == L')') --inner;
                    ++end;
                }
                // A direction such as "to right" or "45deg" is not a colour, so the next segment
                // is tried.
                if (ParseCssColor(stop.substr(word, end - word), color)) return true;
            }
            start = i + 1;
        }
    }
    return false;
}

}  // namespace html
