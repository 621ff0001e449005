// Style sheets as the layout engine reads them: rules whose selectors are
// elements, classes, ids, groups of those and descendant and child chains; rules in
// @media blocks count while their queries hold for the view, other at-rules
// and selectors the engine does not know are skipped.
#pragma once

#include "platform/html/CssMediaQuery.h"
#include "platform/html/HtmlNode.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace html {

struct CssDeclaration {
    std::wstring property;  // lower case
    std::wstring value;     // trimmed, without "!important"
};

struct CssSimpleSelector {
    std::wstring tag;  // empty or "*": any element
    std::wstring id;
    std::vector<std::wstring> classes;
    bool child = false;  // stands after ">": its element is the previous one's child, not just a descendant
};

struct CssRule {
    std::vector<CssSimpleSelector> chain;  // outermost first; the last one names the element
    int specificity = 0;
    size_t order = 0;
    int media = -1;  // the innermost @media block around the rule, or -1
    std::vector<CssDeclaration> declarations;
};

// The declarations of a style attribute or a rule's block.
std::vector<CssDeclaration> ParseDeclarations(const std::wstring& text);

class CssStyleSheet {
public:
    // Adds the sheet's rules after those already read.
    void Parse(const std::wstring& text);
    // Asks the @media blocks about the view; true when that changed which
    // rules count.
    bool SetViewport(const CssViewport& viewport);
    // The rules that apply to the element, weakest first.
    void Match(const HtmlNode& element, std::vector<const CssRule*>& rules) const;

private:
    struct MediaBlock {
        int parent;  // the enclosing block, or -1
        CssMediaQueryList queries;
    };
    using RuleIndex = std::unordered_map<std::wstring, std::vector<size_t>>;

    void AddRule(const std::wstring& selectors, const std::wstring& block, int media);
    bool MediaHolds(size_t block) const;

    std::vector<CssRule> rules_;
    std::vector<MediaBlock> media_;
    std::vector<char> mediaHolds_;  // per block, for viewport_
    CssViewport viewport_;
    // Each rule is filed once, under what its last selector needs most
    // narrowly: its id, else its first class, else its tag, else nothing.
    RuleIndex byId_, byClass_, byTag_;
    std::vector<size_t> anyElement_;
};

}  // namespace html
