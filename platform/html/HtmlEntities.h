// Character references as browsers read them: named entities, "&#...;"
// numbers (128 to 159 as Windows-1252 has them) and the legacy names that
// old pages write without a semicolon.
#pragma once

#include <string>

namespace html {

// Appends the text with every character reference it recognises replaced
// by its character; anything else (a lone "&", "&#" without digits, an
// unknown name) is copied as it stands.
void AppendDecodedText(const wchar_t* begin, const wchar_t* end, std::wstring& out);
// The same for an attribute's value, where a legacy name without its
// semicolon counts only when no letter, digit or "=" follows it.
void AppendDecodedAttribute(const wchar_t* begin, const wchar_t* end, std::wstring& out);

}  // namespace html
