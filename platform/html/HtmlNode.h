// The document tree that the layout engine works on: elements keep their
// tag, attributes, parent and children; text nodes keep their text with
// the character references already decoded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace html {

// An element's name, lower case: a pointer to the one copy its tree keeps,
// so that a million cells do not keep a million copies of "td".
class TagName {
public:
    TagName() = default;
    explicit TagName(const std::wstring* name) : name_(name) {}
    const std::wstring& str() const { return name_ ? *name_ : None(); }
    operator const std::wstring&() const { return str(); }
    bool empty() const { return str().empty(); }

private:
    static const std::wstring& None() {
        static const std::wstring none;
        return none;
    }
    const std::wstring* name_ = nullptr;
};

inline bool operator==(const TagName& a, const TagName& b) { return a.str() == b.str(); }
inline bool operator==(const TagName& a, const std::wstring& b) { return a.str() == b; }
inline bool operator==(const TagName& a, const wchar_t* b) { return a.str() == b; }
inline bool operator!=(const TagName& a, const std::wstring& b) { return !(a == b); }
inline bool operator!=(const TagName& a, const wchar_t* b) { return !(a == b); }
inline bool operator!=(const std::wstring& a, const TagName& b) { return !(b == a); }

struct HtmlNode {
    TagName tag;  // empty for a text node
    std::vector<std::pair<std::wstring, std::wstring>> attributes;  // names lower case
    std::wstring text;  // a text node's text
    HtmlNode* parent = nullptr;
    std::vector<HtmlNode*> children;  // owned by the tree's NodePool
    uint32_t style = 0;  // an element's computed style: its index in the document's styles

    bool IsText() const { return tag.empty(); }
    // The attribute's value, or null when the element has none of that name.
    const std::wstring* Attribute(const wchar_t* name) const;
    // The text of the node and every descendant, in order.
    std::wstring InnerText() const;
};

// The nodes of one tree, allocated in blocks that grow as the tree does:
// a page of a million table cells then costs a few hundred allocations
// instead of millions, and nodes keep their addresses for the tree's life.
class NodePool {
public:
    HtmlNode* New();
    size_t Count() const { return count_; }

private:
    static constexpr size_t kFirstBlock = 64;
    static constexpr size_t kLargestBlock = 16384;
    std::vector<std::unique_ptr<HtmlNode[]>> blocks_;
    size_t blockSize_ = 0;
    size_t used_ = 0;
    size_t count_ = 0;
};

// A parsed document: the body element (every visible node hangs below it,
// whatever the markup said about html, head and body), the text of every
// <style> element, wherever it stood, and the addresses of the linked style
// sheets (the engine never loads them; a host may).
struct HtmlTree {
    NodePool nodes;
    std::unordered_set<std::wstring> tagNames;  // what the elements' TagNames point at
    HtmlNode* body = nullptr;  // in nodes
    std::wstring styleText;
    std::vector<std::wstring> styleSheetLinks;
};

// How deep elements may nest; deeper ones are added to the deepest allowed
// element, so that no recursion over the tree can exhaust the stack.
constexpr size_t kMaxNesting = 200;

}  // namespace html
