/*
 * Creates a static control and gives it a bold font of the given face and height, kept in the
 * base's font field.
 */
#include "ui/StdStatic.h"

#include "ui/StdControls.h"

#include <cwchar>

void CStdStatic::Create(HWND parent, int32_t id, const wchar_t* face, int32_t height, DWORD style) {
    hwnd = CreateStdControl(L"static", RECT{50, 50, 150, 100}, parent, id, style, this);
    LOGFONTW logFont{};
    logFont.lfHeight = height;
    logFont.lfWeight = FW_BOLD;
    // At most LF_FACESIZE - 1 characters go into the zeroed LOGFONT, so the face name stays
    // terminated.
    if (face != nullptr) wcsncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
    // The base deletes the font it holds.
    if (font != nullptr) DeleteObject(font);
    font = CreateFontIndirectW(&logFont);
    if (hwnd != nullptr) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}
