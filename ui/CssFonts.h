// Fonts made from the user's style sheet ("\user\styles.css"): a rule for a
// selector with font-family, font-size and font-weight declarations, and
// the three fonts that every item list shares.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

// The font of the selector's rule (defaults where the sheet says nothing),
// owned by the caller. Only the first occurrence of the selector counts, as
// a plain substring; sizes are points, scaled with the screen's LOGPIXELSY;
// "bold" is the only weight that changes anything.
HFONT CreateFontFromCss(const std::wstring& selector, const std::wstring& stylesheet,
                        const wchar_t* defaultFace, int32_t defaultPointSize, bool defaultBold);

struct ListFont {
    HFONT font = nullptr;     // owned
    int32_t lineHeight = 0;   // pixels, of the text "M"
};

// 0 the title font (".lsttitle"), 1 the date font (".lstdateout"), 2 the
// subtitle font (".lstsubtitle"). Empty until InitListFonts.
constexpr int32_t LIST_FONT_TITLE = 0;
constexpr int32_t LIST_FONT_DATE = 1;
constexpr int32_t LIST_FONT_SUBTITLE = 2;
extern std::array<ListFont, 3> g_ListFonts;

// Makes the three list fonts from the style sheet and measures their line
// heights on the screen (UI thread, when the main page is made).
void InitListFonts(const std::wstring& stylesheet);
// Deletes the list fonts and zeroes their entries.
void FreeListFonts();
