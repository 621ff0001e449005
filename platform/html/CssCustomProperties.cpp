/*
 * Keeps each element's custom properties as a chain: a set holds only what the element itself
 * declares and points to the set it inherits. Declare gathers "--" declarations from the rules,
 * then the style attribute, keeps the last of each name, sorted, and links the result to outer.
 * Substitute replaces var() references through Replace, which recurses into values and fallbacks
 * under a depth limit and one reference count per call.
 */
#include "platform/html/CssCustomProperties.h"

#include <algorithm>
#include <cwctype>

namespace html {

std::shared_ptr<const CustomProperties> CustomProperties::Declare(std::shared_ptr<const CustomProperties> outer,
                                                                  const std::vector<const CssRule*>& rules,
                                                                  std::shared_ptr<const CssDeclarations> inlineStyle) {
    std::vector<Own> own;
    auto take = [&](const CssDeclarations& list) {
        for (const CssDeclaration& d : list) {
            // The views point into the declarations, which must outlive the set; the style
            // attribute's are held by kept_.
            if (d.property.size() > 2 && d.property[0] == L'-' && d.property[1] == L'-') own.push_back({d.property, d.value});
        }
    };
    for (const CssRule* rule : rules) take(*rule->declarations);
    if (inlineStyle) take(*inlineStyle);
    // Nothing declared: the element shares its parent's set, so the chain grows only where
    // properties are set.
    if (own.empty()) return outer;
    // Of one name the last declared wins: a stable sort keeps their order.
    std::stable_sort(own.begin(), own.end(), [](const Own& a, const Own& b) { return a.name < b.name; });
    std::vector<Own> last;
    for (size_t i = 0; i < own.size(); ++i) {
        // Keeps the last of each run of equal names: a rule's --a: 1 and the style attribute's
        // --a: 2 sort in that order, so 2 is kept.
        if (i + 1 == own.size() || own[i + 1].name != own[i].name) last.push_back(own[i]);
    }
    auto properties = std::make_shared<CustomProperties>();
    properties->outer_ = std::move(outer);
    properties->own_ = std::move(last);
    properties->kept_ = std::move(inlineStyle);
    return properties;
}

const CustomProperties::Own* CustomProperties::Find(std::wstring_view name, const CustomProperties*& where) const {
    // Nearer sets are searched first, so an element's own declaration hides an inherited one.
    for (const CustomProperties* at = this; at; at = at->outer_.get()) {
        auto found = std::lower_bound(at->own_.begin(), at->own_.end(), name,
                                      [](const Own& own, std::wstring_view wanted) { return own.name < wanted; });
        if (found != at->own_.end() && found->name == name) {
            where = at;
            return &*found;
        }
    }
    return nullptr;
}

bool CustomProperties::Substitute(const CustomProperties* properties, std::wstring_view text, std::wstring& out) {
    out.clear();
    Walk walk;
    return Replace(properties, text, out, 0, walk);
}

bool CustomProperties::Replace(const CustomProperties* properties, std::wstring_view text, std::wstring& out, int depth,
                               Walk& walk) {
    auto trim = [](std::wstring_view part) {
        const size_t a = part.find_first_not_of(L" \t\r\n");
        if (a == std::wstring_view::npos) return std::wstring_view();
        return part.substr(a, part.find_last_not_of(L" \t\r\n") - a + 1);
    };
    size_t pos = 0;
    for (;;) {
        // Only as much of the text is looked through as the value may still
        // take: a longer one is refused before the rest of it is read.
        const size_t room = kMaxValue - out.size();
        // The four extra characters let a "var(" that starts right at the limit still be found.
        const std::wstring_view window = text.substr(0, std::min(text.size(), pos + room + 4));
        size_t at = pos;
        while ((at = window.find(L"var(", at)) != std::wstring_view::npos) {
            const wchar_t before = at > 0 ? text[at - 1] : L' ';
            // A "var(" after a letter, digit, '-' or '_', as in "myvar(", is skipped and the
            // search goes on.
            if (!iswalnum(before) && before != L'-' && before != L'_') break;  // not part of a longer name
            at += 4;
        }
        const size_t partEnd = at == std::wstring_view::npos ? text.size() : at;
        if (partEnd - pos > room) return false;
        out.append(text.substr(pos, partEnd - pos));
        if (at == std::wstring_view::npos) return true;
        // The count is shared across the whole call, so many references fail even when none nest
        // deeply.
        if (++walk.references > kMaxReferences || depth >= kMaxDepth) return false;
        // The reference's end: its closing parenthesis, nested ones skipped,
        // within what a value may hold.
        const size_t last = std::min(text.size(), at + 4 + kMaxValue);
        size_t end = at + 4;
        for (int open = 1; end < last; ++end) {
            if (text[end] == L'(') ++open;
            if (text[end] == L')' && --open == 0) break;
        }
        if (end >= last) return false;
        const std::wstring_view inside = text.substr(at + 4, end - at - 4);
        const size_t comma = inside.find(L',');
        // The name is what comes before the first comma; everything after it, commas included, is
        // the fallback.
        std::wstring name(trim(inside.substr(0, comma)));
        for (wchar_t& c : name) c = static_cast<wchar_t>(towlower(c));
        const CustomProperties* where = nullptr;
        const Own* found = properties ? properties->Find(name, where) : nullptr;
        // A property that cannot be resolved (a cycle) counts as missing.
        const size_t mark = out.size();
        // A found value is resolved among the properties that declared it. On failure its partial
        // output is cut back before the fallback is tried, so a cycle such as --a: var(--a) fails
        // at depth 16.
        if (!found || !Replace(where, found->value, out, depth + 1, walk)) {
            out.resize(mark);
            if (comma == std::wstring_view::npos) return false;
            // The fallback is resolved where the reference stood.
            if (!Replace(properties, trim(inside.substr(comma + 1)), out, depth + 1, walk)) return false;
        }
        pos = end + 1;
    }
}

}  // namespace html
