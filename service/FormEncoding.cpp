/*
 * Form-encodes a value by converting it to UTF-8 and then writing each byte as itself, as "+", or
 * as "%XX".
 */
#include "service/FormEncoding.h"

#include "core/TextUtils.h"

std::wstring FormValue(const std::wstring& value) {
    static const wchar_t kHexDigits[] = L"0123456789ABCDEF";
    const std::string bytes = WideToAnsi(value, CP_UTF8);
    std::wstring encoded;
    // At most three output characters per byte.
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '*') {
            encoded += static_cast<wchar_t>(byte);
        } else if (byte == ' ') {
            encoded += L'+';
        } else {
            encoded += L'%';
            // High nibble, then low: é is C3 A9 in UTF-8 and becomes "%C3%A9".
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 0x0F];
        }
    }
    return encoded;
}
