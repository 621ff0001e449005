// Computed styles: the cascade of the engine's default sheet, the markup's
// presentational attributes, the document's sheets and style attributes,
// with inheritance. Lengths come out in device pixels: CSS pixels are 96-dpi
// units scaled by the dpi given, points are 1/72 inch.
#pragma once

#include "platform/html/CssColor.h"
#include "platform/html/CssCustomProperties.h"
#include "platform/html/CssStyleSheet.h"
#include "platform/html/HtmlNode.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace html {

enum class Display { Inline, Block, ListItem, Table, TableRow, TableCell, None };
// Which of spaces and line breaks a text keeps, and whether its lines wrap:
// pre keeps both and never wraps, pre-wrap keeps both, pre-line the breaks.
enum class WhiteSpace { Normal, Pre, PreWrap, PreLine };
enum class TextTransform { None, Uppercase, Lowercase, Capitalize };
enum class TextAlign { Left, Center, Right };
enum class Float { None, Left, Right };
enum class Clear { None, Left, Right, Both };
enum class VerticalAlign { Top, Middle, Bottom, Baseline };
// List markers: every bullet style is drawn as the one bullet.
enum class ListStyle { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

// The longest length in device pixels: larger ones are clamped to it, so
// that sums of many still fit the layout's coordinates.
constexpr int kMaxLength = 1 << 22;

// A length that may still depend on the box it sits in.
struct Length {
    enum Unit { Auto, Pixels, Percent } unit = Auto;
    double value = 0;

    static Length Px(double v) { return {Pixels, v}; }
    bool IsAuto() const { return unit == Auto; }
    // Auto gives the fallback; percentages are of base. The result lies
    // within kMaxLength either way.
    int Resolve(int base, int fallback = 0) const;
};

constexpr COLORREF kNoColor = CLR_INVALID;

struct FontKey {
    std::wstring family;
    // The families the list names after the first, comma-separated: the
    // first of them that is installed stands in for a missing family.
    std::wstring fallbacks;
    int size = 0;  // device pixels, the em height
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool monospace = false;  // a fixed-pitch face stands in when the family is missing
    int letterSpacing = 0;   // device pixels added after each character
    bool operator==(const FontKey& o) const {
        return size == o.size && weight == o.weight && italic == o.italic && underline == o.underline &&
               strikeout == o.strikeout && monospace == o.monospace && letterSpacing == o.letterSpacing &&
               family == o.family && fallbacks == o.fallbacks;
    }
};

struct ComputedStyle {
    Display display = Display::Inline;
    FontKey font;
    COLORREF color = RGB(0, 0, 0);
    int colorAlpha = 255;  // the text colour's opacity, blended over the backdrop
    COLORREF background = kNoColor;  // opaque: a translucent one is blended over the parent's backdrop
    COLORREF backdrop = RGB(255, 255, 255);  // what lies behind the content: the nearest background
    std::shared_ptr<const CustomProperties> custom;  // inherited; null when none was declared
    std::wstring backgroundImage;  // as written between the parentheses of url()
    int backgroundPicture = -1;    // the document's picture index of that url()
    TextAlign textAlign = TextAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    int baselineShift = 0;  // device pixels an inline box is raised above its parent's baseline (sup, sub)
    ListStyle listStyle = ListStyle::Bullet;
    Length margin[4];   // top, right, bottom, left
    Length padding[4];
    Length width, height;
    Length maxWidth;  // auto: none
    Float floating = Float::None;
    Clear clear = Clear::None;
    int lineHeight = 0;  // device pixels; 0: the font's own
    double lineHeightFactor = 0;  // of the font size, when line-height was a bare number (0: it was not)
    WhiteSpace whiteSpace = WhiteSpace::Normal;
    TextTransform textTransform = TextTransform::None;
    int remBase = 0;  // device pixels of the root's font: what 1rem is
    int border = 0;       // device pixels of the box's frame
    COLORREF borderColor = RGB(128, 128, 128);
    bool framesCells = false;  // within a <table border>: its cells get a frame of their own
    int colspan = 1;
    int rowspan = 1;
    bool collapseBorders = false;  // a table's border-collapse: collapse
    // What hides a box from view without display:none: overflow other than
    // visible, absolute or fixed position, a clip that leaves nothing.
    bool clipsOverflow = false;
    bool positioned = false;
    bool clippedAway = false;
    bool contextRoot = false;  // display:flow-root or inline-block
    // A block that holds nothing visible (see clipsOverflow): it keeps its
    // place in the flow, and its clearance, but lays out and paints nothing.
    bool showsNothing = false;
    // How the block generated after the content (::after with content, as
    // the clearfix writes it) clears the floats before it; None: no such block.
    Clear clearsAfter = Clear::None;

    // Whether the box starts a formatting context of its own, which holds
    // the floats inside it and keeps out of those around it.
    bool OwnsFloats() const { return clipsOverflow || contextRoot; }

    // The colour text is drawn in.
    COLORREF TextColor() const { return Blend(color, colorAlpha, backdrop); }
};

// Everything a style is computed from besides the element.
struct StyleContext {
    const CssStyleSheet* defaults;
    const CssStyleSheet* author;
    int dpi;
    const AncestorKeys* ancestors = nullptr;  // of the element styled; null: read from the tree
    WorkBudget* budget = nullptr;             // charged for matching and applying, when given
};

// The rules of both sheets that match an element, weakest first. With its
// tag, its attributes and its parent's style they make its whole style.
struct MatchedRules {
    std::vector<const CssRule*> defaults;
    std::vector<const CssRule*> author;
};

MatchedRules MatchRules(const HtmlNode& element, const StyleContext& context);

// The element's style given its parent's (null for the root).
ComputedStyle ComputeStyle(const HtmlNode& element, const ComputedStyle* parent, const StyleContext& context,
                           const MatchedRules& rules);

// The default sheet every document starts from.
const wchar_t* DefaultStyleSheetText();

}  // namespace html
