/*
 * Reads the declarations of a selector's first rule in a style sheet into a LOGFONTW that starts
 * from the caller's face, size and weight, and creates a GDI font from it. InitListFonts drops any
 * earlier list fonts, builds the three list fonts into the global table and measures one line of
 * each on the screen's device context. FreeListFonts deletes the handles and zeroes the entries,
 * so both may be called repeatedly. The selector is found once, the rule runs to its first closing
 * brace, and unknown declarations are skipped.
 */
#include "ui/CssFonts.h"

#include "ui/ScreenMetrics.h"

#include <algorithm>
#include <cwchar>
#include <vector>

// Value-initialised: every font null and every line height 0 until InitListFonts fills them.
std::array<ListFont, 3> g_ListFonts{};

namespace {

int32_t PointsToHeight(int32_t points) {
    // A negative lfHeight asks GDI to match the character height rather than the cell height; the
    // points are scaled by the screen's vertical dpi over 96, so 11 points on a 192-dpi screen
    // give -22.
    return -MulDivRound(points, ScreenDpiY(), 96);
}

// Blanks around a name or a value mean nothing; inside a value ("Courier
// New") they are part of it.
std::wstring TrimBlanks(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return std::wstring();
    const size_t last = text.find_last_not_of(L' ');
    return text.substr(first, last - first + 1);
}

// The declarations of the rule's first brace pair, each ended by ";" (text
// after the last one is dropped); line ends are dropped.
std::vector<std::wstring> RuleDeclarations(const std::wstring& selector, const std::wstring& sheet) {
    std::vector<std::wstring> declarations;
    const size_t at = sheet.find(selector);
    if (at == std::wstring::npos) return declarations;
    // The brace is searched for from the end of the match, and a missing brace on either side
    // yields no declarations, so every default stands.
    const size_t open = sheet.find(L'{', at + selector.size());
    if (open == std::wstring::npos) return declarations;
    const size_t close = sheet.find(L'}', open + 1);
    if (close == std::wstring::npos) return declarations;
    std::wstring current;
    // Nested braces are not tracked: the first closing brace after the opening one ends the rule.
    for (size_t i = open + 1; i < close; ++i) {
        const wchar_t ch = sheet[i];
        if (ch == L'\r' || ch == L'\n') continue;
        if (ch == L';') {
            declarations.push_back(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    return declarations;
}

}  // namespace

HFONT CreateFontFromCss(const std::wstring& selector, const std::wstring& stylesheet,
                        const wchar_t* defaultFace, int32_t defaultPointSize, bool defaultBold) {
    LOGFONTW font{};
    // wcsncpy copies at most LF_FACESIZE-1 characters; the zero-initialised LOGFONTW supplies the
    // terminator.
    wcsncpy(font.lfFaceName, defaultFace, LF_FACESIZE - 1);
    font.lfHeight = PointsToHeight(defaultPointSize);
    font.lfWeight = defaultBold ? FW_BOLD : FW_NORMAL;
    for (const std::wstring& declaration : RuleDeclarations(selector, stylesheet)) {
        const size_t colon = declaration.find(L':');
        if (colon == std::wstring::npos) continue;
        const std::wstring name = TrimBlanks(declaration.substr(0, colon));
        const std::wstring value = TrimBlanks(declaration.substr(colon + 1));
        if (name == L"font-family") {
            // At most 31 characters; a longer face is cut.
            std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), L'\0');
            wcsncpy(font.lfFaceName, value.c_str(), LF_FACESIZE - 1);
        } else if (name == L"font-size") {
            // _wtol reads only the leading number, so "12pt" gives 12; an unreadable value gives 0
            // and the default size stays.
            const long points = _wtol(value.c_str());
            if (points != 0) font.lfHeight = PointsToHeight(static_cast<int32_t>(points));
        } else if (name == L"font-weight") {
            // "normal" does not undo a bold default.
            if (value == L"bold") font.lfWeight = FW_BOLD;
        }
    }
    return CreateFontIndirectW(&font);
}

void InitListFonts(const std::wstring& stylesheet) {
    // Freeing first lets a second call rebuild the fonts without leaking the earlier handles.
    FreeListFonts();
    g_ListFonts[LIST_FONT_TITLE].font = CreateFontFromCss(L".lsttitle", stylesheet, L"Arial", 11, true);
    g_ListFonts[LIST_FONT_DATE].font = CreateFontFromCss(L".lstdateout", stylesheet, L"Arial", 10, false);
    g_ListFonts[LIST_FONT_SUBTITLE].font =
        CreateFontFromCss(L".lstsubtitle", stylesheet, L"Arial", 10, false);
    HDC screen = GetDC(nullptr);
    // Without a screen context the fonts exist, but every lineHeight stays 0 as FreeListFonts left
    // it.
    if (screen == nullptr) return;
    for (ListFont& entry : g_ListFonts) {
        // Without a font the context's default font is measured.
        HGDIOBJ previous = entry.font != nullptr ? SelectObject(screen, entry.font) : nullptr;
        RECT box{0, 0, 0, 0};
        // DT_CALCRECT measures without drawing: DrawTextW grows the empty rectangle to fit the
        // single "M", so bottom minus top is the line height of the selected font.
        DrawTextW(screen, L"M", 1, &box, DT_CALCRECT);
        entry.lineHeight = box.bottom - box.top;
        // The earlier font goes back into the screen context before it is released.
        if (previous != nullptr) SelectObject(screen, previous);
    }
    ReleaseDC(nullptr, screen);
}

void FreeListFonts() {
    for (ListFont& entry : g_ListFonts) {
        if (entry.font != nullptr) DeleteObject(entry.font);
        // Resetting to a default ListFont nulls the handle, so a second FreeListFonts deletes
        // nothing twice.
        entry = ListFont{};
    }
}
