// The document tree that the layout engine works on: elements keep their
// tag, attributes, parent and children; text nodes keep their text with
// the character references already decoded.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>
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
    // Names of one tree are one copy each: the same copy is the same name.
    bool SameCopy(const TagName& other) const { return name_ == other.name_; }

private:
    static const std::wstring& None() {
        static const std::wstring none;
        return none;
    }
    const std::wstring* name_ = nullptr;
};

inline bool operator==(const TagName& a, const TagName& b) { return a.SameCopy(b) || a.str() == b.str(); }
inline bool operator==(const TagName& a, const std::wstring& b) { return a.str() == b; }
// Against a literal the lengths are compared first: the layout asks "is it
// a td?" of every element, and most names differ in length.
template <size_t N>
bool operator==(const TagName& a, const wchar_t (&b)[N]) {
    const std::wstring& name = a.str();
    return name.size() == N - 1 && std::wmemcmp(name.data(), b, N - 1) == 0;
}
inline bool operator!=(const TagName& a, const std::wstring& b) { return !(a == b); }
template <size_t N>
bool operator!=(const TagName& a, const wchar_t (&b)[N]) {
    return !(a == b);
}
inline bool operator!=(const std::wstring& a, const TagName& b) { return !(b == a); }

struct HtmlNode;

// An element's children in order, read through their sibling links.
class ChildNodes {
public:
    class iterator {
    public:
        explicit iterator(HtmlNode* node) : node_(node) {}
        HtmlNode* operator*() const { return node_; }
        iterator& operator++();
        bool operator!=(const iterator& other) const { return node_ != other.node_; }

    private:
        HtmlNode* node_;
    };
    explicit ChildNodes(HtmlNode* first) : first_(first) {}
    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(nullptr); }

private:
    HtmlNode* first_;
};

// An element's attributes, names lower case. An element without any, as
// most are, keeps a null pointer instead of an empty vector. Many are found
// by name in log time once indexed: rules and descendants ask an element
// for its class and id over and over.
class Attributes {
public:
    using Attribute = std::pair<std::wstring, std::wstring>;
    using const_iterator = std::vector<Attribute>::const_iterator;

    Attributes() = default;
    Attributes(Attributes&&) = default;
    Attributes& operator=(Attributes&&) = default;

    bool empty() const { return !data_ || data_->list.empty(); }
    size_t size() const { return data_ ? data_->list.size() : 0; }
    const_iterator begin() const { return data_ ? data_->list.cbegin() : const_iterator(); }
    const_iterator end() const { return data_ ? data_->list.cend() : const_iterator(); }
    void clear() { data_.reset(); }
    // Appends; Index files what was added.
    void Add(std::wstring name, std::wstring value);
    void Index();
    // How many entries its indexes filed, over its life: what making its
    // look-ups quick has cost.
    size_t Filed() const { return data_ ? data_->filed : 0; }
    // The value of the name, or null.
    const std::wstring* Find(const wchar_t* name) const;
    bool operator==(const Attributes& other) const;

private:
    static constexpr size_t kLinear = 8;  // fewer are looked through in order
    struct Data {
        std::vector<Attribute> list;     // in source order
        std::vector<uint32_t> byName;    // list's indexes sorted by name, once indexed
        size_t filed = 0;
    };
    bool Indexed() const { return data_->byName.size() == data_->list.size(); }
    std::unique_ptr<Data> data_;
};

// A node keeps its children as a first child and sibling links rather than
// a vector of its own, and a text node points at its characters in the
// tree's TextPool: a table cell then costs one small node and no allocation.
struct HtmlNode {
    TagName tag;  // empty for a text node
    HtmlNode* parent = nullptr;
    HtmlNode* nextSibling = nullptr;
    // A node is an element or a text, never both, so the two share a slot.
    union {
        HtmlNode* firstChild = nullptr;  // an element's, owned by the tree's NodePool as every node
        const wchar_t* textData;         // a text node's characters, in its tree's TextPool
    };
    Attributes attributes;
    uint32_t textLength = 0;
    uint32_t style = 0;  // an element's computed style: its index in the document's styles

    bool IsText() const { return tag.empty(); }
    std::wstring_view Text() const { return IsText() ? std::wstring_view(textData, textLength) : std::wstring_view(); }
    ChildNodes Children() const { return ChildNodes(IsText() ? nullptr : firstChild); }
    // The attribute's value, or null when the element has none of that name.
    const std::wstring* Attribute(const wchar_t* name) const;
    // The text of the node and every descendant, in order.
    std::wstring InnerText() const;
};

inline ChildNodes::iterator& ChildNodes::iterator::operator++() {
    node_ = node_->nextSibling;
    return *this;
}

// The nodes of one tree, allocated in blocks that grow as the tree does:
// a page of a million table cells then costs a few hundred allocations
// instead of millions, and nodes keep their addresses for the tree's life.
class NodePool {
public:
    HtmlNode* New();
    size_t Count() const { return count_; }
    // Empties the pool for another tree, keeping its blocks to build it in.
    void Reset();
    // Gives back the blocks the tree has not come to use.
    void ReleaseUnused();

private:
    static constexpr size_t kFirstBlock = 64;
    static constexpr size_t kLargestBlock = 16384;
    static size_t BlockSize(size_t block) { return std::min(kFirstBlock << std::min<size_t>(block, 16), kLargestBlock); }
    std::vector<std::unique_ptr<HtmlNode[]>> blocks_;
    size_t current_ = 0;  // the block that New takes nodes from
    size_t used_ = 0;     // of blocks_[current_]
    size_t count_ = 0;
};

// The characters of a tree's text nodes, in blocks that never move, so that
// a node can point at its text for the tree's life.
class TextPool {
public:
    // The most one text node holds; the parser starts another after it. The
    // layout measures a text's characters as int.
    static constexpr size_t kMaxNodeText = INT_MAX;

    // Appends to the node's text. A text that is not the last one written
    // moves to the end first, so appends never overwrite another node's.
    void Append(HtmlNode& node, const wchar_t* data, size_t length);
    // Whether the node's text is the last one written: an append then
    // copies nothing but what it adds.
    bool EndsWith(const HtmlNode& node) const { return node.textLength > 0 && node.textData + node.textLength == free_; }
    // The characters of every node's text together.
    size_t Size() const { return size_; }
    // Empties the pool for another tree, keeping its blocks to fill again.
    void Reset();
    void ReleaseUnused();

private:
    struct Block {
        std::unique_ptr<wchar_t[]> chars;
        size_t size;
    };
    static constexpr size_t kBlock = 65536;
    std::vector<Block> blocks_;
    size_t filled_ = 0;        // blocks_[0, filled_) hold text; the rest wait to be used again
    wchar_t* free_ = nullptr;  // the unused end of the last block in use
    size_t left_ = 0;
    size_t size_ = 0;
};

// A parsed document: the body element (every visible node hangs below it,
// whatever the markup said about html, head and body), the text of every
// <style> element, wherever it stood, and the addresses of the linked style
// sheets (the engine never loads them; a host may).
struct HtmlTree {
    NodePool nodes;
    TextPool texts;
    std::unordered_set<std::wstring> tagNames;  // what the elements' TagNames point at
    HtmlNode* body = nullptr;  // in nodes
    std::wstring styleText;
    std::vector<std::wstring> styleSheetLinks;
    bool truncated = false;  // the page was cut short of its end

    // Empties the tree for another document, its pools' blocks kept.
    void Reset();
    // Gives back the pools' blocks that the document did not use.
    void ReleaseUnused();
};

// How deep elements may nest; deeper ones are added to the deepest allowed
// element, so that no recursion over the tree can exhaust the stack.
constexpr size_t kMaxNesting = 200;

// What one document may cost on the UI thread, whatever its source sends:
// the characters read and the nodes built. Past either the rest of the page
// is left out, and the page ends with a mark that shows it was cut.
constexpr size_t kMaxSourceCharacters = size_t(4) << 20;
constexpr size_t kMaxNodes = 250000;
// What a host keeps of a source: one character past the limit, so that the
// parser knows the page was cut.
constexpr size_t kKeptSourceCharacters = kMaxSourceCharacters + 1;

}  // namespace html
