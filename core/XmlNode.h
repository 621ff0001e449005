// The program's XML document model: a lenient parser over wide text, queries
// that walk the tree, and a writer that builds a tree and prints it.
//
// Nodes are reference counted. An XmlNodeHandle holds one reference to a
// node, or none: the empty handle, which means "not found" and is never an
// error. Every operation that yields a node yields a new handle with its own
// reference, so a handle on a child keeps that child alive after the
// document's handle is gone. Name and value comparisons ignore case.
// All nodes of one document share one memory arena, released with the last
// of them: a handle kept on a small part keeps the whole document's memory.
//
// Texts, names and attribute values are returned as pointers into the tree
// (nullptr for "none"); they stay valid while the node lives and is not
// edited. Callers copy them (MakeWString turns nullptr into an empty text).
//
// A tree belongs to the thread that built it: nodes are not locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Error codes of XmlParseResult. Codes 0 to 2 still give a tree.
enum XmlError : int32_t {
    XmlErrorNone = 0,
    XmlErrorEndTagMissing = 1,     // text ended inside an element, or an end tag closed others
    XmlErrorNoElement = 2,         // the text holds no element (the nameless root is returned)
    XmlErrorEmptyFile = 3,
    XmlErrorNameExpected = 4,      // "<" or "<?" not followed by a name
    XmlErrorBadEndTag = 5,         // "</" not followed by a name and ">"
    XmlErrorUnmatchedEndTag = 6,   // an end tag that names no open element
    XmlErrorClearNotClosed = 7,    // CDATA, DOCTYPE, comment or PRE without its closing mark
    XmlErrorUnexpectedToken = 8,   // inside a tag
    XmlErrorNoText = 9,
    XmlErrorFileOpen = 10,
    XmlErrorBadEntity = 12,        // bad entity or character reference
    XmlErrorConversion = 14,       // the file's bytes cannot be converted to text
    XmlErrorTooDeep = 15,          // elements nested deeper than kXmlMaxDepth
};

// Deepest element nesting the parser accepts; deeper input fails with
// XmlErrorTooDeep instead of exhausting the stack.
constexpr int kXmlMaxDepth = 1000;

// Outcome of ParseText and LoadFile. Line and column count from 1 and are set
// only when the error is not 0.
struct XmlParseResult {
    int32_t error = XmlErrorNone;
    int32_t line = 0;
    int32_t column = 0;
};

// Opening marks of the verbatim ("clear") sections, and their closing marks.
extern const wchar_t kXmlCDataOpen[];     // "<![CDATA["
extern const wchar_t kXmlCDataClose[];    // "]]>"
extern const wchar_t kXmlDoctypeOpen[];   // "<!DOCTYPE"
extern const wchar_t kXmlCommentOpen[];   // "<!--"
extern const wchar_t kXmlCommentClose[];  // "-->"
extern const wchar_t kXmlPreOpen[];       // "<PRE>"
extern const wchar_t kXmlPreClose[];      // "</PRE>"

struct XmlNodeData;
struct XmlParseState;
class XmlArena;

class XmlNodeHandle {
public:
    // --- Handle semantics -------------------------------------------------
    XmlNodeHandle() noexcept = default;                  // the empty handle
    XmlNodeHandle(const XmlNodeHandle& other) noexcept;  // Copy: adds a reference
    XmlNodeHandle(XmlNodeHandle&& other) noexcept;
    XmlNodeHandle& operator=(const XmlNodeHandle& other) noexcept;  // Assign
    XmlNodeHandle& operator=(XmlNodeHandle&& other) noexcept;
    ~XmlNodeHandle();                                     // Release

    // Drops this handle's reference to the other node's and takes one on
    // other's; assigning a handle to itself changes nothing.
    void Assign(const XmlNodeHandle& other) noexcept;
    // Drops this handle's reference (the node is freed with its last one)
    // and leaves the handle empty.
    void Release() noexcept;
    bool IsEmpty() const noexcept { return node_ == nullptr; }
    // True when both handles hold the same node (or both are empty).
    bool IsSameNode(const XmlNodeHandle& other) const noexcept { return node_ == other.node_; }

    // --- Parsing ----------------------------------------------------------
    // Parses text up to its terminating zero. A single top element comes
    // back itself; a text that starts with an XML declaration comes back as
    // the declaration node "xml" holding the rest of the document; otherwise
    // the nameless document root. Errors 0 to 2 give the tree, others the
    // empty handle. A null text gives error 9.
    static XmlNodeHandle ParseText(const wchar_t* text, XmlParseResult* result = nullptr);
    static XmlNodeHandle ParseText(const std::wstring& text, XmlParseResult* result = nullptr);
    // Reads a file, detects UTF-16 (either byte order), UTF-8 with its mark,
    // or the ANSI code page, and parses it.
    static XmlNodeHandle LoadFile(const wchar_t* fileName, XmlParseResult* result = nullptr);
    static XmlNodeHandle LoadFile(const std::wstring& fileName, XmlParseResult* result = nullptr);

    // --- Queries (on the empty handle: the empty handle, 0 or nullptr) -----
    // First child element from *index (0 without one) named name; *index is
    // then the found child's position + 1, so repeated calls walk every
    // child of that name. Not found: the empty handle, *index unchanged.
    XmlNodeHandle ChildByName(const wchar_t* name, int32_t* index = nullptr) const;
    XmlNodeHandle ChildAt(int32_t i) const;
    // Names joined by "/", each step the first child of that name, e.g.
    // "Technik/Errors/Error/ID". A null or empty path gives the node itself.
    XmlNodeHandle ChildByPath(const wchar_t* path) const;
    // First child named childName from *index that carries attribute
    // attributeName; with a value, one whose value equals it (an attribute
    // without value never matches a value). *index as for ChildByName.
    XmlNodeHandle ChildWithAttribute(const wchar_t* childName, const wchar_t* attributeName,
                                     const wchar_t* attributeValue = nullptr,
                                     int32_t* index = nullptr) const;
    int32_t ChildCount() const noexcept;
    int32_t TextCount() const noexcept;
    int32_t ClearCount() const noexcept;
    int32_t AttributeCount() const noexcept;
    // Element name; nullptr for the nameless document root.
    const wchar_t* Name() const noexcept;
    bool IsDeclaration() const noexcept;
    // Text i, or nullptr when i is out of range. Text(0) is an element's
    // content when it holds one text.
    const wchar_t* Text(int32_t i) const noexcept;
    // Value of the first attribute from *index named name; *index is then
    // its position + 1. Absent attribute and attribute without value: nullptr.
    const wchar_t* AttributeValue(const wchar_t* name, int32_t* index = nullptr) const;
    bool HasAttribute(const wchar_t* name) const;
    // Attribute i in document order; nullptr when out of range (the value
    // also when the attribute has none).
    const wchar_t* AttributeNameAt(int32_t i) const noexcept;
    const wchar_t* AttributeValueAt(int32_t i) const noexcept;
    // Clear section i: its verbatim text and the marks around it.
    const wchar_t* ClearText(int32_t i) const noexcept;
    const wchar_t* ClearOpeningMark(int32_t i) const noexcept;
    const wchar_t* ClearClosingMark(int32_t i) const noexcept;
    // Position in the document-order list (children, texts and clears) of
    // child min(i, ChildCount() - 1); -1 without children or for i < 0.
    int32_t ChildOrderPosition(int32_t i) const noexcept;
    // Position in the document-order list of the n-th (from 0) child named
    // name; when fewer than n + 1 such children exist, the position of the
    // LAST one, so a caller walking n upwards must stop at the count of
    // matches rather than wait for -1. -1 when no child has that name or
    // n < 0. A null name means ChildOrderPosition(n).
    int32_t NamedChildOrderPosition(const wchar_t* name, int32_t n) const;

    // --- Writer (texts are copied into the tree) ---------------------------
    // A new top node; a null name makes a nameless node.
    static XmlNodeHandle CreateRoot(const wchar_t* name, bool isDeclaration = false);
    // Appends a child element; a null name or an empty handle adds nothing
    // and gives the empty handle.
    XmlNodeHandle AddChild(const wchar_t* name, bool isDeclaration = false);
    // A null value makes an attribute without value ("name" alone).
    void AddAttribute(const wchar_t* name, const wchar_t* value = nullptr);
    void AddText(const wchar_t* text);
    // Replaces the name; nullptr makes the node nameless.
    void SetName(const wchar_t* name);
    // Prints the node and everything below it. Formatted: tab indentation and
    // a line feed after each line; an element holding exactly one text stays
    // on one line. Unformatted: no tab and no line feed is added. Texts and
    // attribute values are escaped; clear sections print verbatim.
    std::wstring ToString(bool formatted) const;

    // --- Editing (forms for texts that the caller hands over) ---------------
    XmlNodeHandle AddChildOwned(std::wstring&& name, bool isDeclaration);
    void AddTextOwned(std::wstring&& text);
    void AddAttributeOwned(std::wstring&& name, std::optional<std::wstring>&& value);
    // Null marks default to the CDATA marks.
    void AddClearOwned(std::wstring&& text, const wchar_t* openingMark = nullptr,
                       const wchar_t* closingMark = nullptr);
    // Removes the node from its parent; it becomes a top node.
    void Detach();
    // Removes clear section i (out of range: nothing).
    void DeleteClear(int32_t i);
    // Cuts the node's large arrays to their exact sizes, giving the spare
    // room back (small ones stay: their memory goes with the document).
    void ShrinkArrays();

private:
    // Takes a reference on node when addReference is set, else adopts the
    // reference that the caller holds.
    XmlNodeHandle(XmlNodeData* node, bool addReference) noexcept;

    // A null name makes a nameless node.
    static XmlNodeData* Create(XmlArena* arena, XmlNodeData* parent, const wchar_t* name,
                               size_t nameLength, bool isDeclaration);
    static XmlNodeData* AppendChild(XmlNodeData* parent, const wchar_t* name, size_t nameLength,
                                    bool isDeclaration);
    static void FreeNode(XmlNodeData* node) noexcept;
    static void AddRef(XmlNodeData* node) noexcept;
    static void ReleaseNode(XmlNodeData* node) noexcept;
    static void DeleteContent(XmlNodeData* node) noexcept;
    static void DetachNode(XmlNodeData* node, bool dropReference) noexcept;
    static void RemoveOrderEntry(XmlNodeData* node, int kind, int32_t index) noexcept;
    static void ShrinkNode(XmlNodeData* node);

    static bool ParseElement(XmlParseState& state, XmlNodeData* node, int depth);
    static bool ParseContent(XmlParseState& state, XmlNodeData* node, int depth);
    static bool ParseClear(XmlParseState& state, XmlNodeData* node, int clearTag);
    static bool AddTextRun(XmlParseState& state, XmlNodeData* node, size_t end);

    static size_t WriteTo(const XmlNodeData* node, std::wstring* out, int depth);

    XmlNodeData* node_ = nullptr;
};

// Replaces &, <, >, " and ' by their entities.
std::wstring XmlEscapeText(const wchar_t* text, size_t length);
size_t XmlEscapedLength(const wchar_t* text, size_t length);

// Decodes the five named entities (any case) and decimal or hexadecimal
// character references; appends the result to out. False on a reference
// without ";", a bad digit, an unknown entity, &#0; or a value beyond
// U+10FFFF; out is then left as it was.
bool XmlUnescapeText(const wchar_t* text, size_t length, std::wstring& out);

// Whether file bytes look like UTF-16 (see LoadFile).
bool XmlIsWideText(const unsigned char* bytes, size_t length);
