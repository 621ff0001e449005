/*
 * Converts between wide text and byte texts in a code page, and provides small string helpers.
 * Byte-to-wide conversion goes through CharsToWide, which for UTF-8 tries a built-in decoder first
 * and falls back to MultiByteToWideChar. Wide-to-byte conversion goes through CharsToBytes and
 * WideCharToMultiByte. The Ansi variants add the apostrophe escape on top of these: WideToAnsi
 * cuts at the first zero byte and escapes, and AnsiToWide cuts and unescapes, both through
 * ReplaceAll. The remaining functions split addresses, test prefixes, format numbers and parse
 * colours, independently of each other.
 */
#include "core/TextUtils.h"

#include <cstdint>
#include <cwchar>

namespace {

const wchar_t kApostrophe[] = L"'";
const wchar_t kApostropheEscape[] = L"&quote;";

// One pass over the text: large replies go through here.
template <typename String>
String ReplaceAllImpl(const String& text, const String& search, const String& replacement) {
    // An empty search would match at every position, so the text is returned unchanged.
    if (search.empty()) return text;
    typename String::size_type pos = text.find(search);
    // Without any match the text is returned without building a copy.
    if (pos == String::npos) return text;
    String result;
    result.reserve(text.size());
    typename String::size_type from = 0;
    while (pos != String::npos) {
        result.append(text, from, pos - from);
        result += replacement;
        from = pos + search.size();
        // The search resumes in the original text after the match, so inserted replacement text is
        // never searched again.
        pos = text.find(search, from);
    }
    result.append(text, from, String::npos);
    return result;
}

// Well-formed UTF-8 decoded here, at a few instructions per byte; the
// platform's conversion costs several times that, and a service reply is
// megabytes of it. False at the first byte that is not part of a
// well-formed sequence (an overlong form, a surrogate, past U+10FFFF, cut
// short): the platform converts such a text, with its own replacements.
bool DecodeWellFormedUtf8(const unsigned char* in, size_t count, wchar_t* out, size_t& written) {
    // n counts the wide characters written to out and i the bytes consumed. out needs room for
    // count characters, since no sequence yields more characters than bytes.
    size_t n = 0;
    size_t i = 0;
    while (i < count) {
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            out[n++] = static_cast<wchar_t>(lead);
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t code = 0;
        uint32_t least = 0;
        // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1Fu;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0Fu;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07u;
            least = 0x10000;
        } else {
            return false;
        }
        // The continuation bytes must all lie inside the input: with count 2, i 0 and a three-byte
        // lead, 2 <= 2 rejects the cut-short sequence.
        if (count - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char next = in[i + k];
            if ((next & 0xC0u) != 0x80u) return false;
            // For example, E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        // Above the basic plane a surrogate pair is written: U+1F600 less 0x10000 is 0xF600,
        // giving 0xD83D and then 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out[n++] = static_cast<wchar_t>(0xD800 + (code >> 10));
            out[n++] = static_cast<wchar_t>(0xDC00 + (code & 0x3FFu));
        } else {
            out[n++] = static_cast<wchar_t>(code);
        }
        i += extra + 1;
    }
    // written is set only on success; on failure the caller does not use out.
    written = n;
    return true;
}

// A code page's text never has more characters than bytes: one conversion
// into a buffer of that size, the second pass only when that is refused.
std::wstring CharsToWide(const char* bytes, size_t count, UINT codePage) {
    const int length = static_cast<int>(count);
    if (length <= 0) return std::wstring();
    // Sized to the byte count, which is enough for both the decoder and the first platform call.
    std::wstring wide(count, L'\0');
    size_t decoded = 0;
    if (codePage == CP_UTF8 &&
        DecodeWellFormedUtf8(reinterpret_cast<const unsigned char*>(bytes), count, &wide[0], decoded)) {
        wide.resize(decoded);
        return wide;
    }
    // The first call tries the byte-sized buffer directly. Zero means refusal or failure, and the
    // size query below tells which.
    const int converted = MultiByteToWideChar(codePage, 0, bytes, length, &wide[0], length);
    if (converted > 0) {
        wide.resize(static_cast<size_t>(converted));
        return wide;
    }
    const int needed = MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
    // A text the platform cannot convert at all yields an empty string.
    if (needed <= 0) return std::wstring();
    wide.assign(static_cast<size_t>(needed), L'\0');
    if (MultiByteToWideChar(codePage, 0, bytes, length, &wide[0], needed) <= 0) return std::wstring();
    return wide;
}

}  // namespace

std::wstring BytesToWide(const std::string& bytes, UINT codePage) {
    return CharsToWide(bytes.data(), bytes.size(), codePage);
}

namespace {

std::string CharsToBytes(const wchar_t* text, size_t count, UINT codePage) {
    const int length = static_cast<int>(count);
    if (length <= 0) return std::string();
    // The first call only measures, because wide text has no fixed bound in bytes; the buffer is
    // then sized from its result.
    const int needed = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::string();
    std::string narrow(static_cast<size_t>(needed), '\0');
    if (WideCharToMultiByte(codePage, 0, text, length, &narrow[0], needed, nullptr, nullptr) <= 0) {
        return std::string();
    }
    return narrow;
}

// Ends the text at its first zero byte, like a C string, and escapes its
// apostrophes; a text without any (nearly every one) is not copied again.
std::string EscapeApostrophes(std::string narrow) {
    // strnlen stops at the first zero byte or at the end, so an embedded zero cuts the text and a
    // text without one is kept whole.
    narrow.resize(strnlen(narrow.c_str(), narrow.size()));
    if (narrow.find('\'') == std::string::npos) return narrow;
    return ReplaceAll(narrow, std::string("'"), std::string("&quote;"));
}

}  // namespace

std::string WideToBytes(const std::wstring& text, UINT codePage) {
    return CharsToBytes(text.data(), text.size(), codePage);
}

std::wstring AnsiToWide(const std::string& text, UINT codePage) {
    // Like a C string, the text ends at its first zero byte.
    std::wstring wide = CharsToWide(text.data(), strnlen(text.c_str(), text.size()), codePage);
    // Most texts hold no escape and are returned without the extra pass.
    if (wide.find(kApostropheEscape) == std::wstring::npos) return wide;
    return ReplaceAll(wide, kApostropheEscape, kApostrophe);
}

std::string WideToAnsi(const wchar_t* text, UINT codePage) {
    // A null pointer is treated as an empty text.
    if (text == nullptr) return std::string();
    return EscapeApostrophes(CharsToBytes(text, std::wcslen(text), codePage));
}

std::string WideToAnsi(const std::wstring& text, UINT codePage) {
    return EscapeApostrophes(CharsToBytes(text.data(), text.size(), codePage));
}

std::wstring ReplaceAll(const std::wstring& text, const std::wstring& search,
                        const std::wstring& replacement) {
    return ReplaceAllImpl(text, search, replacement);
}

std::string ReplaceAll(const std::string& text, const std::string& search,
                       const std::string& replacement) {
    return ReplaceAllImpl(text, search, replacement);
}

void ReplaceAllInPlace(std::wstring& text, const std::wstring& search,
                       const std::wstring& replacement) {
    // An equal search and replacement would change nothing.
    if (search.empty() || search == replacement) return;
    // A replacement that contains the search text would be found again on
    // every pass; the banner HTML rewrite depends on exactly one pass there.
    const bool repeat = replacement.find(search) == std::wstring::npos;
    for (;;) {
        std::wstring result;
        bool found = false;
        std::wstring::size_type start = 0;
        std::wstring::size_type pos;
        while ((pos = text.find(search, start)) != std::wstring::npos) {
            result.append(text, start, pos - start);
            result.append(replacement);
            start = pos + search.size();
            found = true;
        }
        // The loop ends at the first pass that finds nothing, and that pass leaves the text
        // untouched.
        if (!found) return;
        result.append(text, start, std::wstring::npos);
        text.swap(result);
        // With a replacement that contains the search text, further passes would grow the text
        // without end.
        if (!repeat) return;
    }
}

void DecodeEntities(std::wstring& text) {
    ReplaceAllInPlace(text, L"&quot;", L"\"");
    ReplaceAllInPlace(text, L"&mdash;", L"-");
    ReplaceAllInPlace(text, L"&lt;", L"<");
    ReplaceAllInPlace(text, L"&gt;", L">");
    // Moves the comma from before the closing bold tag to after it.
    ReplaceAllInPlace(text, L",</B> <", L"</B>, <");
}

void SplitUrl(const std::wstring& url, std::wstring& host, std::wstring& path,
              std::wstring& query) {
    host.clear();
    path.clear();
    if (url.empty()) return;
    std::wstring::size_type begin = 0;
    for (const wchar_t* scheme : {L"http://", L"https://"}) {
        const size_t length = wcslen(scheme);
        if (url.size() >= length && _wcsnicmp(url.c_str(), scheme, length) == 0) begin = length;
    }
    std::wstring rest = url.substr(begin);
    const std::wstring::size_type question = rest.find(L'?');
    if (question != std::wstring::npos) {
        query = rest.substr(question);
        rest.resize(question);
    }
    const std::wstring::size_type slash = rest.find(L'/');
    if (slash != std::wstring::npos) {
        path = rest.substr(slash);
        rest.resize(slash);
    }
    host = rest;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    // A prefix longer than the text compares unequal, so the result is false.
    return text.compare(0, wcslen(prefix), prefix) == 0;
}

bool IsSecureUrl(const std::wstring& url) { return _wcsnicmp(url.c_str(), L"https://", 8) == 0; }

bool StripPrefix(const std::wstring& text, const std::wstring& prefix, std::wstring& rest) {
    if (text.empty()) {
        rest.clear();
        return false;
    }
    // A prefix longer than the text does not match, and the whole text is kept.
    if (text.compare(0, prefix.size(), prefix) == 0) {
        rest = text.substr(prefix.size());
    } else {
        rest = text;
    }
    return true;
}

int HexDigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    // Any other character, including a sign or a blank, gives -1.
    return -1;
}

std::wstring IntToWString(int32_t value) {
    return std::to_wstring(value);
}

std::wstring FormatNumbers(const std::wstring& pattern, const std::vector<int32_t>& numbers) {
    std::wstring text;
    size_t next = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] != L'%') {
            text += pattern[i++];
            continue;
        }
        // "%%" is checked first, so "%%d" yields a literal "%d" and uses no number.
        if (i + 1 < pattern.size() && pattern[i + 1] == L'%') {
            text += L'%';
            i += 2;
            continue;
        }
        size_t letter = i + 1;
        // For example, "%d of %lu%" with 3 and -1 gives "3 of 4294967295%"; the trailing "%" is
        // copied because no letter follows it.
        if (letter < pattern.size() && pattern[letter] == L'l') ++letter;
        const bool isNumber = letter < pattern.size() &&
                              (pattern[letter] == L'd' || pattern[letter] == L'i' || pattern[letter] == L'u');
        if (isNumber && next < numbers.size()) {
            const int32_t number = numbers[next++];
            text += pattern[letter] == L'u' ? std::to_wstring(uint32_t(number)) : std::to_wstring(number);
            i = letter + 1;
            continue;
        }
        // An unknown sequence copies only the "%" here, and the characters after it are copied by
        // the next turns of the loop.
        text += pattern[i++];
    }
    return text;
}

std::wstring HexToWString(uint32_t value) {
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text(8, L'0');
    for (int i = 7; i >= 0; --i) {
        // Digits are filled from the right, four bits at a time: 0x1A gives "0000001A".
        text[static_cast<size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return text;
}

std::wstring MakeWString(const wchar_t* text) {
    return text != nullptr ? std::wstring(text) : std::wstring();
}

COLORREF ParseColor(const std::wstring& text) {
    // The length is checked before any index is read; channels that run past the end of the text
    // read as 0.
    if (text.size() < 6) return 0;
    std::wstring::size_type pos = text[0] == L'#' ? 1 : 0;
    COLORREF color = 0;
    for (int channel = 0; channel < 3; ++channel) {
        // Leading hexadecimal digits of the pair, as wcstol would read them,
        // but without its sign and blank handling.
        unsigned value = 0;
        // A non-hex character ends the pair early, so "1G" reads as 1.
        for (int digit = 0; digit < 2 && pos + digit < text.size(); ++digit) {
            const int d = HexDigitValue(text[pos + digit]);
            if (d < 0) break;
            value = value * 16 + static_cast<unsigned>(d);
        }
        pos += 2;
        // Red goes to the lowest byte: "#FF8000" gives 0x000080FF.
        color |= static_cast<COLORREF>(value) << (8 * channel);
    }
    return color;
}
