#include "platform/html/CssStyleSheet.h"

#include <algorithm>
#include <cwctype>

namespace html {
namespace {

std::wstring Trim(const std::wstring& text) {
    size_t first = 0, last = text.size();
    while (first < last && iswspace(text[first])) ++first;
    while (last > first && iswspace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::wstring Lower(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
}

std::wstring WithoutComments(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, L"/*") == 0) {
            size_t close = text.find(L"*/", i + 2);
            if (close == std::wstring::npos) break;
            i = close + 2;
        } else if (text.compare(i, 4, L"<!--") == 0) {
            i += 4;
        } else if (text.compare(i, 3, L"-->") == 0) {
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The end of the block that starts after the "{" at pos (the position of its
// "}", or the text's end when it is cut off).
size_t BlockEnd(const std::wstring& text, size_t pos) {
    int depth = 1;
    for (; pos < text.size(); ++pos) {
        if (text[pos] == L'{') ++depth;
        if (text[pos] == L'}' && --depth == 0) return pos;
    }
    return text.size();
}

bool ParseSimple(const std::wstring& text, CssSimpleSelector& simple, int& specificity) {
    size_t i = 0;
    auto readName = [&]() {
        size_t start = i;
        while (i < text.size() && (iswalnum(text[i]) || text[i] == L'-' || text[i] == L'_')) ++i;
        return text.substr(start, i - start);
    };
    if (i < text.size() && text[i] == L'*') {
        ++i;
    } else {
        simple.tag = Lower(readName());
        if (!simple.tag.empty()) specificity += 1;
    }
    while (i < text.size()) {
        wchar_t kind = text[i++];
        std::wstring name = readName();
        if (name.empty()) return false;
        if (kind == L'.') {
            simple.classes.push_back(name);
            specificity += 100;
        } else if (kind == L'#') {
            simple.id = name;
            specificity += 10000;
        } else {
            return false;  // pseudo-classes, attributes and the like
        }
    }
    return true;
}

bool HasClass(const HtmlNode& node, const std::wstring& wanted) {
    const std::wstring* classes = node.Attribute(L"class");
    if (!classes) return false;
    size_t i = 0;
    while (i < classes->size()) {
        while (i < classes->size() && iswspace((*classes)[i])) ++i;
        size_t start = i;
        while (i < classes->size() && !iswspace((*classes)[i])) ++i;
        if (i > start && classes->compare(start, i - start, wanted) == 0) return true;
    }
    return false;
}

bool Matches(const CssSimpleSelector& simple, const HtmlNode& node) {
    if (!simple.tag.empty() && simple.tag != node.tag) return false;
    if (!simple.id.empty()) {
        const std::wstring* id = node.Attribute(L"id");
        if (!id || *id != simple.id) return false;
    }
    for (const auto& wanted : simple.classes) {
        if (!HasClass(node, wanted)) return false;
    }
    return true;
}

}  // namespace

std::vector<CssDeclaration> ParseDeclarations(const std::wstring& text) {
    std::vector<CssDeclaration> declarations;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t semicolon = text.find(L';', pos);
        if (semicolon == std::wstring::npos) semicolon = text.size();
        std::wstring item = text.substr(pos, semicolon - pos);
        pos = semicolon + 1;
        size_t colon = item.find(L':');
        if (colon == std::wstring::npos) continue;
        CssDeclaration declaration{Lower(Trim(item.substr(0, colon))), Trim(item.substr(colon + 1))};
        size_t important = Lower(declaration.value).find(L"!important");
        if (important != std::wstring::npos) declaration.value = Trim(declaration.value.substr(0, important));
        if (!declaration.property.empty()) declarations.push_back(std::move(declaration));
    }
    return declarations;
}

void CssStyleSheet::Parse(const std::wstring& text) {
    std::wstring clean = WithoutComments(text);
    size_t pos = 0;
    ParseBlock(clean, pos, false);
}

void CssStyleSheet::ParseBlock(const std::wstring& text, size_t& pos, bool nested) {
    while (pos < text.size()) {
        size_t open = text.find_first_of(nested ? L"{};}" : L"{;", pos);
        if (open == std::wstring::npos) {
            pos = text.size();
            return;
        }
        if (text[open] == L'}') {  // the end of the enclosing @media block
            pos = open + 1;
            return;
        }
        std::wstring prelude = Trim(text.substr(pos, open - pos));
        if (text[open] == L';') {  // @import, @charset and strays
            pos = open + 1;
            continue;
        }
        size_t close = BlockEnd(text, open + 1);
        if (!prelude.empty() && prelude[0] == L'@') {
            std::wstring lower = Lower(prelude);
            if (lower.compare(0, 6, L"@media") == 0 &&
                (lower.find(L"screen") != std::wstring::npos || lower.find(L"all") != std::wstring::npos)) {
                size_t inner = open + 1;
                std::wstring block = text.substr(0, close);
                ParseBlock(block, inner, true);
            }
        } else {
            AddRule(prelude, text.substr(open + 1, close - open - 1));
        }
        pos = close + 1;
    }
}

void CssStyleSheet::AddRule(const std::wstring& selectors, const std::wstring& block) {
    std::vector<CssDeclaration> declarations = ParseDeclarations(block);
    if (declarations.empty()) return;
    size_t pos = 0;
    while (pos <= selectors.size()) {
        size_t comma = selectors.find(L',', pos);
        if (comma == std::wstring::npos) comma = selectors.size();
        std::wstring group = selectors.substr(pos, comma - pos);
        pos = comma + 1;
        CssRule rule;
        bool valid = true;
        size_t i = 0;
        while (valid && i < group.size()) {
            while (i < group.size() && iswspace(group[i])) ++i;
            size_t start = i;
            while (i < group.size() && !iswspace(group[i])) ++i;
            if (i == start) break;
            CssSimpleSelector simple;
            valid = ParseSimple(group.substr(start, i - start), simple, rule.specificity);
            rule.chain.push_back(std::move(simple));
        }
        if (!valid || rule.chain.empty()) continue;
        rule.order = rules_.size();
        rule.declarations = declarations;
        rules_.push_back(std::move(rule));
    }
}

void CssStyleSheet::Match(const HtmlNode& element, std::vector<const CssRule*>& rules) const {
    size_t first = rules.size();
    for (const auto& rule : rules_) {
        if (!Matches(rule.chain.back(), element)) continue;
        // Descendant chains: each earlier selector must match some ancestor,
        // in order; matching the nearest ancestor first never misses one.
        size_t k = rule.chain.size() - 1;
        for (const HtmlNode* up = element.parent; up && k > 0; up = up->parent) {
            if (Matches(rule.chain[k - 1], *up)) --k;
        }
        if (k == 0) rules.push_back(&rule);
    }
    std::stable_sort(rules.begin() + first, rules.end(), [](const CssRule* a, const CssRule* b) {
        return a->specificity != b->specificity ? a->specificity < b->specificity : a->order < b->order;
    });
}

}  // namespace html
