// The faces that Wine's own drawing of the system's windows asks for, present
// in the project's prefixes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>

// The caption buttons of message boxes and dialogs draw their glyphs in
// Marlett ("r" is the close cross): without the face the button showed the
// letter r.
TEST(SystemFontsTest, CaptionButtonGlyphsHaveTheirFace) {
    LOGFONTW face = {};
    face.lfHeight = -16;
    face.lfCharSet = SYMBOL_CHARSET;
    wcscpy(face.lfFaceName, L"Marlett");
    HFONT font = CreateFontIndirectW(&face);
    ASSERT_NE(font, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    wchar_t chosen[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, chosen);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(font);
    EXPECT_STREQ(chosen, L"Marlett");
}
