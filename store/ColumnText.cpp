/*
 * Converts a column's UTF-8 bytes to wide text; DecodedText then runs DecodeEntities on that wide
 * copy.
 */
#include "store/ColumnText.h"

#include "core/TextUtils.h"

#include <windows.h>

std::wstring Utf8Text(const std::string& text) {
    return AnsiToWide(text, CP_UTF8);
}

std::wstring DecodedText(const std::string& text) {
    std::wstring wide = Utf8Text(text);
    DecodeEntities(wide);
    return wide;
}
