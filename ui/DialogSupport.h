// What the settings, about and help dialogs share beyond ui/Dialogs.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// The program's dialog template as its resource holds it, and its size in
// bytes; null when there is none.
const DLGTEMPLATE* LoadDialogTemplate(int32_t templateId, DWORD& size);
// DialogBoxIndirectParamW of the program's template, owned by the main window.
INT_PTR ShowDialogTemplate(int32_t templateId, DLGPROC procedure);
// The shell's dialog initialisation: full screen, a Done button, the input
// panel down.
void InitFullScreenDialog(HWND dialog);
// Hides the input panel's button, on devices that have one.
void HideSipButton();
// WM_PAINT: the title bar of the language text's key (the fallback without
// a language table), between BeginPaint and EndPaint.
void PaintDialogTitle(HWND dialog, const wchar_t* key, const wchar_t* fallback);
// A dialog procedure's answer to a message that wants a result: the result
// in DWLP_MSGRESULT, and 1 (handled).
INT_PTR AnswerDialog(HWND dialog, LRESULT result);
// The language text, or the fallback when the table has none.
std::wstring DialogText(const wchar_t* key, const wchar_t* fallback);
