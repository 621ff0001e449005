/*
 * Checks the text helpers from core/TextUtils.h against expected outputs: wide-to-byte conversion,
 * substring replacement, entity decoding, URL splitting, and number and color formatting. The
 * WideToAnsi and AnsiToWide tests are tied together by round trips. They expect an apostrophe to
 * leave as the &quote; marker and come back as an apostrophe. BytesToWide under CP_UTF8 is
 * compared with the platform's own MultiByteToWideChar through PlatformUtf8, so malformed input
 * only has to match the platform. Each table row streams its input into the failure message so a
 * failing row can be found.
 */
#include "core/TextUtils.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

namespace {

// Runs one text through code pages 1251 and 65001 (CP_UTF8). Each pass must remove every raw
// apostrophe, show both quotes around X as &quote;, and convert back to the exact input.
TEST(WideToAnsi, SwapsApostropheAndRoundTripsInBothCodePages) {
    const std::wstring text = L"\u0414\u0435\u043d\u044c 'X' \u0433\u043e\u0434";  // Cyrillic
    for (UINT codePage : {1251u, 65001u}) {
        const std::string narrow = WideToAnsi(text, codePage);
        EXPECT_EQ(narrow.find('\''), std::string::npos) << codePage;
        EXPECT_NE(narrow.find("&quote;X&quote;"), std::string::npos) << codePage;
        // The round trip holds only because AnsiToWide turns each &quote; back into an apostrophe.
        EXPECT_EQ(AnsiToWide(narrow, codePage), text) << codePage;
    }
}

TEST(WideToAnsi, EncodesCyrillicPerCodePage) {
    // One Cyrillic letter is one byte in code page 1251 but two bytes in UTF-8, which shows the
    // code page argument is really used.
    EXPECT_EQ(WideToAnsi(L"\u0414", 1251), std::string("\xC4"));
    EXPECT_EQ(WideToAnsi(L"\u0414", 65001), std::string("\xD0\x94"));
    EXPECT_EQ(AnsiToWide("\xD0\x94", 65001), L"\u0414");
}

TEST(WideToAnsi, NoInputAndEmptyInputGiveEmptyStrings) {
    // The cast selects the const wchar_t* overload, so a null pointer must be accepted and give an
    // empty string.
    EXPECT_EQ(WideToAnsi(static_cast<const wchar_t*>(nullptr), 65001), "");
    EXPECT_EQ(WideToAnsi(std::wstring(), 65001), "");
    EXPECT_EQ(AnsiToWide("", 65001), L"");
}

// &quot; differs from the &quote; marker by one letter; only the whole marker may be replaced.
TEST(AnsiToWide, LeavesXmlQuotEntityAlone) {
    EXPECT_EQ(AnsiToWide("a &quot; b", 65001), L"a &quot; b");
}

// Rows cover adjacent markers, a marker right after a bare ampersand, a marker between multibyte
// UTF-8 letters, and a marker without its semicolon. In "&&quote;quote;" the first & stays a plain
// character and only the marker starting at the second & becomes an apostrophe, giving "&'quote;".
TEST(AnsiToWide, TurnsEveryEscapedApostropheBackOnce) {
    const struct {
        const char* narrow;
        const wchar_t* wide;
    } cases[] = {
        {"&quote;", L"'"},
        {"&quote;&quote;x&quote;", L"''x'"},
        {"&&quote;quote;", L"&'quote;"},
        {"\xD0\x94&quote;\xD0\x94", L"\u0414'\u0414"},
        {"&quote", L"&quote"},
    };
    for (const auto& c : cases) EXPECT_EQ(AnsiToWide(c.narrow, 65001), c.wide) << c.narrow;
}

// What the platform's own conversion makes of the bytes.
std::wstring PlatformUtf8(const std::string& bytes) {
    const int length = static_cast<int>(bytes.size());
    // Sizing call: a null buffer of size 0 makes MultiByteToWideChar return the UTF-16 units
    // needed. Flags 0 omit MB_ERR_INVALID_CHARS, so invalid bytes are replaced instead of failing
    // the call.
    const int needed = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
    // For empty input needed is 0, so the string stays empty and the second call, given size 0,
    // writes nothing.
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, &wide[0], needed);
    return wide;
}

// Rows with a wide result pin down valid one- to four-byte sequences, the four-byte ones becoming
// surrogate pairs. Rows with an empty wide result are malformed and are checked only against the
// platform, so BytesToWide must produce the same replacements the platform does.
TEST(BytesToWide, Utf8GivesWhatThePlatformGives) {
    const struct {
        std::string bytes;
        std::wstring wide;  // empty: only compared with the platform
    } cases[] = {
        {"plain ascii", L"plain ascii"},
        {"\xC2\x80\xDF\xBF", L"\u0080\u07FF"},
        {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", L"\u0800\uD7FF\uE000\uFFFF"},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", L"\xD800\xDC00\xDBFF\xDFFF"},
        {"\xD0\x9F\xD1\x80\xD0\xB8 \xF0\x9F\x98\x80!", L"\u041F\u0440\u0438 \xD83D\xDE00!"},
        // Malformed: overlong forms, surrogates, past U+10FFFF, stray or
        // missing continuation bytes, cut short at the end.
        {"\xC0\x80", L""},
        {"\xC1\xBF", L""},
        {"\xE0\x9F\xBF", L""},
        {"\xF0\x8F\xBF\xBF", L""},
        {"\xED\xA0\x80", L""},
        {"\xED\xBF\xBF", L""},
        {"\xF4\x90\x80\x80", L""},
        {"\xF5\x80\x80\x80", L""},
        {"\xFF", L""},
        {"a\x80" "b", L""},
        {"\xD0" "a", L""},
        {"\xE2\x82", L""},
        {"\xD0\x9F\xF0\x9F\x98", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BytesToWide(c.bytes, CP_UTF8), PlatformUtf8(c.bytes)) << c.bytes;
        // An empty expected value means the row is compared with the platform only; every valid
        // row spells out a non-empty result.
        if (!c.wide.empty()) {
            EXPECT_EQ(BytesToWide(c.bytes, CP_UTF8), c.wide) << c.bytes;
        }
    }
}

// Builds one string sampling the code space in steps of 0x3F, skipping the surrogate range. It
// then encodes with WideToBytes and expects BytesToWide to give the string back and to agree with
// the platform.
TEST(BytesToWide, Utf8OfEveryPlaneRoundTrips) {
    std::wstring all;
    for (uint32_t code = 1; code <= 0x10FFFF; code += 0x3F) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        if (code < 0x10000) {
            all += static_cast<wchar_t>(code);
        } else {
            // Code points above U+FFFF become a surrogate pair. For 0x1F600, 0x1F600 - 0x10000 =
            // 0xF600; the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 =
            // 0xDE00, the pair used in the table above.
            all += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
            all += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    const std::string bytes = WideToBytes(all, CP_UTF8);
    EXPECT_EQ(BytesToWide(bytes, CP_UTF8), all);
    EXPECT_EQ(BytesToWide(bytes, CP_UTF8), PlatformUtf8(bytes));
}

// The explicit length 5 places a zero byte inside the std::string; AnsiToWide must stop there and
// return only "ab".
TEST(AnsiToWide, StopsAtFirstZeroByte) {
    EXPECT_EQ(AnsiToWide(std::string("ab\0cd", 5), 65001), L"ab");
}

// Each match is replaced once and the scan resumes after the inserted text, so "aaa" with a to aa
// gives six letters instead of growing forever. Both the wide and narrow overloads are held to
// this.
TEST(ReplaceAll, DoesNotRescanInsertedReplacement) {
    EXPECT_EQ(ReplaceAll(std::wstring(L"aaa"), L"a", L"aa"), L"aaaaaa");
    EXPECT_EQ(ReplaceAll(std::string("aaa"), "a", "aa"), "aaaaaa");
}

// An empty search string would match at every position; it must count as no match.
TEST(ReplaceAll, EmptySearchLeavesTextUnchanged) {
    EXPECT_EQ(ReplaceAll(std::wstring(L"abc"), L"", L"x"), L"abc");
}

// ReplaceAllInPlace keeps going while occurrences remain, including ones formed by joining what
// surrounds a replacement. "&amp;amp;amp;" shrinks step by step to "&", and removing the inner
// "&lt;" of "&l&lt;t;" joins the outer letters into a new "&lt;" that is removed too.
TEST(ReplaceAllInPlace, RepeatsUntilUncoveredOccurrencesAreGone) {
    std::wstring text = L"x&amp;amp;amp;y";
    ReplaceAllInPlace(text, L"&amp;", L"&");
    EXPECT_EQ(text, L"x&y");
    std::wstring removed = L"x&l&lt;t;y";
    ReplaceAllInPlace(removed, L"&lt;", L"");
    EXPECT_EQ(removed, L"xy");
}

// When the replacement itself contains the search string, only one pass is made, so "a-b" becomes
// "aa-b" instead of looping.
TEST(ReplaceAllInPlace, ReplacementHoldingSearchMakesOnePass) {
    std::wstring text = L"a-b";
    ReplaceAllInPlace(text, L"a", L"aa");
    EXPECT_EQ(text, L"aa-b");
}

// Both an empty search and a replacement equal to the search must return unchanged without
// looping.
TEST(ReplaceAllInPlace, EmptySearchAndEqualTextsEnd) {
    std::wstring text = L"abc";
    ReplaceAllInPlace(text, L"", L"x");
    EXPECT_EQ(text, L"abc");
    ReplaceAllInPlace(text, L"b", L"b");
    EXPECT_EQ(text, L"abc");
}

// The expected text shows the five rewrites: &quot; to a double quote, &mdash; to a hyphen, &lt;
// and &gt; to angle brackets, and a comma before </B> moved after it. The lower-case <i> is left
// as written.
TEST(DecodeEntities, AppliesTheFiveReplacements) {
    std::wstring text = L"&quot;A&quot; &mdash; &lt;b&gt; <B>x,</B> <i>";
    DecodeEntities(text);
    EXPECT_EQ(text, L"\"A\" - <b> <B>x</B>, <i>");
}

// One row of the SplitUrl table: the address and its expected host, path and query.
struct SplitCase {
    const wchar_t* url;
    const wchar_t* host;
    const wchar_t* path;
    const wchar_t* query;
};

// An http or https scheme in any case is dropped, a port stays part of the host, and the query
// keeps its leading '?'. A '?' ends the host even when the query holds another address.
TEST(SplitUrl, Cases) {
    const SplitCase cases[] = {
        {L"http://host.example/a/b?c=1", L"host.example", L"/a/b", L"?c=1"},
        {L"HTTP://Host.example/a", L"Host.example", L"/a", L""},
        {L"host.example", L"host.example", L"", L""},
        {L"host.example?u=http://x/y", L"host.example", L"", L"?u=http://x/y"},
        {L"http://127.0.0.1:8080/services/x", L"127.0.0.1:8080", L"/services/x", L""},
        {L"https://img.example/p/1.jpg?s=2", L"img.example", L"/p/1.jpg", L"?s=2"},
        {L"HTTPS://img.example:8443", L"img.example:8443", L"", L""},
        {L"", L"", L"", L""},
    };
    for (const SplitCase& c : cases) {
        // Host and path start as "stale", so a row expecting empty parts proves SplitUrl
        // overwrites them.
        std::wstring host = L"stale", path = L"stale", query;
        SplitUrl(c.url, host, path, query);
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
        EXPECT_EQ(query, c.query) << c.url;
    }
}

TEST(SplitUrl, SecureAddresses) {
    EXPECT_TRUE(IsSecureUrl(L"https://img.example/a.jpg"));
    EXPECT_TRUE(IsSecureUrl(L"HTTPS://img.example"));
    EXPECT_FALSE(IsSecureUrl(L"http://img.example/a.jpg"));
    EXPECT_FALSE(IsSecureUrl(L"img.example/https://x"));
    EXPECT_FALSE(IsSecureUrl(L""));
}

// rest is written on every call: empty for empty text, the remainder after a matching prefix, and
// the whole text otherwise. Here only the empty text returns false; "sms:1" without the prefix
// still returns true.
TEST(StripPrefix, Cases) {
    std::wstring rest = L"stale";
    EXPECT_FALSE(StripPrefix(L"", L"tel:", rest));
    EXPECT_EQ(rest, L"");
    EXPECT_TRUE(StripPrefix(L"tel:+7123", L"tel:", rest));
    EXPECT_EQ(rest, L"+7123");
    EXPECT_TRUE(StripPrefix(L"sms:1", L"tel:", rest));
    EXPECT_EQ(rest, L"sms:1");
}

// HexToWString pads to eight upper-case digits, and MakeWString turns a null pointer into an empty
// string.
TEST(NumberFormatting, IntHexAndMakeWString) {
    EXPECT_EQ(IntToWString(-42), L"-42");
    EXPECT_EQ(IntToWString(2147483647), L"2147483647");
    EXPECT_EQ(HexToWString(255), L"000000FF");
    EXPECT_EQ(HexToWString(0xDEADBEEF), L"DEADBEEF");
    EXPECT_EQ(MakeWString(nullptr), L"");
    EXPECT_EQ(MakeWString(L"x"), L"x");
}

// Pairs after an optional '#' are read as red, green and blue, and red lands in the low byte:
// "#102030" gives 0x00302010. A non-hex pair gives 0 for its channel. "#12345" still sets blue
// from its single last digit, while "#1234" and "-1-1-1" give 0.
TEST(ParseColor, Cases) {
    const struct {
        const wchar_t* text;
        COLORREF color;
    } cases[] = {
        {L"00FF00", 0x0000FF00},
        {L"#00FF00", 0x0000FF00},
        {L"#102030", 0x00302010},
        {L"#12345", 0x00050000 | 0x3400 | 0x12},  // blue from one digit
        {L"#1234", 0},                            // shorter than six
        {L"zz10zz", 0x00001000},                  // non-hex pairs give 0
        {L"-1-1-1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseColor(c.text), c.color) << c.text;
}

// Only %d, %i, %ld and %u take numbers, in order; %u shows the 32-bit unsigned value, so -1 gives
// 4294967295. %% gives one percent sign. Other specifiers, placeholders beyond the numbers and a
// lone trailing % are copied as text, and extra numbers are ignored.
TEST(FormatNumbers, PutsInOnlyNumbersAndNothingElse) {
    const struct {
        const wchar_t* pattern;
        std::vector<int32_t> numbers;
        const wchar_t* text;
    } cases[] = {
        {L"%d%% (%d of %d)", {8, 0, 12}, L"8% (0 of 12)"},
        {L"%i and %ld", {-3, 4}, L"-3 and 4"},
        {L"%u", {-1}, L"4294967295"},
        {L"no numbers", {5}, L"no numbers"},
        // More placeholders than numbers: the rest stand as written.
        {L"%d/%d", {1}, L"1/%d"},
        // What reads memory in a printf formatter is only text here.
        {L"%s %n %x %d", {7}, L"%s %n %x 7"},
        {L"100%", {}, L"100%"},
        {L"", {1}, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumbers(c.pattern, c.numbers), c.text) << c.pattern;
}

}  // namespace
