/*
 * Formats a printf-style wide message, sized by a counting pass, and sends it to the debugger's
 * output; a null format or an empty result sends nothing.
 */
#include "core/Trace.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

void Trace(const wchar_t* format, ...) {
    if (format == nullptr) return;
    va_list arguments;
    va_start(arguments, format);
    va_list counting;
    // Counting consumes its own copy, leaving arguments unread for the write.
    va_copy(counting, arguments);
    const int length = _vscwprintf(format, counting);
    va_end(counting);
    if (length > 0) {
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        _vsnwprintf(&text[0], text.size(), format, arguments);
        text.resize(static_cast<size_t>(length));
        OutputDebugStringW(text.c_str());
    }
    va_end(arguments);
}
