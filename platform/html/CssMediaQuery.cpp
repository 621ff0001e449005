/*
 * Small text helpers shared by the CSS code, and media query lists. The constructor lowercases the
 * list and splits it at commas. It parses each query into a media-type flag, an optional negation,
 * and width, height and orientation features. Matches holds if any understood query holds for the
 * viewport: a query that could not be parsed never matches, and an empty list always does.
 */
#include "platform/html/CssMediaQuery.h"

#include <cwchar>
#include <cwctype>

namespace html {

// All-whitespace text gives an empty string.
std::wstring TrimCss(const std::wstring& text) {
    size_t first = 0, last = text.size();
    while (first < last && iswspace(text[first])) ++first;
    while (last > first && iswspace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::wstring LowerCss(std::wstring text) {
    // Style text is mostly ASCII, which needs no call to the C library.
    for (auto& c : text) {
        if (c < 0x80) {
            if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + (L'a' - L'A'));
        } else {
            // Non-ASCII characters go through towlower, whose result follows the current C locale.
            c = static_cast<wchar_t>(towlower(c));
        }
    }
    return text;
}

std::vector<std::wstring> SplitCssList(const std::wstring& text) {
    std::vector<std::wstring> pieces;
    size_t pos = 0;
    // Runs once past the last comma, so "a," gives "a" and "", and empty text gives one empty
    // piece. Commas inside parentheses split too.
    while (pos <= text.size()) {
        size_t comma = text.find(L',', pos);
        if (comma == std::wstring::npos) comma = text.size();
        pieces.push_back(text.substr(pos, comma - pos));
        pos = comma + 1;
    }
    return pieces;
}

namespace {

// A length of a media feature in CSS pixels; em are of the initial 16px.
bool ParseMediaLength(const std::wstring& text, double& pixels) {
    wchar_t* end = nullptr;
    double v = wcstod(text.c_str(), &end);
    if (end == text.c_str()) return false;
    std::wstring unit = TrimCss(end);
    // A bare number is accepted only when it is zero. With em at 16px, 30em gives 480 and 12pt
    // gives 16.
    if (unit == L"px" || (unit.empty() && v == 0)) pixels = v;
    else if (unit == L"em" || unit == L"rem") pixels = v * 16;
    else if (unit == L"pt") pixels = v * 96 / 72;
    else if (unit == L"in") pixels = v * 96;
    else if (unit == L"cm") pixels = v * 96 / 2.54;
    else if (unit == L"mm") pixels = v * 96 / 25.4;
    else return false;
    return true;
}

}  // namespace

CssMediaQueryList::CssMediaQueryList(const std::wstring& text) {
    const std::wstring lower = LowerCss(text);
    // A blank list leaves no queries, and Matches then holds for every viewport.
    if (TrimCss(lower).empty()) return;
    for (const std::wstring& query : SplitCssList(lower)) queries_.push_back(ParseQuery(TrimCss(query)));
}

CssMediaQueryList::Query CssMediaQueryList::ParseQuery(const std::wstring& text) {
    Query query;
    size_t i = 0;
    bool expectFeature = false;  // after "and"
    bool first = true;
    // Reads an optional only or not, then a media type or a parenthesised feature, then features
    // joined by and.
    while (i < text.size() && query.understood) {
        while (i < text.size() && iswspace(text[i])) ++i;
        if (i == text.size()) break;
        if (text[i] == L'(') {
            size_t close = text.find(L')', i);
            Feature feature{};
            // A feature must open the query or follow "and"; an unclosed or unknown feature makes
            // the whole query not understood.
            if (close == std::wstring::npos || (!first && !expectFeature) ||
                !ParseFeature(text.substr(i + 1, close - i - 1), feature)) {
                query.understood = false;
                break;
            }
            query.features.push_back(feature);
            i = close + 1;
            expectFeature = false;
            first = false;
            continue;
        }
        size_t start = i;
        while (i < text.size() && !iswspace(text[i]) && text[i] != L'(') ++i;
        std::wstring word = text.substr(start, i - start);
        if (word == L"and" && !first && !expectFeature) {
            expectFeature = true;
        } else if (first && (word == L"only" || word == L"not") && !query.negated) {
            query.negated = word == L"not";
        } else if (first && (word == L"screen" || word == L"all")) {
            first = false;
        } else if (first && (word == L"print" || word == L"speech" || word == L"handheld" || word == L"tv" ||
                             word == L"projection" || word == L"aural" || word == L"braille" ||
                             word == L"embossed" || word == L"tty")) {
            // Other media types still parse, but such a query can hold only when negated, as "not
            // print" does.
            query.forScreen = false;
            first = false;
        } else {
            // Any other word, such as a second media type or an "and" at the start, leaves the
            // query not understood.
            query.understood = false;
        }
    }
    // A trailing "and", or a "not" with nothing after it, is incomplete.
    if (expectFeature || (first && query.negated)) query.understood = false;
    return query;
}

bool CssMediaQueryList::ParseFeature(const std::wstring& text, Feature& feature) {
    // A feature with no colon, such as (color), is not read.
    size_t colon = text.find(L':');
    if (colon == std::wstring::npos) return false;
    std::wstring name = TrimCss(text.substr(0, colon));
    std::wstring value = TrimCss(text.substr(colon + 1));
    if (name == L"orientation") {
        if (value != L"portrait" && value != L"landscape") return false;
        feature = {value == L"portrait" ? Feature::Portrait : Feature::Landscape, 0};
        return true;
    }
    // The viewer fills its screen: the device's size is the view's.
    static const struct { const wchar_t* name; Feature::Kind kind; } kNames[] = {
        {L"width", Feature::Width}, {L"min-width", Feature::MinWidth}, {L"max-width", Feature::MaxWidth},
        {L"height", Feature::Height}, {L"min-height", Feature::MinHeight}, {L"max-height", Feature::MaxHeight},
        {L"device-width", Feature::Width}, {L"min-device-width", Feature::MinWidth},
        {L"max-device-width", Feature::MaxWidth}, {L"device-height", Feature::Height},
        {L"min-device-height", Feature::MinHeight}, {L"max-device-height", Feature::MaxHeight},
    };
    for (const auto& known : kNames) {
        if (name == known.name) {
            feature.kind = known.kind;
            // A value that is not a length refuses the feature.
            return ParseMediaLength(value, feature.value);
        }
    }
    return false;
}

bool CssMediaQueryList::Matches(const CssViewport& viewport) const {
    if (queries_.empty()) return true;
    for (const auto& query : queries_) {
        // Without a known viewport, only queries of a media type alone are weighed; those with
        // features are skipped.
        if (!query.understood || (!viewport.known && !query.features.empty())) continue;
        bool holds = query.forScreen;
        for (const auto& f : query.features) {
            switch (f.kind) {
                case Feature::MinWidth: holds = holds && viewport.width >= f.value; break;
                case Feature::MaxWidth: holds = holds && viewport.width <= f.value; break;
                case Feature::Width: holds = holds && viewport.width == f.value; break;
                case Feature::MinHeight: holds = holds && viewport.height >= f.value; break;
                case Feature::MaxHeight: holds = holds && viewport.height <= f.value; break;
                case Feature::Height: holds = holds && viewport.height == f.value; break;
                // A square viewport counts as portrait.
                case Feature::Portrait: holds = holds && viewport.height >= viewport.width; break;
                case Feature::Landscape: holds = holds && viewport.height < viewport.width; break;
            }
        }
        // Negation flips the result: for "not print", holds stays false, which differs from
        // negated, so the query matches. Any one query holding is enough.
        if (holds != query.negated) return true;
    }
    return false;
}

}  // namespace html
