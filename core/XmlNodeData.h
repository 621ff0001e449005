// The node record behind XmlNodeHandle; only the XML code itself includes it.
#pragma once

#include "core/XmlNode.h"

#include <cstdint>
#include <cstring>
#include <cwctype>
#include <new>
#include <string_view>
#include <type_traits>

// The memory of one document, parsed or built. A parse makes tens of
// thousands of small items, which the system heap serves slowly and spreads
// over more memory; the arena hands them out from blocks of a fixed size and
// frees them all when the last node of the document is gone. Small items
// freed earlier are not reused; large ones (big arrays) get blocks of their
// own and are freed at once.
class XmlArena {
public:
    XmlArena() = default;
    XmlArena(const XmlArena&) = delete;
    XmlArena& operator=(const XmlArena&) = delete;
    ~XmlArena();

    // Memory aligned for any item of the tree; throws std::bad_alloc.
    void* Allocate(size_t bytes);
    // Gives a large item back at once; small ones wait for the arena's end.
    void Free(void* item, size_t bytes) noexcept;
    // Whether an item of this size gets a block of its own.
    static bool IsLarge(size_t bytes);

    int32_t liveNodes = 0;

private:
    struct Block {
        Block* previous;
        Block* next;
    };

    Block* smallBlocks_ = nullptr;  // newest first; the newest is being filled
    Block* largeBlocks_ = nullptr;  // one item each
    char* cursor_ = nullptr;
    char* end_ = nullptr;
};

// A zero-terminated wide text in the arena, with room to grow.
struct XmlText {
    wchar_t* chars = nullptr;  // null only for a text never assigned
    uint32_t length = 0;
    uint32_t capacity = 0;  // characters, not counting the terminator

    const wchar_t* CStr() const { return chars ? chars : L""; }
    std::wstring_view View() const { return std::wstring_view(CStr(), length); }
};

XmlText XmlMakeText(XmlArena& arena, const wchar_t* text, size_t length);
// Makes room for `needed` characters and a terminator, at least doubling the
// room when it grows (texts that grow by joined runs).
void XmlReserveText(XmlArena& arena, XmlText& text, size_t needed);

// An array in the arena of items that are copied bytewise.
template <typename T>
struct XmlArray {
    static_assert(std::is_trivially_copyable<T>::value, "arena arrays copy bytewise");

    T* items = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T& operator[](size_t i) { return items[i]; }
    const T& operator[](size_t i) const { return items[i]; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }

    // Grows ahead of a PushBack, so that two arrays can be made ready before
    // either changes.
    void MakeRoomForOne(XmlArena& arena) {
        if (count == capacity) Grow(arena);
    }
    void PushBack(XmlArena& arena, const T& item) {
        MakeRoomForOne(arena);
        items[count++] = item;
    }
    // Cuts the room to the count where that gives memory back (large items).
    void Shrink(XmlArena& arena) {
        if (capacity == count || !XmlArena::IsLarge(capacity * sizeof(T))) return;
        T* exact = nullptr;
        if (count > 0) {
            exact = static_cast<T*>(arena.Allocate(count * sizeof(T)));
            std::memcpy(exact, items, count * sizeof(T));
        }
        arena.Free(items, capacity * sizeof(T));
        items = exact;
        capacity = count;
    }
    void PopBack() { --count; }
    void Erase(size_t i) {
        std::memmove(items + i, items + i + 1, (count - i - 1) * sizeof(T));
        --count;
    }

private:
    void Grow(XmlArena& arena) {
        if (capacity >= UINT32_MAX / 2 / sizeof(T)) throw std::bad_alloc();
        const uint32_t larger = capacity ? capacity * 2 : 1;
        T* moved = static_cast<T*>(arena.Allocate(larger * sizeof(T)));
        if (count > 0) std::memcpy(moved, items, count * sizeof(T));
        arena.Free(items, capacity * sizeof(T));
        items = moved;
        capacity = larger;
    }
};

struct XmlAttribute {
    XmlText name;
    XmlText value;
    bool hasValue;  // false for an attribute written without "="
};

// A verbatim section: CDATA, DOCTYPE, comment or PRE block.
struct XmlClear {
    XmlText text;  // everything between the two marks, unchanged
    XmlText openingMark;
    XmlText closingMark;
};

// Kinds of the document-order entries (entry = index << 2 | kind).
enum XmlOrderKind : int32_t {
    XmlOrderChild = 0,
    XmlOrderText = 2,
    XmlOrderClear = 3,
};

inline int32_t XmlOrderEntry(size_t index, XmlOrderKind kind) {
    return static_cast<int32_t>(index << 2) | kind;
}
inline XmlOrderKind XmlOrderEntryKind(int32_t entry) {
    return static_cast<XmlOrderKind>(entry & 3);
}
inline size_t XmlOrderEntryIndex(int32_t entry) {
    return static_cast<size_t>(entry) >> 2;
}

struct XmlNodeData {
    XmlArena* arena = nullptr;  // shared by every node of the document
    XmlNodeData* parent = nullptr;
    XmlText name;
    bool hasName = false;        // false for the parser's document root
    bool isDeclaration = false;  // opened with "<?"
    int32_t references = 1;
    XmlArray<XmlNodeData*> children;  // each holds one reference
    XmlArray<XmlText> texts;
    XmlArray<XmlClear> clears;
    XmlArray<XmlAttribute> attributes;
    XmlArray<int32_t> order;  // children, texts and clears in document order
};

// Appending to a node, in its document's memory; shared by the parser and
// the writer.
void AppendText(XmlNodeData* node, XmlText text);
void AppendAttribute(XmlNodeData* node, const wchar_t* name, size_t nameLength,
                     const wchar_t* value, size_t valueLength);  // null value: none
void AppendClear(XmlNodeData* node, const wchar_t* text, size_t length,
                 std::wstring_view openingMark, std::wstring_view closingMark);

// Case folding as _wcsicmp does it, one UTF-16 unit at a time.
inline wchar_t XmlFoldCase(wchar_t c) {
    if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
    return static_cast<wchar_t>(std::towlower(c));
}

inline bool XmlEqualsNoCase(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) {
    if (aLength != bLength) return false;
    for (size_t i = 0; i < aLength; ++i) {
        if (a[i] != b[i] && XmlFoldCase(a[i]) != XmlFoldCase(b[i])) return false;
    }
    return true;
}

inline bool XmlIsWhiteSpace(wchar_t c) {
    return c == L'\n' || c == L' ' || c == L'\t' || c == L'\r';
}
