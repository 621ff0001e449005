// The document tree that the layout engine works on: elements keep their
// tag, attributes, parent and children; text nodes keep their text with
// the character references already decoded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace html {

struct HtmlNode {
    std::wstring tag;  // lower case; empty for a text node
    std::vector<std::pair<std::wstring, std::wstring>> attributes;  // names lower case
    std::wstring text;  // a text node's text
    HtmlNode* parent = nullptr;
    std::vector<std::unique_ptr<HtmlNode>> children;
    uint32_t style = 0;  // an element's computed style: its index in the document's styles

    bool IsText() const { return tag.empty(); }
    // The attribute's value, or null when the element has none of that name.
    const std::wstring* Attribute(const wchar_t* name) const;
    // The text of the node and every descendant, in order.
    std::wstring InnerText() const;
};

// A parsed document: the body element (every visible node hangs below it,
// whatever the markup said about html, head and body), the text of every
// <style> element, wherever it stood, and the addresses of the linked style
// sheets (the engine never loads them; a host may).
struct HtmlTree {
    std::unique_ptr<HtmlNode> body;
    std::wstring styleText;
    std::vector<std::wstring> styleSheetLinks;
};

// How deep elements may nest; deeper ones are added to the deepest allowed
// element, so that no recursion over the tree can exhaust the stack.
constexpr size_t kMaxNesting = 200;

}  // namespace html
