// GDI objects held for the length of one drawing step: the constructor
// selects the new object into the device context, Release (or the
// destructor) selects the replaced one back and deletes the object.
// CScopedPen, CScopedBrush and CScopedFont only make the object; CMemoryDC
// (ui/MemoryDC.h) holds a memory device context the same way.
#pragma once

#include <windows.h>

#include <cstdint>

class CScopedGdiObject {
public:
    // Takes the object (which may be none) and selects it into the context.
    CScopedGdiObject(HDC dc, HGDIOBJ object);
    virtual ~CScopedGdiObject();
    CScopedGdiObject(const CScopedGdiObject&) = delete;
    CScopedGdiObject& operator=(const CScopedGdiObject&) = delete;

    // Selects the previous object back and deletes the held one; a second
    // call does nothing.
    virtual void Release();

    HGDIOBJ Get() const { return object_; }

protected:
    CScopedGdiObject() = default;

private:
    HGDIOBJ object_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    HDC dc_ = nullptr;
};

// A solid pen.
class CScopedPen : public CScopedGdiObject {
public:
    CScopedPen(HDC dc, int32_t width, COLORREF colour);
};

// A solid brush.
class CScopedBrush : public CScopedGdiObject {
public:
    CScopedBrush(HDC dc, COLORREF colour);
};

// Flags of CScopedFont.
constexpr uint32_t FONT_CLEARTYPE = 1;
constexpr uint32_t FONT_BOLD = 2;
constexpr uint32_t FONT_ITALIC = 4;
constexpr uint32_t FONT_UNDERLINE = 8;
constexpr uint32_t FONT_STRIKEOUT = 16;

// A Cyrillic font of the face; height is passed to the LOGFONT unchanged
// (callers give a negative character height).
class CScopedFont : public CScopedGdiObject {
public:
    CScopedFont(HDC dc, const wchar_t* face, int32_t height, uint32_t flags);
};
