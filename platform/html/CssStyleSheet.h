// Style sheets as the layout engine reads them: rules whose selectors are
// elements, classes, ids, groups of those and descendant chains; @media
// blocks for the screen (or all media) count, other at-rules and selectors
// the engine does not know are skipped.
#pragma once

#include "platform/html/HtmlNode.h"

#include <string>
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
};

struct CssRule {
    std::vector<CssSimpleSelector> chain;  // outermost first; the last one names the element
    int specificity = 0;
    size_t order = 0;
    std::vector<CssDeclaration> declarations;
};

// The declarations of a style attribute or a rule's block.
std::vector<CssDeclaration> ParseDeclarations(const std::wstring& text);

class CssStyleSheet {
public:
    // Adds the sheet's rules after those already read.
    void Parse(const std::wstring& text);
    // The rules that apply to the element, weakest first.
    void Match(const HtmlNode& element, std::vector<const CssRule*>& rules) const;

private:
    void ParseBlock(const std::wstring& text, size_t& pos, bool nested);
    void AddRule(const std::wstring& selectors, const std::wstring& block);

    std::vector<CssRule> rules_;
};

}  // namespace html
