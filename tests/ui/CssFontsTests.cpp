/*
 * Checks how CreateFontFromCss turns a style-sheet rule into a font, and that the bar and list
 * fonts realise with Cyrillic glyphs. A table of cases feeds one test that builds each font, reads
 * its LOGFONTW back through Describe, and compares face, height, weight and character set. Height
 * turns an expected size into the same negative height at the screen's dpi. HasGlyphs and
 * RealisedFace select a font into the screen DC only briefly and put the old one back.
 * InitListFonts fills g_ListFonts before it is read, and FreeListFonts leaves every entry null
 * with a zero line height.
 */
#include "ui/CssFonts.h"

#include "core/ReplyReading.h"
#include "core/TextUtils.h"
#include "sample/SampleService.h"
#include "service/TextModeFile.h"
#include "ui/BarPainting.h"
#include "ui/ScreenMetrics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads the font's logical description back; a zero return from GetObjectW fails the test but
// still hands back the zeroed struct.
LOGFONTW Describe(HFONT font) {
    LOGFONTW description{};
    EXPECT_NE(GetObjectW(font, sizeof(description), &description), 0);
    return description;
}

// A negative LOGFONT height asks for the character height; scaling by the screen's vertical dpi
// over 96 means a size of 11 gives -11 at 96 dpi and -22 at 192 dpi.
int32_t Height(int32_t points) { return -MulDivRound(points, ScreenDpiY(), 96); }

struct CssCase {
    const char* what;
    const wchar_t* selector;
    const wchar_t* sheet;
    const wchar_t* face;
    int32_t points;
    LONG weight;
};

// The sizes 11 and 10 and the bold weight on .lsttitle come from the defaults the test passes, not
// from the sheet: a rule that is absent, unbraced, unclosed, zero or not numeric leaves them, and
// font-weight:normal does not clear a bold default. Only the first occurrence of the selector text
// counts, even inside a longer selector, so .lsttitlebig gives 20 rather than 8.
const CssCase kCases[] = {
    {"size, then a weight without its semicolon", L".lsttitle",
     L".lsttitle{font-size:14px;font-weight:normal}", L"Arial", 14, FW_BOLD},
    {"blanks around the colon and the number", L".lsttitle", L".lsttitle { font-size : 9 ; }", L"Arial", 9,
     FW_BOLD},
    {"no rule", L".lsttitle", L".other{font-size:20;}", L"Arial", 11, FW_BOLD},
    {"no opening brace", L".lsttitle", L".lsttitle font-size:20;", L"Arial", 11, FW_BOLD},
    {"no closing brace", L".lsttitle", L".lsttitle{font-size:20;", L"Arial", 11, FW_BOLD},
    {"size 0", L".lsttitle", L".lsttitle{font-size:0;}", L"Arial", 11, FW_BOLD},
    {"size without digits", L".lsttitle", L".lsttitle{font-size:big;}", L"Arial", 11, FW_BOLD},
    {"the first occurrence, as a substring", L".lsttitle",
     L".lsttitlebig{font-size:20;}\r\n.lsttitle{font-size:8;}", L"Arial", 20, FW_BOLD},
    {"bold over a normal default", L".lstdateout", L".lstdateout{font-weight:bold;}", L"Arial", 10, FW_BOLD},
    {"normal does not undo bold", L".lsttitle", L".lsttitle{font-weight:normal;}", L"Arial", 11, FW_BOLD},
    {"a later declaration wins", L".lstdateout",
     L".lstdateout{font-size:12;font-family:Tahoma;font-size:13;}", L"Tahoma", 13, FW_NORMAL},
    {"names are case-sensitive", L".lstdateout", L".lstdateout{Font-Size:13;}", L"Arial", 10, FW_NORMAL},
    {"a face with a blank", L".lstsubtitle", L".lstsubtitle{font-family: Courier New ;}", L"Courier New", 10,
     FW_NORMAL},
    {"quotes stay part of the face", L".lstsubtitle", L".lstsubtitle{font-family:\"Tahoma\";}",
     L"\"Tahoma\"", 10, FW_NORMAL},
    {"line ends inside the rule", L".lstsubtitle", L".lstsubtitle{\r\nfont-size:\r\n12;\r\n}", L"Arial", 12,
     FW_NORMAL},
    {"a 40-character face is cut to 31", L".lstsubtitle",
     L".lstsubtitle{font-family:ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ;}", L"ABCDEFGHIJABCDEFGHIJABCDEFGHIJA",
     10, FW_NORMAL},
};

TEST(CssFontsTest, RulesGiveFaceHeightAndWeight) {
    for (const CssCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // Only .lsttitle gets the title defaults, size 11 and bold; every other selector starts at
        // size 10 and normal weight.
        const bool titleDefaults = std::wstring(c.selector) == L".lsttitle";
        HFONT font = CreateFontFromCss(c.selector, c.sheet, L"Arial", titleDefaults ? 11 : 10, titleDefaults);
        ASSERT_NE(font, nullptr);
        const LOGFONTW description = Describe(font);
        EXPECT_STREQ(description.lfFaceName, c.face);
        EXPECT_EQ(description.lfHeight, Height(c.points));
        EXPECT_EQ(description.lfWeight, c.weight);
        // Character set 0 is ANSI_CHARSET, expected in every case.
        EXPECT_EQ(description.lfCharSet, 0);
        DeleteObject(font);
    }
}

// Every glyph of the text exists in the font as the screen realises it.
bool HasGlyphs(HFONT font, const std::wstring& text) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    // One glyph index per UTF-16 unit; with GGI_MARK_NONEXISTING_GLYPHS a character the realised
    // font lacks comes back as 0xFFFF instead of the default glyph's index.
    std::vector<WORD> glyphs(text.size());
    const DWORD done = GetGlyphIndicesW(screen, text.c_str(), int(text.size()), glyphs.data(),
                                        GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    // A failed call returns GDI_ERROR rather than the length, so it counts as missing glyphs.
    if (done != text.size()) return false;
    for (WORD g : glyphs) {
        if (g == 0xFFFF) return false;
    }
    return true;
}

std::wstring RealisedFace(HFONT font) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    wchar_t face[LF_FACESIZE] = {};
    // Gives the face GDI actually matched, which can differ from the requested one; the buffer
    // holds at most LF_FACESIZE characters including the terminator.
    GetTextFaceW(screen, LF_FACESIZE, face);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return face;
}

// The bar font must both realise as Tahoma and cover the Russian tab text.
TEST(CssFontsTest, BarTahomaHasCyrillicGlyphs) {
    HFONT font = CreateBarFont(L"Tahoma", 11);
    EXPECT_EQ(RealisedFace(font), L"Tahoma");
    EXPECT_TRUE(HasGlyphs(font, L"Новости"));
    DeleteObject(font);
}

TEST(CssFontsTest, ListFontsHaveCyrillicGlyphsAndLineHeights) {
    InitListFonts(L".lstdateout{font-size:12;}");
    for (const ListFont& entry : g_ListFonts) {
        ASSERT_NE(entry.font, nullptr);
        EXPECT_TRUE(HasGlyphs(entry.font, L"Новости"));
        EXPECT_GT(entry.lineHeight, 0);
    }
    // The sheet raises only the date font, to 12, so its line must come out taller than the
    // subtitle's.
    EXPECT_GT(g_ListFonts[LIST_FONT_DATE].lineHeight, g_ListFonts[LIST_FONT_SUBTITLE].lineHeight);
    EXPECT_EQ(Describe(g_ListFonts[LIST_FONT_TITLE].font).lfWeight, FW_BOLD);
    HFONT title = g_ListFonts[LIST_FONT_TITLE].font;
    FreeListFonts();
    // GetObjectType returns 0 for a handle that is no longer a GDI object, so this proves the
    // title font was deleted and not just forgotten.
    EXPECT_EQ(GetObjectType(title), 0u);
    for (const ListFont& entry : g_ListFonts) {
        EXPECT_EQ(entry.font, nullptr);
        EXPECT_EQ(entry.lineHeight, 0);
    }
}

// The lists look the same before and after the first download: the style
// sheet that comes installed is the one the service hands out, as the
// program reads it (up to its last ">", code page 1251, text mode).
TEST(CssFontsTest, TheInstalledStyleSheetIsTheOneTheServiceServes) {
    std::string bytes;
    ASSERT_TRUE(ReadTextModeFile(NORVALE_SOURCE_DIR L"\\res\\install\\user\\styles.css", bytes));
    // Keeps everything up to and including the last '>'; with no '>' rfind gives npos, and npos +
    // 1 wraps to 0, leaving the string empty.
    bytes.resize(bytes.rfind('>') + 1);
    SampleService service;
    // The served sheet is the text of the Body element in the parsed Getcss reply.
    const std::wstring served = ElementText(ParseCleanReplyBytes(service.Reply(L"Getcss")).ChildByName(L"Body"));
    ASSERT_NE(served.find(L".lsttitle"), std::wstring::npos);
    // The file's bytes are decoded as code page 1251 first, so text is compared with text, not
    // bytes with bytes.
    EXPECT_EQ(AnsiToWide(bytes, 1251), served);
}

}  // namespace
