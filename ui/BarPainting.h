// What the tab bar and the command bar draw alike: their dpi cache and
// scaling, the bar background, the plate behind a selected tab, and their
// fonts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The screen's LOGPIXELSX and LOGPIXELSY as the bars saw them first.
int32_t TabBarDpiX();
int32_t TabBarDpiY();
// Replaces the cached values (tests lay the bars out for other screens);
// 0, 0 makes the next use read the screen again.
void SetTabBarDpi(int32_t dpiX, int32_t dpiY);

// A 96-dpi design width or height at the bars' dpi: (n * dpi + 48) / 96.
int32_t BarPxX(int32_t n);
int32_t BarPxY(int32_t n);

// The background over the whole bar: the bitmap stretched when there is
// one; else the fill colour in the lower half and a grey gradient from 0x72
// at the top to 0x3F at the middle in the upper half.
void DrawBarBackground(HDC dc, int32_t width, int32_t height, HBITMAP background, COLORREF fill);

// A plate of the colour at (x, y) whose listed pixels (plate coordinates;
// those outside are ignored) stay transparent.
void DrawPlate(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, COLORREF colour,
               const std::vector<POINT>& transparent);

// The bars' bold Cyrillic ClearType font of the face and point size, at the
// given LOGPIXELSY (0: the tab bar's).
HFONT CreateBarFont(const wchar_t* face, int32_t pointSize, int32_t dpiY = 0);

// A bar's two fonts (0 normal, 1 selected), owned, and its text colours.
class CBarFonts {
public:
    CBarFonts() = default;
    ~CBarFonts();
    CBarFonts(const CBarFonts&) = delete;
    CBarFonts& operator=(const CBarFonts&) = delete;

    // Replaces the font of index 0 or 1 (others change nothing); both text
    // colours are taken at every call.
    void Set(int32_t index, const wchar_t* face, int32_t pointSize, COLORREF textColour,
             COLORREF selectedTextColour);
    HFONT Get(int32_t index) const { return fonts_[index]; }
    COLORREF TextColour(bool selected) const { return selected ? selectedTextColour_ : textColour_; }

private:
    HFONT fonts_[2] = {nullptr, nullptr};
    COLORREF textColour_ = 0xFFFFFF;
    COLORREF selectedTextColour_ = 0xFFFFFF;
};

// One line of text centred in the rectangle (format adds to DT_SINGLELINE).
void DrawBarText(HDC dc, const std::wstring& text, RECT rect, UINT format);
// The width of one line of text in the context's font.
int32_t BarTextWidth(HDC dc, const std::wstring& text);
