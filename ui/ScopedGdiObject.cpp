/*
 * Gives GDI objects a select-then-restore lifetime. The constructor selects the object into the
 * context and keeps the object it replaced. Release selects that one back and deletes the held
 * object. The pen, brush and font classes only create the object they hand to the base.
 */
#include "ui/ScopedGdiObject.h"

#include <cwchar>

CScopedGdiObject::CScopedGdiObject(HDC dc, HGDIOBJ object) : object_(object), dc_(dc) {
    // Nothing is selected without both a context and an object; previous_ then stays null, so
    // Release deletes the object without selecting anything back.
    if (object_ != nullptr && dc_ != nullptr) previous_ = SelectObject(dc_, object_);
}

CScopedGdiObject::~CScopedGdiObject() {
    CScopedGdiObject::Release();
}

void CScopedGdiObject::Release() {
    if (object_ == nullptr) return;
    // The replaced object goes back first, because a GDI object should not be deleted while it is
    // still selected into a context.
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    DeleteObject(object_);
    object_ = nullptr;
    previous_ = nullptr;
}

CScopedPen::CScopedPen(HDC dc, int32_t width, COLORREF colour)
    : CScopedGdiObject(dc, CreatePen(PS_SOLID, width, colour)) {}

CScopedBrush::CScopedBrush(HDC dc, COLORREF colour)
    : CScopedGdiObject(dc, CreateSolidBrush(colour)) {}

namespace {

HFONT MakeFont(const wchar_t* face, int32_t height, uint32_t flags) {
    LOGFONTW font{};
    // At most LF_FACESIZE - 1 characters are copied, and the zero-initialised LOGFONT keeps the
    // name terminated even when the face is longer.
    wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    font.lfHeight = height;
    font.lfCharSet = RUSSIAN_CHARSET;
    if (flags & FONT_CLEARTYPE) font.lfQuality = CLEARTYPE_QUALITY;
    if (flags & FONT_BOLD) font.lfWeight = FW_BOLD;
    if (flags & FONT_ITALIC) font.lfItalic = TRUE;
    if (flags & FONT_UNDERLINE) font.lfUnderline = TRUE;
    if (flags & FONT_STRIKEOUT) font.lfStrikeOut = TRUE;
    return CreateFontIndirectW(&font);
}

}  // namespace

CScopedFont::CScopedFont(HDC dc, const wchar_t* face, int32_t height, uint32_t flags)
    : CScopedGdiObject(dc, MakeFont(face, height, flags)) {}
