// What the standard control wrappers (CStdButton, CStdEdit, CStdListView,
// CStdStatic) share: their window is made at a provisional place that the
// owner corrects with SetRect, and carries its object in its user data.
#pragma once

#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>

// CreateWindowExW of the class at the place, with no text, the program's
// module and the object in GWLP_USERDATA; null when it could not be made.
HWND CreateStdControl(const wchar_t* className, const RECT& place, HWND parent, int32_t id, DWORD style,
                      CWindowBase* object);

// The object whose window this is, or null.
CWindowBase* StdControlObject(HWND window);
