#include "platform/html/CssStyleSheet.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

namespace html {
namespace {

std::wstring WithoutComments(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // What cannot start a comment or its marks is copied in one piece.
        const size_t mark = text.find_first_of(L"/<-", i);
        out.append(text, i, mark == std::wstring::npos ? std::wstring::npos : mark - i);
        if (mark == std::wstring::npos) break;
        i = mark;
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
    if (text == L":root") {  // the html element, as a class weighs
        simple.tag = L"html";
        specificity += 100;
        return true;
    }
    size_t i = 0;
    auto readName = [&]() {
        size_t start = i;
        while (i < text.size() && (iswalnum(text[i]) || text[i] == L'-' || text[i] == L'_')) ++i;
        return text.substr(start, i - start);
    };
    if (i < text.size() && text[i] == L'*') {
        ++i;
    } else {
        simple.tag = LowerCss(readName());
        if (!simple.tag.empty()) specificity += 1;
    }
    while (i < text.size()) {
        wchar_t kind = text[i++];
        std::wstring name = readName();
        if (kind == L':' && name.empty() && i < text.size() && text[i] == L':') {  // "::", a pseudo-element
            ++i;
            name = readName();
        }
        if (kind == L':' && LowerCss(name) == L"after" && i == text.size()) {
            simple.after = true;
            return true;
        }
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

// Calls take(name) for each class the element names, until it returns true;
// true when one did.
template <typename Take>
bool ForEachClass(const HtmlNode& node, Take&& take) {
    const std::wstring* text = node.Attribute(L"class");
    if (!text) return false;
    size_t i = 0;
    while (i < text->size()) {
        while (i < text->size() && iswspace((*text)[i])) ++i;
        size_t start = i;
        while (i < text->size() && !iswspace((*text)[i])) ++i;
        if (i > start && take(std::wstring_view(*text).substr(start, i - start))) return true;
    }
    return false;
}

bool HasClass(const HtmlNode& node, const std::wstring& wanted) {
    return ForEachClass(node, [&](std::wstring_view name) { return name == wanted; });
}

// The element's classes, sorted once so that each rule asks in log time.
std::vector<std::wstring> ClassesOf(const HtmlNode& node) {
    std::vector<std::wstring> classes;
    ForEachClass(node, [&](std::wstring_view name) {
        classes.emplace_back(name);
        return false;
    });
    std::sort(classes.begin(), classes.end());
    classes.erase(std::unique(classes.begin(), classes.end()), classes.end());
    return classes;
}

bool MatchesIdAndTag(const CssSimpleSelector& simple, const HtmlNode& node) {
    if (!simple.tag.empty() && simple.tag != node.tag) return false;
    if (!simple.id.empty()) {
        const std::wstring* id = node.Attribute(L"id");
        if (!id || *id != simple.id) return false;
    }
    return true;
}

bool Matches(const CssSimpleSelector& simple, const HtmlNode& node) {
    if (!MatchesIdAndTag(simple, node)) return false;
    for (const auto& wanted : simple.classes) {
        if (!HasClass(node, wanted)) return false;
    }
    return true;
}

// Whether the element's ancestors match the chain's earlier selectors (the
// last one matched the element). Each selector after a space matches the
// nearest ancestor that it can; when a ">" later finds no parent to match,
// the last such selector moves on to a farther ancestor. Going back further
// than that one could find nothing new, so each element is asked about a
// chain in about linear time.
bool MatchesAncestors(const std::vector<CssSimpleSelector>& chain, const HtmlNode& element, size_t& work) {
    struct Retry {
        size_t k = 0;  // the selector after the space
        const HtmlNode* from = nullptr;  // the ancestor its predecessor matched last
    } retry;
    size_t k = chain.size() - 1;
    const HtmlNode* node = &element;
    while (k > 0) {
        if (chain[k].child) {
            const HtmlNode* parent = node->parent;
            ++work;
            if (parent && Matches(chain[k - 1], *parent)) {
                node = parent;
                --k;
                continue;
            }
            if (!retry.from) return false;
            k = retry.k;
            node = retry.from;
        }
        const HtmlNode* up = node->parent;
        while (up && (++work, !Matches(chain[k - 1], *up))) up = up->parent;
        if (!up) return false;
        retry = {k, up};
        node = up;
        --k;
    }
    return true;
}

// The key that an element must have for the selector to match it, the
// narrowest one it names; 0 when it names none.
uint64_t KeyOf(const CssSimpleSelector& simple) {
    if (!simple.id.empty()) return CssKey(L'#', simple.id);
    if (!simple.classes.empty()) return CssKey(L'.', simple.classes.front());
    if (!simple.tag.empty()) return CssKey(L't', simple.tag);
    return 0;
}

}  // namespace

uint64_t CssKey(wchar_t kind, std::wstring_view name) {
    // FNV-1a: a collision only makes a rule be tried that cannot match.
    uint64_t hash = 14695981039346656037ull ^ static_cast<uint64_t>(kind);
    hash *= 1099511628211ull;
    for (wchar_t c : name) {
        hash ^= static_cast<uint64_t>(c);
        hash *= 1099511628211ull;
    }
    return hash == 0 ? 1 : hash;
}

size_t AncestorKeys::Change(const HtmlNode& element, int by) {
    size_t changed = 0;
    auto change = [&](uint64_t key) {
        ++changed;
        auto entry = counts_.emplace(key, 0).first;
        entry->second += by;
        if (entry->second <= 0) counts_.erase(entry);
    };
    change(CssKey(L't', element.tag.str()));
    if (const std::wstring* id = element.Attribute(L"id")) change(CssKey(L'#', *id));
    // A class named twice counts twice, and is taken away twice.
    ForEachClass(element, [&](std::wstring_view name) {
        change(CssKey(L'.', name));
        return false;
    });
    return changed;
}

CssDeclarations ParseDeclarations(const std::wstring& text) {
    CssDeclarations declarations;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t semicolon = text.find(L';', pos);
        if (semicolon == std::wstring::npos) semicolon = text.size();
        std::wstring item = text.substr(pos, semicolon - pos);
        pos = semicolon + 1;
        size_t colon = item.find(L':');
        if (colon == std::wstring::npos) continue;
        CssDeclaration declaration{LowerCss(TrimCss(item.substr(0, colon))), TrimCss(item.substr(colon + 1)), {}};
        declaration.lower = LowerCss(declaration.value);
        size_t important = declaration.lower.find(L"!important");
        if (important != std::wstring::npos) {
            declaration.value = TrimCss(declaration.value.substr(0, important));
            declaration.lower = LowerCss(declaration.value);
        }
        if (!declaration.property.empty()) declarations.push_back(std::move(declaration));
    }
    return declarations;
}

bool CssStyleSheet::Parse(const std::wstring& text, WorkBudget* budget) {
    // Its comments are taken out of a copy of the whole text first.
    if (budget) budget->ChargeText(text.size());
    std::wstring clean = WithoutComments(text);
    // The @media blocks open at pos, innermost last: nesting costs memory,
    // never stack.
    std::vector<int> open;
    size_t pos = 0;
    while (pos < clean.size()) {
        size_t stop = clean.find_first_of(open.empty() ? L"{;" : L"{;}", pos);
        if (stop == std::wstring::npos) break;
        // Each part is charged by its text before it is read: the prelude
        // here, a rule's block below. Past the budget the rest of the
        // sheet is left out.
        if (budget) {
            if (budget->Spent()) return false;
            budget->ChargeText(stop + 1 - pos);
        }
        if (clean[stop] == L'}') {  // the end of the innermost @media block
            open.pop_back();
            pos = stop + 1;
            continue;
        }
        if (clean[stop] == L';') {  // @import, @charset and strays
            pos = stop + 1;
            continue;
        }
        std::wstring prelude = TrimCss(clean.substr(pos, stop - pos));
        if (LowerCss(prelude.substr(0, 6)) == L"@media") {
            media_.push_back({open.empty() ? -1 : open.back(), CssMediaQueryList(prelude.substr(6))});
            mediaHolds_.push_back(MediaHolds(media_.size() - 1));
            open.push_back(static_cast<int>(media_.size() - 1));
            pos = stop + 1;
            continue;
        }
        const size_t close = BlockEnd(clean, stop + 1);
        // A block costs its text, and as much again as three selectors do
        // to be split, kept and filed.
        if (budget) {
            budget->ChargeText(close - stop);
            budget->Charge(Work::Sheet, 3);
        }
        if (prelude.empty() || prelude[0] != L'@') {
            if (!AddRule(prelude, clean.substr(stop + 1, close - stop - 1), open.empty() ? -1 : open.back(), budget)) {
                return false;
            }
        }
        pos = close + 1;
    }
    return true;
}

bool CssStyleSheet::MediaHolds(size_t block) const {
    const MediaBlock& media = media_[block];
    return (media.parent < 0 || mediaHolds_[media.parent]) && media.queries.Matches(viewport_);
}

bool CssStyleSheet::SetViewport(const CssViewport& viewport) {
    viewport_ = viewport;
    bool changed = false;
    for (size_t i = 0; i < media_.size(); ++i) {  // enclosing blocks come first
        char holds = MediaHolds(i);
        changed = changed || holds != mediaHolds_[i];
        mediaHolds_[i] = holds;
    }
    return changed;
}

bool CssStyleSheet::AddRule(const std::wstring& selectors, const std::wstring& block, int media, WorkBudget* budget) {
    // One block for every selector of the group: a long group costs its
    // rules, not copies of the block.
    auto declarations = std::make_shared<const CssDeclarations>(ParseDeclarations(block));
    if (declarations->empty()) return true;
    // The groups are read one at a time, so that the budget ends a group
    // of millions before the rest of it is split.
    for (size_t start = 0; start <= selectors.size();) {
        const size_t comma = std::min(selectors.find(L',', start), selectors.size());
        const std::wstring group = selectors.substr(start, comma - start);
        start = comma + 1;
        if (budget) {
            if (budget->Spent()) return false;
            budget->Charge(Work::Sheet);
        }
        CssRule rule;
        bool valid = true;
        bool child = false;  // a ">" stood before the next selector
        size_t i = 0;
        while (valid && i < group.size()) {
            while (i < group.size() && iswspace(group[i])) ++i;
            if (i < group.size() && group[i] == L'>') {
                // Only between two selectors, and one at a time.
                valid = !rule.chain.empty() && !child;
                child = true;
                ++i;
                continue;
            }
            size_t start = i;
            while (i < group.size() && !iswspace(group[i]) && group[i] != L'>') ++i;
            if (i == start) break;
            CssSimpleSelector simple;
            valid = ParseSimple(group.substr(start, i - start), simple, rule.specificity);
            simple.child = child;
            child = false;
            rule.chain.push_back(std::move(simple));
        }
        // Each selector read is charged, as each rule of the group above: a
        // group of a million short selectors costs what its rules do, not
        // its text.
        if (budget) budget->Charge(Work::Sheet, rule.chain.size());
        // ::after names no element an outer selector could stand for.
        for (size_t k = 0; valid && k + 1 < rule.chain.size(); ++k) valid = !rule.chain[k].after;
        if (!valid || child || rule.chain.empty()) continue;
        rule.after = rule.chain.back().after;
        rule.order = rules_.size();
        rule.media = media;
        rule.declarations = declarations;
        const CssSimpleSelector& last = rule.chain.back();
        Filed& filed = !last.id.empty()          ? byId_[last.id]
                       : !last.classes.empty()   ? byClass_[last.classes.front()]
                       : !last.tag.empty()       ? byTag_[last.tag]
                                                 : anyElement_;
        uint64_t outer = 0;
        for (size_t k = rule.chain.size() - 1; k > 0 && outer == 0; --k) outer = KeyOf(rule.chain[k - 1]);
        if (outer == 0) filed.anyAncestors.push_back(rule.order);
        else filed.byAncestor[outer].push_back(rule.order);
        rules_.push_back(std::move(rule));
    }
    return true;
}

void CssStyleSheet::Match(const HtmlNode& element, const AncestorKeys* ancestors, WorkBudget* budget,
                          std::vector<const CssRule*>& rules) const {
    AncestorKeys read;
    if (!ancestors) {
        for (const HtmlNode* up = element.parent; up; up = up->parent) read.Enter(*up);
        ancestors = &read;
    }
    size_t first = rules.size();
    size_t work = 0;
    const std::vector<std::wstring> classes = ClassesOf(element);
    auto consider = [&](const std::vector<size_t>& filed) {
        work += filed.size();
        for (size_t index : filed) {
            const CssRule& rule = rules_[index];
            if (rule.media >= 0 && !mediaHolds_[rule.media]) continue;
            const CssSimpleSelector& last = rule.chain.back();
            if (!MatchesIdAndTag(last, element)) continue;
            bool hasClasses = true;
            for (const auto& wanted : last.classes) {
                hasClasses = hasClasses && std::binary_search(classes.begin(), classes.end(), wanted);
            }
            if (!hasClasses) continue;
            if (MatchesAncestors(rule.chain, element, work)) rules.push_back(&rule);
        }
    };
    // Only the rules whose nearest outer selector names a key that some
    // ancestor has are tried, asked from the smaller side.
    auto considerFiled = [&](const Filed& filed) {
        consider(filed.anyAncestors);
        if (filed.byAncestor.empty()) return;
        if (filed.byAncestor.size() <= ancestors->Distinct()) {
            work += filed.byAncestor.size();
            for (const auto& entry : filed.byAncestor) {
                if (ancestors->Has(entry.first)) consider(entry.second);
            }
        } else {
            work += ancestors->Distinct();
            ancestors->ForEach([&](uint64_t key) {
                auto found = filed.byAncestor.find(key);
                if (found != filed.byAncestor.end()) consider(found->second);
            });
        }
    };
    auto filedUnder = [&](const RuleIndex& index, const std::wstring& key) {
        auto found = index.find(key);
        if (found != index.end()) considerFiled(found->second);
    };
    considerFiled(anyElement_);
    filedUnder(byTag_, element.tag);
    if (const std::wstring* id = element.Attribute(L"id")) filedUnder(byId_, *id);
    for (const auto& name : classes) filedUnder(byClass_, name);
    if (budget) {
        budget->Charge(Work::Rule, work);
        budget->Charge(Work::Key, classes.size());  // each class split out, sorted and looked up
    }
    std::sort(rules.begin() + first, rules.end(), [](const CssRule* a, const CssRule* b) {
        return a->specificity != b->specificity ? a->specificity < b->specificity : a->order < b->order;
    });
}

}  // namespace html
