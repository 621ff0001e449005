// @media conditions as the viewer answers them: it is a screen of a given
// width and height in CSS pixels. A query it does not understand never
// applies, so a rule meant for some other device cannot spoil the page.
#pragma once

#include <string>
#include <vector>

namespace html {

// The view that media queries are asked about, in CSS pixels. While the
// view is not known, no query about its size or orientation holds.
struct CssViewport {
    double width = 0;
    double height = 0;
    bool known = true;
    static CssViewport Unknown() { return {0, 0, false}; }
    bool operator==(const CssViewport& o) const { return width == o.width && height == o.height && known == o.known; }
};

// The text without white space at either end.
std::wstring TrimCss(const std::wstring& text);
// The text in lower case (CSS names and keywords ignore case).
std::wstring LowerCss(std::wstring text);
// The pieces between commas, as written (a text without commas is one piece).
std::vector<std::wstring> SplitCssList(const std::wstring& text);

class CssMediaQueryList {
public:
    // The text between "@media" and its block.
    explicit CssMediaQueryList(const std::wstring& text);
    bool Matches(const CssViewport& viewport) const;

private:
    struct Feature {
        enum Kind { MinWidth, MaxWidth, Width, MinHeight, MaxHeight, Height, Portrait, Landscape } kind;
        double value;
    };
    struct Query {
        bool understood = true;
        bool negated = false;
        bool forScreen = true;  // the media type is screen or all (or left out)
        std::vector<Feature> features;
    };
    static Query ParseQuery(const std::wstring& text);
    static bool ParseFeature(const std::wstring& text, Feature& feature);

    std::vector<Query> queries_;  // none: every medium
};

}  // namespace html
