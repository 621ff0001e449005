// Conversions between the program's wide texts and the narrow byte texts of
// HTTP bodies, files and SQL, plus small parsing and formatting helpers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Plain conversions between bytes in a code page and wide text, nothing
// escaped (files, HTTP bodies and test data that do not carry the in-house
// apostrophe escape); empty when the conversion fails.
std::wstring BytesToWide(const std::string& bytes, UINT codePage);
std::string WideToBytes(const std::wstring& text, UINT codePage);

// Converts narrow text in the given code page to wide text; the in-house
// apostrophe escape "&quote;" is turned back into an apostrophe.
std::wstring AnsiToWide(const std::string& text, UINT codePage);

// Converts wide text to the given code page; every apostrophe becomes
// "&quote;" so that the result can sit inside single-quoted SQL values.
std::string WideToAnsi(const wchar_t* text, UINT codePage);
std::string WideToAnsi(const std::wstring& text, UINT codePage);

// Replaces every occurrence, continuing after each inserted replacement.
std::wstring ReplaceAll(const std::wstring& text, const std::wstring& search,
                        const std::wstring& replacement);
std::string ReplaceAll(const std::string& text, const std::string& search,
                       const std::string& replacement);

// Replaces until no occurrence is left, unless the replacement contains the
// search text, in which case exactly one pass is made.
void ReplaceAllInPlace(std::wstring& text, const std::wstring& search,
                       const std::wstring& replacement);

// Cleans up article texts: a few entities and a misplaced comma after </B>.
void DecodeEntities(std::wstring& text);

// Splits an address into host (with any ":port"), path and query ("?...");
// an "http://" or "https://" in front is skipped.
void SplitUrl(const std::wstring& url, std::wstring& host, std::wstring& path,
              std::wstring& query);
// The address begins with "https://" (in any case).
bool IsSecureUrl(const std::wstring& url);

// The text begins with the prefix (case-sensitive).
bool StartsWith(const std::wstring& text, const wchar_t* prefix);
// False for an empty text; otherwise true, with rest = text without prefix
// when it starts with it, or the whole text when it does not.
bool StripPrefix(const std::wstring& text, const std::wstring& prefix, std::wstring& rest);

std::wstring IntToWString(int32_t value);
// The value of a hexadecimal digit, or -1.
int HexDigitValue(wchar_t c);
// A pattern from outside the program (the language file) with its numbers
// put in: "%d", "%i" and "%u" (an "l" may stand before the letter) take the
// next number in turn, "%%" gives "%". Every other "%" sequence, and a
// placeholder for which no number is left, is copied as it stands, so the
// pattern cannot make the formatting read anything else.
std::wstring FormatNumbers(const std::wstring& pattern, const std::vector<int32_t>& numbers);
std::wstring HexToWString(uint32_t value);  // eight upper-case hex digits
std::wstring MakeWString(const wchar_t* text);

// "#RRGGBB" or "RRGGBB" to 0x00BBGGRR; texts shorter than six characters give 0.
COLORREF ParseColor(const std::wstring& text);
