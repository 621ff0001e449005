// Colours as CSS writes them: hex of 3, 4, 6 or 8 digits, rgb(), rgba(),
// hsl(), hsla(), the named colours and transparent; and the first colour of
// a gradient, which stands in for the whole gradient. Opacity is kept apart
// from the colour, so that it can be blended over what lies behind.
#pragma once

#include <windows.h>

#include <string>

namespace html {

struct CssColor {
    COLORREF rgb = 0;
    int alpha = 255;  // 0 transparent, 255 opaque
};

// A colour of any of those forms (letter case aside); false when the text
// is none. Six hex digits without "#" are read too, as old markup writes them.
bool ParseCssColor(const std::wstring& text, CssColor& color);

// The first colour of a linear or radial gradient, repeating or not.
bool ParseGradientColor(const std::wstring& text, CssColor& color);

// The colour painted over another: opaque colours are themselves.
inline COLORREF Blend(COLORREF color, int alpha, COLORREF under) {
    if (alpha >= 255) return color;
    auto mix = [&](int shift) {
        const int over = (color >> shift) & 255, back = (under >> shift) & 255;
        return static_cast<BYTE>((over * alpha + back * (255 - alpha) + 127) / 255);
    };
    return RGB(mix(0), mix(8), mix(16));
}

}  // namespace html
