// Style sheets as the layout engine reads them: rules whose selectors are
// elements, classes, ids, groups of those and descendant and child chains,
// and the box generated after an element's content (::after); rules in
// @media blocks count while their queries hold for the view, other at-rules
// and selectors the engine does not know are skipped.
#pragma once

#include "platform/html/CssMediaQuery.h"
#include "platform/html/HtmlNode.h"
#include "platform/html/WorkBudget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace html {

struct CssDeclaration {
    std::wstring property;  // lower case
    std::wstring value;     // trimmed, without "!important"
    std::wstring lower;     // the value in lower case, read by most properties
};

using CssDeclarations = std::vector<CssDeclaration>;

// A tag, id or class as one number, so that an element's ancestors can be
// asked about in constant time; kinds: 't' tag, '#' id, '.' class.
uint64_t CssKey(wchar_t kind, std::wstring_view name);

// The tags, ids and classes of the elements around the one being styled,
// counted as the tree is walked down and up again.
class AncestorKeys {
public:
    // Each tells how many keys it filed or took out.
    size_t Enter(const HtmlNode& element) { return Change(element, 1); }
    size_t Leave(const HtmlNode& element) { return Change(element, -1); }
    bool Has(uint64_t key) const { return counts_.count(key) != 0; }
    size_t Distinct() const { return counts_.size(); }
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (const auto& entry : counts_) visit(entry.first);
    }

private:
    size_t Change(const HtmlNode& element, int by);
    std::unordered_map<uint64_t, int> counts_;
};

struct CssSimpleSelector {
    std::wstring tag;  // empty or "*": any element
    std::wstring id;
    std::vector<std::wstring> classes;
    bool child = false;  // stands after ">": its element is the previous one's child, not just a descendant
    bool after = false;  // ends in ::after: names the box generated after its element's content
};

struct CssRule {
    std::vector<CssSimpleSelector> chain;  // outermost first; the last one names the element
    int specificity = 0;
    size_t order = 0;
    int media = -1;  // the innermost @media block around the rule, or -1
    bool after = false;  // styles the box generated after the element's content, not the element
    // Shared by the rules of one group of selectors.
    std::shared_ptr<const CssDeclarations> declarations;
};

// The declarations of a style attribute or a rule's block.
CssDeclarations ParseDeclarations(const std::wstring& text);

class CssStyleSheet {
public:
    // Adds the sheet's rules after those already read. The budget, when
    // given, is charged for the text and the rules read; false when it was
    // spent before the end of the sheet, whose rest is then left out.
    bool Parse(const std::wstring& text, WorkBudget* budget = nullptr);
    // Asks the @media blocks about the view; true when that changed which
    // rules count.
    bool SetViewport(const CssViewport& viewport);
    // The rules that apply to the element, weakest first. ancestors are
    // those of the element (null: read from the tree); the budget, when
    // given, is charged for each rule tried and each ancestor looked at.
    void Match(const HtmlNode& element, const AncestorKeys* ancestors, WorkBudget* budget,
               std::vector<const CssRule*>& rules) const;

private:
    struct MediaBlock {
        int parent;  // the enclosing block, or -1
        CssMediaQueryList queries;
    };
    // The rules filed under one key of their last selector: those whose
    // outer selectors name nothing, and the others under the key of their
    // nearest outer selector that names something, which some ancestor of
    // a matching element must have.
    struct Filed {
        std::vector<size_t> anyAncestors;
        std::unordered_map<uint64_t, std::vector<size_t>> byAncestor;
    };
    using RuleIndex = std::unordered_map<std::wstring, Filed>;

    // False when the budget was spent before the last selector of the group.
    bool AddRule(const std::wstring& selectors, const std::wstring& block, int media, WorkBudget* budget);
    bool MediaHolds(size_t block) const;

    std::vector<CssRule> rules_;
    std::vector<MediaBlock> media_;
    std::vector<char> mediaHolds_;  // per block, for viewport_
    CssViewport viewport_;
    // Each rule is filed once, under what its last selector needs most
    // narrowly: its id, else its first class, else its tag, else nothing.
    RuleIndex byId_, byClass_, byTag_;
    Filed anyElement_;
};

}  // namespace html
