// The program's trace output: bracketed tags such as "[DocMgr]now sleep\r"
// from any thread, written to the debugger's output.
#pragma once

// A printf-style wide format in the platform's sense: %s takes a wide text.
void Trace(const wchar_t* format, ...);
