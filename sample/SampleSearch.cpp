/*
 * Parses the path of a "SearchDocs" request into a query and tests articles against it.
 * ParseSearchPath splits the path into words, date bounds and id lists: words are percent-decoded
 * from code page 1251, lowered and split at white space, and the bounds become a day count through
 * SampleDayNumber. MatchesSearch applies the rubric and publication filters and the day window
 * ending at today. Last, it looks for every word in the article's lowered text.
 */
#include "sample/SampleSearch.h"

#include "core/ReplyReading.h"
#include "core/TextUtils.h"

#include <windows.h>

#include <cwctype>

namespace {

// Empty parts are kept: "/a//b" gives "", "a", "" and "b", and an empty text gives one empty part.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    size_t begin = 0;
    for (;;) {
        const size_t end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin));
        if (end == std::wstring::npos) return parts;
        begin = end + 1;
    }
}

// Percent escapes and plain ASCII characters are gathered as bytes and read as Windows-1251 text.
bool DecodeWords(const std::wstring& encoded, std::wstring& words) {
    std::string bytes;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == L'%') {
            // An escape needs two more characters before the end, else the words are rejected.
            if (i + 2 >= encoded.size()) return false;
            const int high = HexDigitValue(encoded[i + 1]);
            const int low = HexDigitValue(encoded[i + 2]);
            if (high < 0 || low < 0) return false;
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (encoded[i] < 0x80) {
            bytes += static_cast<char>(encoded[i]);
        } else {
            return false;
        }
    }
    // The program writes an apostrophe as its own escape.
    words = AnsiToWide(bytes, 1251);
    return true;
}

std::wstring Lower(std::wstring text) {
    // Lowers in place with the system's rules, which cover Cyrillic; an empty text is skipped
    // because it has no first character to pass.
    if (!text.empty()) CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// An empty list means no filter; any part that is empty or not digits rejects the whole list, and
// repeated ids collapse in the set.
bool ParseIds(const std::wstring& text, std::set<int32_t>& ids) {
    ids.clear();
    if (text.empty()) return true;
    for (const std::wstring& part : Split(text, L',')) {
        // At most 9 digits keeps every id below 10^9, inside int32_t.
        if (part.empty() || part.find_first_not_of(L"0123456789") != std::wstring::npos || part.size() > 9) {
            return false;
        }
        const int32_t id = static_cast<int32_t>(std::stol(part));
        // 0 stands for "none chosen", which the service reads as all.
        if (id != 0) ids.insert(id);
    }
    return true;
}

// Tags dropped and the usual entities turned into characters, so that words
// are found in the article's visible text.
std::wstring VisibleText(const std::wstring& html) {
    // Each closing '>' leaves a space, so words on both sides of a tag stay apart.
    std::wstring text;
    bool inTag = false;
    for (const wchar_t c : html) {
        if (c == L'<') inTag = true;
        if (!inTag) text += c;
        if (c == L'>') {
            inTag = false;
            text += L' ';
        }
    }
    static const struct {
        const wchar_t* entity;
        const wchar_t* character;
    } kEntities[] = {{L"&laquo;", L"\u00ab"}, {L"&raquo;", L"\u00bb"}, {L"&mdash;", L"\u2014"},
                     {L"&ndash;", L"\u2013"}, {L"&hellip;", L"\u2026"}, {L"&quot;", L"\""},
                     {L"&nbsp;", L" "},       {L"&amp;", L"&"}};
    // "&amp;" is replaced last, so "&amp;quot;" ends as the text "&quot;" and not as a quote.
    for (const auto& entity : kEntities) {
        const std::wstring name = entity.entity;
        // The search resumes after the replaced character, so a replacement's own text is not
        // searched again.
        for (size_t at = text.find(name); at != std::wstring::npos; at = text.find(name, at + 1)) {
            text.replace(at, name.size(), entity.character);
        }
    }
    return text;
}

}  // namespace

bool ParseSearchPath(const std::wstring& path, SampleSearchQuery& query) {
    const std::vector<std::wstring> parts = Split(path, L'/');
    // "", words, from, to, publications, rubrics
    if (parts.size() != 6 || !parts[0].empty()) return false;
    std::wstring words;
    if (!DecodeWords(parts[1], words)) return false;
    query.words.clear();
    std::wstring word;
    // The appended space ends the last word, so it is kept too.
    for (const wchar_t c : Lower(words) + L" ") {
        if (std::iswspace(c)) {
            if (!word.empty()) query.words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    int32_t from = 0;
    int32_t to = 0;
    if (!SampleDayNumber(parts[2], from) || !SampleDayNumber(parts[3], to) || to < from) return false;
    // Both bounds count, so days 100 to 106 give 7 days.
    query.days = to - from + 1;
    return ParseIds(parts[4], query.publications) && ParseIds(parts[5], query.rubrics);
}

// Accepts "YYYYMMDD" or "YYYY-MM-DD"; the day of the month is only checked to lie between 1 and
// 31.
bool SampleDayNumber(const std::wstring& text, int32_t& day) {
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    if (text.size() == 8 && text.find_first_not_of(L"0123456789") == std::wstring::npos) {
        year = std::stoi(text.substr(0, 4));
        month = std::stoi(text.substr(4, 2));
        dayOfMonth = std::stoi(text.substr(6, 2));
    } else if (swscanf(text.c_str(), L"%4d-%2d-%2d", &year, &month, &dayOfMonth) != 3) {
        return false;
    }
    if (year < 1970 || month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > 31) return false;
    // Days from the civil date (proleptic Gregorian), counted from 1970-01-01.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    // Months count from March, so January (month 1, 1 + 9 = 10) gives (1530 + 2) / 5 = 306 days
    // before it.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + dayOfMonth - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    day = era * 146097 + dayOfEra - 719468;
    return true;
}

bool MatchesSearch(const SampleSearchQuery& query, const XmlNodeHandle& article, int32_t today) {
    if (!query.rubrics.empty() &&
        query.rubrics.count(ElementNumber(article.ChildByPath(L"Rubrics/Rubric/ID"))) == 0) {
        return false;
    }
    if (!query.publications.empty() &&
        query.publications.count(ElementNumber(article.ChildByName(L"PublishingID"))) == 0) {
        return false;
    }
    int32_t day = 0;
    // The article passes only if its day lies in the last query.days days up to today; with 7
    // days, today - 6 to today. A date that does not parse fails.
    if (!SampleDayNumber(ElementText(article.ChildByName(L"PubDate")), day) || day > today ||
        day <= today - query.days) {
        return false;
    }
    // Tags and entities are taken out of the title and full text only; the subtitle and
    // description are searched as stored.
    const std::wstring text =
        Lower(VisibleText(ElementText(article.ChildByName(L"Title"))) + L" " +
              ElementText(article.ChildByName(L"SubTitle")) + L" " +
              ElementText(article.ChildByName(L"Description")) + L" " +
              VisibleText(ElementText(article.ChildByName(L"FullText"))));
    // Every word must occur, also inside a longer word; a query without words lets every filtered
    // article pass.
    for (const std::wstring& word : query.words) {
        if (text.find(word) == std::wstring::npos) return false;
    }
    return true;
}
