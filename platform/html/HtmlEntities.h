// HTML 4 character references: the named entities and "&#...;" numbers.
#pragma once

#include <string>

namespace html {

// Appends the text with every character reference it recognises replaced
// by its character; anything else (a lone "&", "&#" without digits, an
// unknown name) is copied as it stands.
void AppendDecoded(const wchar_t* begin, const wchar_t* end, std::wstring& out);
std::wstring DecodeEntities(const std::wstring& text);

}  // namespace html
