// The platform's static text behind a window object, in a bold font of its own.
#pragma once

#include "ui/WindowBase.h"

class CStdStatic : public CWindowBase {
public:
    // face and height as the LOGFONT takes them (a negative character height).
    void Create(HWND parent, int32_t id, const wchar_t* face, int32_t height, DWORD style);
    using CWindowBase::Create;
};
