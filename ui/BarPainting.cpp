/*
 * Keeps the dpi shared by the tab bar and the command bar in one cache, scales 96-dpi design sizes
 * with it, and paints what both bars have in common: the background, the selected-tab plate, the
 * fonts and single-line text. CreateBarFont falls back to the cached vertical dpi, so fonts made
 * after SetTabBarDpi take the new size while fonts made earlier keep theirs. CBarFonts owns every
 * font it creates and deletes each one on replacement and on destruction.
 */
#include "ui/BarPainting.h"

#include "ui/MemoryDC.h"
#include "ui/ScreenMetrics.h"

#include <cwchar>

namespace {

// One cache for the whole process; the bars read and set it only through the functions below.
CDpiCache g_TabBarDpi;

}  // namespace

int32_t TabBarDpiX() { return g_TabBarDpi.X(); }
int32_t TabBarDpiY() { return g_TabBarDpi.Y(); }

void SetTabBarDpi(int32_t dpiX, int32_t dpiY) { g_TabBarDpi.Set(dpiX, dpiY); }

int32_t BarPxX(int32_t n) { return g_TabBarDpi.PxX(n); }
int32_t BarPxY(int32_t n) { return g_TabBarDpi.PxY(n); }

void DrawBarBackground(HDC dc, int32_t width, int32_t height, HBITMAP background, COLORREF fill) {
    // The bitmap is used only when a memory DC over it has a positive size; otherwise the painted
    // background follows. The previous stretch mode is restored afterwards.
    if (background != nullptr) {
        CMemoryDC source(dc, background);
        if (source.dc != nullptr && source.width > 0 && source.height > 0) {
            const int previousMode = SetStretchBltMode(dc, HALFTONE);
            StretchBlt(dc, 0, 0, width, height, source.dc, 0, 0, source.width, source.height, SRCCOPY);
            SetStretchBltMode(dc, previousMode);
            return;
        }
    }
    // The halves split at height / 2: a bar 41 tall gets the fill from 20 to 41 and the gradient
    // from 0 to 20.
    const RECT lower{0, height / 2, width, height};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc, &lower, brush);
    DeleteObject(brush);
    // TRIVERTEX channels are 16-bit, so 0x7200 is the 0x72 grey.
    TRIVERTEX vertices[2] = {{0, 0, 0x7200, 0x7200, 0x7200, 0}, {width, height / 2, 0x3F00, 0x3F00, 0x3F00, 0}};
    GRADIENT_RECT gradient{0, 1};
    GradientFill(dc, vertices, 2, &gradient, 1, GRADIENT_FILL_RECT_V);
}

void DrawPlate(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, COLORREF colour,
               const std::vector<POINT>& transparent) {
    // A zero or negative size draws nothing. Every pixel equal to kTransparentKey is dropped by
    // TransparentBlt, which includes a whole plate whose colour equals the key.
    if (width <= 0 || height <= 0) return;
    CMemoryDC plate(dc, width, height);
    if (plate.dc == nullptr) return;
    const RECT whole{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(plate.dc, &whole, brush);
    DeleteObject(brush);
    for (const POINT& p : transparent) {
        if (p.x >= 0 && p.x < width && p.y >= 0 && p.y < height) SetPixel(plate.dc, p.x, p.y, kTransparentKey);
    }
    TransparentBlt(dc, x, y, width, height, plate.dc, 0, 0, width, height, kTransparentKey);
}

HFONT CreateBarFont(const wchar_t* face, int32_t pointSize, int32_t dpiY) {
    LOGFONTW font{};
    wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    // A negative height asks for the character height at the dpi, rounded: 9 points at 131 dpi
    // give 1179 / 96, so 12, and the height is -12.
    font.lfHeight = -MulDivRound(pointSize, dpiY != 0 ? dpiY : TabBarDpiY(), 96);
    font.lfWeight = FW_BOLD;
    font.lfCharSet = RUSSIAN_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    return CreateFontIndirectW(&font);
}

CBarFonts::~CBarFonts() {
    for (HFONT font : fonts_) {
        if (font != nullptr) DeleteObject(font);
    }
}

void CBarFonts::Set(int32_t index, const wchar_t* face, int32_t pointSize, COLORREF textColour,
                    COLORREF selectedTextColour) {
    // An index other than 0 or 1 returns before anything changes, the colours included.
    if (index < 0 || index > 1) return;
    if (fonts_[index] != nullptr) DeleteObject(fonts_[index]);
    fonts_[index] = CreateBarFont(face, pointSize);
    textColour_ = textColour;
    selectedTextColour_ = selectedTextColour;
}

void DrawBarText(HDC dc, const std::wstring& text, RECT rect, UINT format) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_SINGLELINE | DT_NOPREFIX);
}

int32_t BarTextWidth(HDC dc, const std::wstring& text) {
    RECT box{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // DT_CALCRECT measures without drawing, and an empty string gives 0.
    return box.right - box.left;
}
