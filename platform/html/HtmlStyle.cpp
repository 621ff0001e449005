#include "platform/html/HtmlStyle.h"

#include "platform/html/CssMediaQuery.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string_view>
#include <unordered_set>

namespace html {

int Length::Resolve(int base, int fallback) const {
    double pixels = unit == Pixels ? value : unit == Percent ? base * value / 100.0 : fallback;
    // Clamped before the conversion: an out-of-range double has no int.
    if (std::isnan(pixels)) return 0;
    if (pixels < -kMaxLength) return -kMaxLength;
    if (pixels > kMaxLength) return kMaxLength;
    // Most lengths are whole pixels already, and rounding is a library call.
    const int whole = static_cast<int>(pixels);
    if (whole == pixels) return whole;
    return static_cast<int>(std::lround(pixels));
}

const wchar_t* DefaultStyleSheetText() {
    return L"body{display:block;margin:8px}"
           L"div,p,h1,h2,h3,h4,h5,h6,ul,ol,center,pre,blockquote,hr,dl,dt,dd,form,address,"
           L"header,footer,nav,section,article,aside,figure,figcaption,main{display:block}"
           L"figure{margin:1em 40px}"
           L"li{display:list-item}table{display:table}tr{display:table-row}"
           L"td,th{display:table-cell;padding:1px}"
           L"p{margin:1em 0}"
           L"h1{font-size:2em;margin:.67em 0}h2{font-size:1.5em;margin:.83em 0}"
           L"h3{font-size:1.17em;margin:1em 0}h4{margin:1.33em 0}"
           L"h5{font-size:.83em;margin:1.67em 0}h6{font-size:.67em;margin:2.33em 0}"
           L"h1,h2,h3,h4,h5,h6,b,strong,th{font-weight:bold}"
           L"i,em,cite,var,address{font-style:italic}u,ins{text-decoration:underline}"
           L"s,strike,del{text-decoration:line-through}"
           L"sub{vertical-align:sub;font-size:smaller}sup{vertical-align:super;font-size:smaller}"
           L"ul{list-style-type:disc}ol{list-style-type:decimal}"
           L"ul,ol{margin:1em 0;padding-left:40px}dd{margin-left:40px}blockquote{margin:1em 40px}"
           L"center,th{text-align:center}"
           L"pre{white-space:pre;font-family:monospace;margin:1em 0}tt,code,kbd,samp{font-family:monospace}"
           L"hr{margin:.5em 0}small{font-size:.83em}big{font-size:1.17em}caption{text-align:center}"
           L"details,summary{display:block}template{display:none}";
}

namespace {

// A shorthand names a few words at most: the words of a value past these
// are not read, so that a value of a million words costs what a short
// one does.
constexpr size_t kShorthandWords = 16;

std::vector<std::wstring> SplitWords(const std::wstring& text) {
    std::vector<std::wstring> words;
    size_t i = 0;
    while (i < text.size() && words.size() < kShorthandWords) {
        while (i < text.size() && iswspace(text[i])) ++i;
        size_t start = i;
        int depth = 0;  // keeps "rgb(1, 2, 3)" in one word
        while (i < text.size() && (depth > 0 || !iswspace(text[i]))) {
            if (text[i] == L'(') ++depth;
            if (text[i] == L')' && depth > 0) --depth;
            ++i;
        }
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// A colour as painted over under: a translucent one blended, a wholly
// transparent one none (kNoColor).
bool ParseColorOver(const std::wstring& raw, COLORREF under, COLORREF& color) {
    CssColor parsed;
    if (!ParseCssColor(raw, parsed)) return false;
    color = parsed.alpha == 0 ? kNoColor : Blend(parsed.rgb, parsed.alpha, under);
    return true;
}

// The text colour keeps its opacity: it is blended over whatever
// background each element that inherits it stands on.
void SetTextColor(ComputedStyle& style, const std::wstring& raw) {
    CssColor parsed;
    if (!ParseCssColor(raw, parsed)) return;
    style.color = parsed.rgb;
    style.colorAlpha = parsed.alpha;
}

// A CSS length; em and % are of emBase (font sizes) unless percentOfBox,
// when % stays a percentage of the box. Bare numbers are CSS pixels.
bool ParseLength(const std::wstring& raw, int dpi, int emBase, int remBase, bool percentOfBox, Length& length) {
    std::wstring text = LowerCss(raw);
    if (text == L"auto") {
        length = Length{};
        return true;
    }
    wchar_t* unit = nullptr;
    double v = wcstod(text.c_str(), &unit);
    if (unit == text.c_str()) return false;
    std::wstring u(unit);
    if (u == L"%") {
        length = percentOfBox ? Length{Length::Percent, v} : Length::Px(emBase * v / 100);
        return true;
    }
    double px;
    if (u.empty() || u == L"px") px = v * dpi / 96;
    else if (u == L"pt") px = v * dpi / 72;
    else if (u == L"pc") px = v * 12 * dpi / 72;
    else if (u == L"in") px = v * dpi;
    else if (u == L"cm") px = v * dpi / 2.54;
    else if (u == L"mm") px = v * dpi / 25.4;
    else if (u == L"em") px = v * emBase;
    else if (u == L"rem") px = v * remBase;
    else if (u == L"ex") px = v * emBase / 2;
    else return false;
    length = Length::Px(px);
    return true;
}

// Up to four lengths in CSS box order into sides (top, right, bottom, left).
void ParseSides(const std::wstring& value, int dpi, int emBase, int remBase, Length* sides) {
    std::vector<std::wstring> words = SplitWords(value);
    Length parsed[4];
    size_t n = 0;
    for (; n < words.size() && n < 4; ++n) {
        if (!ParseLength(words[n], dpi, emBase, remBase, true, parsed[n])) return;
    }
    if (n == 0) return;
    if (n == 1) parsed[1] = parsed[2] = parsed[3] = parsed[0];
    if (n == 2) parsed[2] = parsed[0], parsed[3] = parsed[1];
    if (n == 3) parsed[3] = parsed[1];
    for (int i = 0; i < 4; ++i) sides[i] = parsed[i];
}

// The url() of a declaration's value, found in its lower-case copy.
std::wstring UrlInside(const std::wstring& value, const std::wstring& lower) {
    size_t open = lower.find(L"url(");
    if (open == std::wstring::npos) return std::wstring();
    size_t close = value.find(L')', open + 4);
    if (close == std::wstring::npos) return std::wstring();
    return value.substr(open + 4, close - open - 4);
}

int FontSizeKeyword(const std::wstring& word) {
    static const wchar_t* kNames[] = {L"xx-small", L"x-small", L"small", L"medium", L"large", L"x-large", L"xx-large"};
    static const int kSizes[] = {9, 10, 13, 16, 18, 24, 32};
    for (int i = 0; i < 7; ++i) {
        if (word == kNames[i]) return kSizes[i];
    }
    return 0;
}

bool IsFixedPitchFamily(const std::wstring& lowerFamily) {
    static const wchar_t* kNames[] = {L"monospace", L"courier new", L"courier", L"consolas", L"lucida console",
                                      L"monaco", L"menlo", L"andale mono", L"dejavu sans mono", L"liberation mono"};
    for (const wchar_t* name : kNames) {
        if (lowerFamily == name) return true;
    }
    return false;
}

// A family list as CSS and <font face> write it: its first family names the
// face, and each one after it stands in for it in turn, as a browser moves on
// to the next family (a system-font stack names Arial sixth); when one of them
// is fixed-pitch (the generic "monospace" among them), a face that none
// stands in for falls back to a fixed-pitch one. A face name is cut where GDI
// stops reading it, and a list is read up to kFamiliesRead families, far more
// than any page writes: a style then holds a bounded list whatever the value.
void ApplyFontFamily(FontKey& font, const std::wstring& list) {
    constexpr size_t kFamiliesRead = 32;
    constexpr size_t kFaceLength = LF_FACESIZE - 1;
    const std::wstring_view text(list);
    bool first = true;
    bool monospace = false;
    std::wstring fallbacks;
    size_t start = 0;
    for (size_t read = 0; read < kFamiliesRead && start <= text.size(); ++read) {
        size_t comma = text.find(L',', start);
        if (comma == std::wstring_view::npos) comma = text.size();
        std::wstring_view family = text.substr(start, comma - start);
        start = comma + 1;
        size_t a = family.find_first_not_of(L" \t\"'"), b = family.find_last_not_of(L" \t\"'");
        if (a == std::wstring_view::npos) continue;
        family = family.substr(a, std::min(b - a + 1, kFaceLength));
        const std::wstring lower = LowerCss(std::wstring(family));
        monospace = monospace || IsFixedPitchFamily(lower);
        const std::wstring face = lower == L"monospace" ? std::wstring(L"Courier New") : std::wstring(family);
        if (first) {
            font.family = face;
        } else {
            if (!fallbacks.empty()) fallbacks += L',';
            fallbacks += face;
        }
        first = false;
    }
    if (!first) {
        font.monospace = monospace;
        font.fallbacks = std::move(fallbacks);
    }
}

bool ParseListStyle(const std::wstring& word, ListStyle& list) {
    static const struct { const wchar_t* name; ListStyle value; } kNames[] = {
        {L"none", ListStyle::None}, {L"disc", ListStyle::Bullet}, {L"circle", ListStyle::Bullet},
        {L"square", ListStyle::Bullet}, {L"decimal", ListStyle::Decimal}, {L"lower-alpha", ListStyle::LowerAlpha},
        {L"lower-latin", ListStyle::LowerAlpha}, {L"upper-alpha", ListStyle::UpperAlpha},
        {L"upper-latin", ListStyle::UpperAlpha}, {L"lower-roman", ListStyle::LowerRoman},
        {L"upper-roman", ListStyle::UpperRoman},
    };
    for (const auto& named : kNames) {
        if (word == named.name) {
            list = named.value;
            return true;
        }
    }
    return false;
}

// The border shorthand and its parts, the same on all four sides: a
// border shows only when a style other than none is named; its width is
// medium unless given, its colour the text's.
void ApplyBorder(ComputedStyle& style, const std::wstring& property, const std::wstring& value, int dpi, int em,
                 int rem, COLORREF under) {
    static const wchar_t* kShown[] = {L"solid", L"dotted", L"dashed", L"double", L"groove", L"ridge", L"inset", L"outset"};
    bool shown = false, hidden = false, widthGiven = false, colorGiven = false;
    int width = 3 * dpi / 96;
    COLORREF color = Blend(style.color, style.colorAlpha, under);
    for (const std::wstring& word : SplitWords(value)) {
        Length length;
        if (word == L"none" || word == L"hidden") hidden = true;
        else if (std::any_of(std::begin(kShown), std::end(kShown), [&](const wchar_t* name) { return word == name; })) shown = true;
        else if (word == L"thin") width = std::max(1, dpi / 96), widthGiven = true;
        else if (word == L"medium") width = 3 * dpi / 96, widthGiven = true;
        else if (word == L"thick") width = 5 * dpi / 96, widthGiven = true;
        else if (ParseColorOver(word, under, color)) colorGiven = true;
        else if (ParseLength(word, dpi, em, rem, false, length)) {
            width = std::min(std::max(length.Resolve(0), 0), 50 * dpi / 96);
            if (width == 0 && length.value > 0) width = 1;
            widthGiven = true;
        }
    }
    if (property == L"border") {
        style.border = shown && !hidden ? width : 0;
        style.borderColor = color;
    } else if (property == L"border-style") {
        style.border = hidden ? 0 : shown ? (style.border > 0 ? style.border : width) : style.border;
    } else if (property == L"border-width") {
        if (widthGiven && style.border > 0) style.border = width;
    } else if (colorGiven) {
        style.borderColor = color;
    }
}

// Whether a clip or clip-path leaves nothing of the box: a rect whose sides
// meet ("rect(0 0 0 0)", "rect(1px, 1px, 1px, 1px)") or an inset of half.
bool ClipsEverything(const std::wstring& value) {
    if (value.compare(0, 5, L"rect(") == 0) {
        double sides[4];
        const wchar_t* p = value.c_str() + 5;
        for (double& side : sides) {
            while (*p == L',' || iswspace(*p)) ++p;
            wchar_t* next = nullptr;
            side = wcstod(p, &next);
            if (next == p) return false;
            p = next;
            while (iswalpha(*p)) ++p;
        }
        return sides[2] <= sides[0] || sides[1] <= sides[3];  // bottom over top, right over left
    }
    return value == L"inset(50%)" || value == L"inset(100%)";
}

// A box a pixel or less high or wide, padding included, whose overflow is
// clipped: what it holds shows nowhere (a screen reader's text, a folded
// section). A percentage of padding may still open it; a box with a
// background or frame of its own is a line to see (its text still shows).
bool HoldsNothingVisible(const ComputedStyle& style, int dpi) {
    if (style.background != kNoColor || !style.backgroundImage.empty() || style.border > 0) return false;
    auto tiny = [&](const Length& size, const Length& before, const Length& after) {
        auto pixels = [](const Length& length) { return length.unit == Length::Percent ? 1e9 : length.value; };
        return size.unit == Length::Pixels && pixels(size) + pixels(before) + pixels(after) <= dpi / 96.0;
    };
    return style.clipsOverflow && (tiny(style.height, style.padding[0], style.padding[2]) ||
                                   tiny(style.width, style.padding[3], style.padding[1]));
}

void ApplyDeclaration(ComputedStyle& style, const ComputedStyle& parent, const CssDeclaration& d, int dpi);

// The font shorthand: [style] [variant] [weight] size[/line-height] family,
// each part it leaves out reset. A system font's name or a value without
// size and family is ignored, as browsers do.
void ApplyFont(ComputedStyle& style, const ComputedStyle& parent, const std::wstring& value, int dpi) {
    const std::wstring lower = LowerCss(value);
    bool italic = false;
    int weight = FW_NORMAL;
    size_t pos = 0;
    std::wstring word;
    auto next = [&] {
        const size_t start = lower.find_first_not_of(L" \t\r\n", pos);
        if (start == std::wstring::npos) return false;
        pos = std::min(lower.find_first_of(L" \t\r\n", start), lower.size());
        word = lower.substr(start, pos - start);
        return true;
    };
    for (;;) {
        if (!next()) return;
        if (word == L"italic" || word == L"oblique") italic = true;
        else if (word == L"bold" || word == L"bolder") weight = FW_BOLD;
        else if (word == L"lighter") weight = FW_NORMAL;
        else if (word.size() == 3 && word[1] == L'0' && word[2] == L'0' && word[0] >= L'1' && word[0] <= L'9') weight = _wtoi(word.c_str());
        else if (word != L"normal" && word != L"small-caps") break;
    }
    // The size, and the line height after a "/" that may stand apart.
    std::wstring size = word, lineHeight;
    if (size.find(L'/') != std::wstring::npos) {
        lineHeight = size.substr(size.find(L'/') + 1);
        size.resize(size.find(L'/'));
    }
    const size_t afterSize = pos;
    if (lineHeight.empty() && next() && word[0] == L'/') {
        lineHeight = word.size() > 1 ? word.substr(1) : (next() ? word : std::wstring());
    } else {
        pos = afterSize;
    }
    Length length;
    if (!FontSizeKeyword(size) && size != L"smaller" && size != L"larger" &&
        !ParseLength(size, dpi, parent.font.size, parent.remBase, false, length)) {
        return;
    }
    const std::wstring family = TrimCss(value.substr(std::min(pos, value.size())));
    if (family.empty()) return;
    style.font.italic = italic;
    style.font.weight = weight;
    auto apply = [&](const wchar_t* property, const std::wstring& text) {
        ApplyDeclaration(style, parent, CssDeclaration{property, text, LowerCss(text)}, dpi);
    };
    apply(L"font-size", size);
    apply(L"line-height", lineHeight.empty() ? std::wstring(L"normal") : lineHeight);
    apply(L"font-family", family);
}

void ApplyGradient(ComputedStyle& style, const ComputedStyle& parent, const std::wstring& value) {
    CssColor first;
    if (ParseGradientColor(value, first)) {
        style.background = first.alpha == 0 ? kNoColor : Blend(first.rgb, first.alpha, parent.backdrop);
    }
}

void ApplyDeclaration(ComputedStyle& style, const ComputedStyle& parent, const CssDeclaration& d, int dpi) {
    const std::wstring& p = d.property;
    const std::wstring& v = d.lower;
    int em = style.font.size;
    const int rem = parent.remBase;
    Length length;
    if (p == L"font") {
        ApplyFont(style, parent, d.value, dpi);
    } else if (p == L"font-family") {
        ApplyFontFamily(style.font, d.value);
    } else if (p == L"font-size") {
        if (int keyword = FontSizeKeyword(v)) style.font.size = keyword * dpi / 96;
        else if (v == L"smaller") style.font.size = parent.font.size * 5 / 6;
        else if (v == L"larger") style.font.size = parent.font.size * 6 / 5;
        else if (ParseLength(v, dpi, parent.font.size, rem, false, length)) style.font.size = length.Resolve(0);
        if (style.font.size < 1) style.font.size = 1;
        if (style.font.size > 50 * dpi) style.font.size = 50 * dpi;
    } else if (p == L"font-weight") {
        if (v == L"bold" || v == L"bolder") style.font.weight = FW_BOLD;
        else if (v == L"normal" || v == L"lighter") style.font.weight = FW_NORMAL;
        else if (int w = _wtoi(v.c_str())) style.font.weight = w < 100 ? 100 : w > 900 ? 900 : w;
    } else if (p == L"font-style") {
        style.font.italic = v == L"italic" || v == L"oblique";
    } else if (p == L"text-decoration" || p == L"text-decoration-line") {
        // Decorations reach the text of every descendant: an element adds
        // its own but cannot take away those of its parent.
        style.font.underline = parent.font.underline || v.find(L"underline") != std::wstring::npos;
        style.font.strikeout = parent.font.strikeout || v.find(L"line-through") != std::wstring::npos;
    } else if (p == L"color") {
        SetTextColor(style, v);
    } else if (p == L"background-color") {
        ParseColorOver(v, parent.backdrop, style.background);
    } else if (p == L"background-image") {
        style.backgroundImage = UrlInside(d.value, v);
        ApplyGradient(style, parent, v);
    } else if (p == L"background") {
        // A gradient paints over the colour: its first colour stands for it.
        for (const auto& word : SplitWords(v)) ParseColorOver(word, parent.backdrop, style.background);
        for (const auto& word : SplitWords(v)) ApplyGradient(style, parent, word);
        std::wstring url = UrlInside(d.value, v);
        if (!url.empty()) style.backgroundImage = url;
    } else if (p == L"border" || p == L"border-width" || p == L"border-style" || p == L"border-color") {
        ApplyBorder(style, p, v, dpi, em, rem, parent.backdrop);
    } else if (p == L"text-align") {
        style.textAlign = v == L"center" ? TextAlign::Center : v == L"right" ? TextAlign::Right : TextAlign::Left;
    } else if (p == L"vertical-align") {
        if (v == L"top") style.verticalAlign = VerticalAlign::Top;
        if (v == L"middle") style.verticalAlign = VerticalAlign::Middle;
        if (v == L"bottom") style.verticalAlign = VerticalAlign::Bottom;
        // As browsers place them: a third of the parent's size up, a fifth down.
        if (v == L"super") style.baselineShift = parent.font.size / 3 + 1;
        if (v == L"sub") style.baselineShift = -(parent.font.size / 5 + 1);
        if (v == L"baseline") {
            style.baselineShift = 0;
            style.verticalAlign = VerticalAlign::Baseline;
        }
    } else if (p == L"list-style-type") {
        ParseListStyle(v, style.listStyle);
    } else if (p == L"list-style") {
        for (const auto& word : SplitWords(v)) ParseListStyle(word, style.listStyle);
    } else if (p == L"margin" || p == L"padding") {
        ParseSides(v, dpi, em, rem, p == L"margin" ? style.margin : style.padding);
    } else if (p.compare(0, 7, L"margin-") == 0 || p.compare(0, 8, L"padding-") == 0) {
        Length* sides = p[0] == L'm' ? style.margin : style.padding;
        std::wstring side = p.substr(p.find(L'-') + 1);
        int index = side == L"top" ? 0 : side == L"right" ? 1 : side == L"bottom" ? 2 : side == L"left" ? 3 : -1;
        if (index >= 0 && ParseLength(v, dpi, em, rem, true, length)) sides[index] = length;
    } else if (p == L"width" || p == L"height") {
        if (ParseLength(v, dpi, em, rem, true, length)) (p == L"width" ? style.width : style.height) = length;
    } else if (p == L"max-width") {
        if (v == L"none") style.maxWidth = Length{};
        else if (ParseLength(v, dpi, em, rem, true, length)) style.maxWidth = length;
    } else if (p == L"line-height") {
        wchar_t* end = nullptr;
        double factor = wcstod(v.c_str(), &end);
        // A bare number is a factor of each element's own font size, as
        // its descendants inherit it; a length is inherited as it is.
        style.lineHeightFactor = 0;
        if (v == L"normal") style.lineHeight = 0;
        else if (end != v.c_str() && *end == 0) style.lineHeightFactor = factor > 0 && factor <= 50 ? factor : 0;
        else if (ParseLength(v, dpi, em, rem, false, length)) style.lineHeight = length.Resolve(0);
        if (style.lineHeight < 0 || style.lineHeight > 50 * dpi) style.lineHeight = 0;
    } else if (p == L"display") {
        style.contextRoot = v == L"flow-root" || v == L"inline-block";
        if (v == L"none") style.display = Display::None;
        else if (v == L"block" || v == L"flow-root") style.display = Display::Block;
        else if (v == L"inline" || v == L"inline-block") style.display = Display::Inline;
        else if (v == L"list-item") style.display = Display::ListItem;
        else if (v == L"table") style.display = Display::Table;
        else if (v == L"table-row") style.display = Display::TableRow;
        else if (v == L"table-cell") style.display = Display::TableCell;
    } else if (p == L"border-collapse") {
        style.collapseBorders = v == L"collapse";
    } else if (p == L"float") {
        style.floating = v == L"left" ? Float::Left : v == L"right" ? Float::Right : Float::None;
    } else if (p == L"clear") {
        style.clear = v == L"left" ? Clear::Left : v == L"right" ? Clear::Right : v == L"both" ? Clear::Both : Clear::None;
    } else if (p == L"overflow" || p == L"overflow-x" || p == L"overflow-y") {
        style.clipsOverflow = v != L"visible";
    } else if (p == L"position") {
        style.positioned = v == L"absolute" || v == L"fixed";
    } else if (p == L"clip" || p == L"clip-path") {
        style.clippedAway = ClipsEverything(v);
    } else if (p == L"text-transform") {
        style.textTransform = v == L"uppercase"    ? TextTransform::Uppercase
                            : v == L"lowercase"    ? TextTransform::Lowercase
                            : v == L"capitalize"   ? TextTransform::Capitalize
                                                   : TextTransform::None;
    } else if (p == L"letter-spacing") {
        // Within what keeps a run's widths growing, and no wider than the font.
        int spacing = 0;
        if (v != L"normal" && ParseLength(v, dpi, em, rem, false, length)) spacing = length.Resolve(0);
        style.font.letterSpacing = std::min(std::max(spacing, -style.font.size / 4), style.font.size);
    } else if (p == L"white-space") {
        style.whiteSpace = v == L"pre"                             ? WhiteSpace::Pre
                         : v == L"pre-wrap" || v == L"break-spaces" ? WhiteSpace::PreWrap
                         : v == L"pre-line"                         ? WhiteSpace::PreLine
                                                                    : WhiteSpace::Normal;
    }
}

// A presentational attribute's width or height: pixels or a percentage.
bool AttributeLength(const std::wstring* value, int dpi, Length& length) {
    if (!value || value->empty()) return false;
    wchar_t* end = nullptr;
    double v = wcstod(value->c_str(), &end);
    if (end == value->c_str() || v < 0) return false;
    length = *end == L'%' ? Length{Length::Percent, v} : Length::Px(v * dpi / 96);
    return true;
}

// The type attribute of a list or item: "1", "a", "A", "i", "I" (letter case
// counts) or a bullet's name.
void ApplyListType(const std::wstring& type, ListStyle& list) {
    if (type == L"1") list = ListStyle::Decimal;
    else if (type == L"a") list = ListStyle::LowerAlpha;
    else if (type == L"A") list = ListStyle::UpperAlpha;
    else if (type == L"i") list = ListStyle::LowerRoman;
    else if (type == L"I") list = ListStyle::UpperRoman;
    else ParseListStyle(LowerCss(type), list);
}

void ApplyAttributes(const HtmlNode& element, ComputedStyle& style, int dpi) {
    // As a browser's own sheet says it: an author's display still wins.
    if (element.Attribute(L"hidden")) style.display = Display::None;
    // A table's align places the table itself (its layout reads it); its
    // cells keep their own alignment. A picture aligned left or right floats.
    const std::wstring* align = element.tag == L"table" ? nullptr : element.Attribute(L"align");
    if (align && element.tag == L"img") {
        std::wstring a = LowerCss(*align);
        if (a == L"left") style.floating = Float::Left;
        if (a == L"right") style.floating = Float::Right;
    } else if (align) {
        std::wstring a = LowerCss(*align);
        if (a == L"center" || a == L"middle") style.textAlign = TextAlign::Center;
        if (a == L"right") style.textAlign = TextAlign::Right;
        if (a == L"left") style.textAlign = TextAlign::Left;
    }
    if (const std::wstring* valign = element.Attribute(L"valign")) {
        std::wstring a = LowerCss(*valign);
        if (a == L"top") style.verticalAlign = VerticalAlign::Top;
        if (a == L"middle" || a == L"center") style.verticalAlign = VerticalAlign::Middle;
        if (a == L"bottom") style.verticalAlign = VerticalAlign::Bottom;
        if (a == L"baseline") style.verticalAlign = VerticalAlign::Baseline;
    }
    AttributeLength(element.Attribute(L"width"), dpi, style.width);
    AttributeLength(element.Attribute(L"height"), dpi, style.height);
    if (const std::wstring* color = element.Attribute(L"bgcolor")) ParseColorOver(*color, style.backdrop, style.background);
    // Only an anchor that leads somewhere looks like a link; <a name> marks a place.
    if (element.tag == L"a" && element.Attribute(L"href")) {
        style.color = RGB(0, 0, 0xEE);
        style.colorAlpha = 255;
        style.font.underline = true;
    }
    if (element.tag == L"ol" || element.tag == L"ul" || element.tag == L"li") {
        if (const std::wstring* type = element.Attribute(L"type")) ApplyListType(*type, style.listStyle);
    }
    if (element.tag == L"font") {
        if (const std::wstring* color = element.Attribute(L"color")) SetTextColor(style, *color);
        if (const std::wstring* face = element.Attribute(L"face")) ApplyFontFamily(style.font, *face);
        if (const std::wstring* size = element.Attribute(L"size")) {
            static const int kSizes[] = {10, 13, 16, 18, 24, 32, 48};
            int n = _wtoi(size->c_str());
            if (!size->empty() && ((*size)[0] == L'+' || (*size)[0] == L'-')) n += 3;
            n = n < 1 ? 1 : n > 7 ? 7 : n;
            style.font.size = kSizes[n - 1] * dpi / 96;
        }
    }
    if (element.tag == L"br") {
        if (const std::wstring* clear = element.Attribute(L"clear")) {
            std::wstring c = LowerCss(*clear);
            style.clear = c == L"left" ? Clear::Left : c == L"right" ? Clear::Right
                        : c == L"all" || c == L"both" ? Clear::Both : Clear::None;
        }
    }
    if (element.tag == L"body") {
        if (const std::wstring* color = element.Attribute(L"text")) SetTextColor(style, *color);
    }
    if (element.tag == L"table") {
        if (const std::wstring* border = element.Attribute(L"border")) {
            int b = border->empty() ? 1 : _wtoi(border->c_str());
            style.border = (b < 0 ? 0 : b > 20 ? 20 : b) * dpi / 96;
            if (b > 0 && style.border == 0) style.border = 1;
        }
        style.framesCells = style.border > 0;
    }
    if (element.tag == L"td" || element.tag == L"th") {
        if (const std::wstring* span = element.Attribute(L"colspan")) {
            int n = _wtoi(span->c_str());
            style.colspan = n < 1 ? 1 : n > 100 ? 100 : n;
        }
        if (const std::wstring* span = element.Attribute(L"rowspan")) {
            int n = _wtoi(span->c_str());
            style.rowspan = n < 1 ? 1 : n > 1000 ? 1000 : n;
        }
    }
}

// The selectors of a group share one block: applied once, where the
// strongest of them stands, it gives the style that applying it for each
// would. The rules, weakest first, without those whose block a stronger
// one has.
std::vector<const CssRule*> OncePerBlock(const std::vector<const CssRule*>& matched) {
    std::vector<const CssRule*> once;
    constexpr size_t kFewRules = 16;  // fewer are compared with each other
    if (matched.size() <= kFewRules) {
        for (size_t i = 0; i < matched.size(); ++i) {
            const auto shared = [&](const CssRule* later) { return later->declarations == matched[i]->declarations; };
            if (std::none_of(matched.begin() + i + 1, matched.end(), shared)) once.push_back(matched[i]);
        }
        return once;
    }
    std::unordered_set<const CssDeclarations*> later;
    for (size_t i = matched.size(); i-- > 0;) {
        if (later.insert(matched[i]->declarations.get()).second) once.push_back(matched[i]);
    }
    std::reverse(once.begin(), once.end());
    return once;
}

// What the box generated after an element's content does to the layout: an
// empty block (content "", as the clearfix has it) that clears the floats.
// A box without content is none, and an inline one clears nothing.
Clear ClearAfter(const ComputedStyle& element, const std::vector<const CssRule*>& rules, const StyleContext& context) {
    ComputedStyle generated;
    bool content = false;
    for (const CssRule* rule : rules) {
        if (context.budget) context.budget->Charge(Work::Declaration, rule->declarations->size());
        for (const CssDeclaration& d : *rule->declarations) {
            if (d.property == L"content") content = d.lower != L"none" && d.lower != L"normal";
            else if (d.property == L"display" || d.property == L"clear") ApplyDeclaration(generated, element, d, context.dpi);
        }
    }
    const bool block = generated.display == Display::Block || generated.display == Display::Table ||
                       generated.display == Display::ListItem;
    return content && block ? generated.clear : Clear::None;
}

}  // namespace

MatchedRules MatchRules(const HtmlNode& element, const StyleContext& context) {
    MatchedRules rules;
    context.defaults->Match(element, context.ancestors, context.budget, rules.defaults);
    if (context.author) context.author->Match(element, context.ancestors, context.budget, rules.author);
    return rules;
}

ComputedStyle ComputeStyle(const HtmlNode& element, const ComputedStyle* parent, const StyleContext& context,
                           const MatchedRules& rules) {
    ComputedStyle root;
    root.font.family = L"Tahoma";
    root.font.size = 13 * context.dpi / 96;  // 10 points at 96 dpi
    root.remBase = root.font.size;
    const ComputedStyle& base = parent ? *parent : root;
    ComputedStyle style;
    style.font = base.font;
    style.color = base.color;
    style.colorAlpha = base.colorAlpha;
    style.backdrop = base.backdrop;  // until a background of its own covers it
    style.textAlign = base.textAlign;
    style.lineHeight = base.lineHeight;
    style.lineHeightFactor = base.lineHeightFactor;
    style.whiteSpace = base.whiteSpace;
    style.textTransform = base.textTransform;
    style.remBase = base.remBase;
    style.listStyle = base.listStyle;
    if (base.display == Display::TableRow) style.verticalAlign = base.verticalAlign;
    style.framesCells = base.framesCells;
    if (base.framesCells && (element.tag == L"td" || element.tag == L"th")) style.border = (context.dpi + 48) / 96;

    // Custom properties first: any declaration of the element may read them.
    std::shared_ptr<const CssDeclarations> inlineStyle;
    if (const std::wstring* text = element.Attribute(L"style")) {
        // Read as a style sheet's block is, and charged as one.
        if (context.budget) {
            context.budget->ChargeText(text->size());
            context.budget->Charge(Work::Sheet, 3);
        }
        inlineStyle = std::make_shared<const CssDeclarations>(ParseDeclarations(*text));
    }
    const std::vector<const CssRule*> defaultRules = OncePerBlock(rules.defaults);
    std::vector<const CssRule*> elementRules, afterRules;
    for (const CssRule* rule : rules.author) (rule->after ? afterRules : elementRules).push_back(rule);
    const std::vector<const CssRule*> authorRules = OncePerBlock(elementRules);
    style.custom = CustomProperties::Declare(base.custom, authorRules, inlineStyle);
    std::wstring substituted;
    auto apply = [&](const CssDeclaration& d) {
        if (d.property.compare(0, 2, L"--") == 0) return;
        if (d.lower.find(L"var(") == std::wstring::npos) return ApplyDeclaration(style, base, d, context.dpi);
        // A reference that cannot be resolved leaves the property as it was.
        const bool resolved = CustomProperties::Substitute(style.custom.get(), d.value, substituted);
        if (context.budget) context.budget->ChargeText(substituted.size());
        if (!resolved) return;
        CssDeclaration value{d.property, TrimCss(substituted), {}};
        value.lower = LowerCss(value.value);
        ApplyDeclaration(style, base, value, context.dpi);
    };
    // Each declaration applied is charged, by its length too: a long value
    // is looked through for references. Once the budget is spent the rest are left out
    // and the styling stops at this element.
    auto applyBlock = [&](const CssDeclarations& declarations) {
        if (context.budget) {
            if (context.budget->Spent()) return;
            context.budget->Charge(Work::Declaration, declarations.size());
        }
        for (const auto& d : declarations) {
            if (context.budget) context.budget->ChargeScan(d.value.size());
            apply(d);
        }
    };
    for (const CssRule* rule : defaultRules) applyBlock(*rule->declarations);
    ApplyAttributes(element, style, context.dpi);
    for (const CssRule* rule : authorRules) applyBlock(*rule->declarations);
    if (inlineStyle) applyBlock(*inlineStyle);
    if (!afterRules.empty()) style.clearsAfter = ClearAfter(style, OncePerBlock(afterRules), context);
    if (style.background != kNoColor) style.backdrop = style.background;
    // The root's font is what rem lengths below it are of.
    if (!parent) style.remBase = style.font.size;
    if (style.lineHeightFactor > 0) style.lineHeight = static_cast<int>(style.lineHeightFactor * style.font.size);
    if (style.positioned && style.clippedAway) style.display = Display::None;
    if (HoldsNothingVisible(style, context.dpi)) {
        if (style.display == Display::Block || style.display == Display::ListItem) style.showsNothing = true;
        else style.display = Display::None;
    }
    return style;
}

}  // namespace html
