// Handle semantics, tree editing and queries of the XML document model.
#include "core/XmlNode.h"

#include "core/XmlNodeData.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <mutex>
#include <new>
#include <vector>

// Definitions of the marks declared in the header; AddClearOwned falls back to the CDATA pair when
// it is given none.
const wchar_t kXmlCDataOpen[] = L"<![CDATA[";
const wchar_t kXmlCDataClose[] = L"]]>";
const wchar_t kXmlDoctypeOpen[] = L"<!DOCTYPE";
const wchar_t kXmlCommentOpen[] = L"<!--";
const wchar_t kXmlCommentClose[] = L"-->";
const wchar_t kXmlPreOpen[] = L"<PRE>";
const wchar_t kXmlPreClose[] = L"</PRE>";

namespace {

// A nameless node, such as the document root, never matches, whatever name is wanted.
bool NameEquals(const XmlNodeData* node, const wchar_t* wanted, size_t wantedLength) {
    return node->hasName &&
           XmlEqualsNoCase(node->name.CStr(), node->name.length, wanted, wantedLength);
}

bool TextEquals(const XmlText& text, const wchar_t* wanted, size_t wantedLength) {
    return XmlEqualsNoCase(text.CStr(), text.length, wanted, wantedLength);
}

// A null index, zero or a negative value all start the search at the first item.
size_t StartIndex(const int32_t* index) {
    return (index != nullptr && *index > 0) ? static_cast<size_t>(*index) : 0;
}

// The sign is tested before the cast, so -1 cannot wrap to a huge size and pass.
template <typename Items>
bool InRange(int32_t i, const Items& items) {
    return i >= 0 && static_cast<size_t>(i) < items.size();
}

}  // namespace

// --- Document memory ---------------------------------------------------------

namespace {

// Small items are carved from 32 KB blocks; anything over an eighth of a block, 4096 bytes, gets
// an allocation of its own that Free can return at once. The alignment is 16 bytes with 8-byte
// pointers, and every small size is rounded up to it.
constexpr size_t kArenaBlockSize = 32 * 1024;
constexpr size_t kArenaLargeItem = kArenaBlockSize / 8;
constexpr size_t kArenaAlignment = 2 * sizeof(void*);  // the block header keeps this too
static_assert(alignof(XmlNodeData) <= kArenaAlignment, "arena items are 16-byte aligned");

// Replies are parsed one after another, and the next one is mostly of the
// size of the last. The blocks of a finished document are kept for the next
// one, as many as it used and at most 8 MB: memory fresh from the system
// costs a page fault per page, which made a large reply's parse several
// times slower than the parse itself. A small document leaves only its own
// few blocks behind, so a large reply's memory is not held after it.
constexpr size_t kMostSpareBlocks = 256;

// One pool shared by every arena in the process; each take and return holds its mutex, since
// documents of different threads reach it.
struct SpareBlocks {
    SpareBlocks() { blocks.reserve(kMostSpareBlocks); }  // so that keeping one never allocates
    std::mutex lock;
    std::vector<void*> blocks;
};

SpareBlocks& Spares() {
    static SpareBlocks* const spares = new SpareBlocks();  // outlives every document
    return *spares;
}

// A block of kArenaBlockSize bytes.
void* TakeBlock() {
    // The most recently returned spare is reused under the lock; only when the pool is empty is a
    // new block requested, after the lock is let go. Either way its bytes are uninitialised, and
    // Allocate writes the header.
    SpareBlocks& spares = Spares();
    {
        std::lock_guard<std::mutex> hold(spares.lock);
        if (!spares.blocks.empty()) {
            void* block = spares.blocks.back();
            spares.blocks.pop_back();
            return block;
        }
    }
    return ::operator new(kArenaBlockSize);
}

}  // namespace

// Small blocks are counted first. The pool is filled from this arena up to that count, at most
// 256, then cut down to it, and every block not kept goes back to the system. Example: 5 used
// blocks and 1 spare give 4 new spares and free 1; 3 used blocks and 10 spares add none, delete 7
// spares, and free all 3 of this arena's blocks.
XmlArena::~XmlArena() {
    size_t used = 0;
    for (const Block* block = smallBlocks_; block != nullptr; block = block->next) ++used;
    const size_t keep = std::min(used, kMostSpareBlocks);
    Block* surplus = smallBlocks_;
    if (used > 0) {  // an arena that never allocated leaves the spares alone
        SpareBlocks& spares = Spares();
        std::lock_guard<std::mutex> hold(spares.lock);
        while (surplus != nullptr && spares.blocks.size() < keep) {
            Block* next = surplus->next;
            spares.blocks.push_back(surplus);
            surplus = next;
        }
        // Left by a larger document before this one.
        while (spares.blocks.size() > keep) {
            ::operator delete(spares.blocks.back());
            spares.blocks.pop_back();
        }
    }
    // Blocks the pool did not take, and every large item still allocated, are freed here.
    for (Block* list : {surplus, largeBlocks_}) {
        while (list != nullptr) {
            Block* next = list->next;
            ::operator delete(list);
            list = next;
        }
    }
}

bool XmlArena::IsLarge(size_t bytes) { return bytes > kArenaLargeItem; }

// A large item gets its own block, linked at the head of a doubly linked list so Free can unlink
// it without a search; the header is exactly one alignment unit, so block + 1 stays aligned.
void* XmlArena::Allocate(size_t bytes) {
    static_assert(sizeof(Block) == kArenaAlignment, "block header size");
    if (IsLarge(bytes)) {
        // The sum of header and size would wrap, so this throws instead of asking for a block too
        // small.
        if (bytes > SIZE_MAX - sizeof(Block)) throw std::bad_alloc();
        Block* block = static_cast<Block*>(::operator new(sizeof(Block) + bytes));
        block->previous = nullptr;
        block->next = largeBlocks_;
        if (largeBlocks_ != nullptr) largeBlocks_->previous = block;
        largeBlocks_ = block;
        return block + 1;
    }
    // Rounded up to the alignment: with 16, a request of 20 bytes takes 32 and one of 32 takes 32.
    bytes = (bytes + kArenaAlignment - 1) & ~(kArenaAlignment - 1);
    // A new block is taken when there is none yet or the current one's tail is too short; that
    // tail is left unused, and the new block becomes the head of the small list that the
    // destructor counts.
    if (cursor_ == nullptr || static_cast<size_t>(end_ - cursor_) < bytes) {
        Block* block = static_cast<Block*>(TakeBlock());
        block->previous = nullptr;
        block->next = smallBlocks_;
        smallBlocks_ = block;
        cursor_ = reinterpret_cast<char*>(block + 1);
        end_ = reinterpret_cast<char*>(block) + kArenaBlockSize;
    }
    void* item = cursor_;
    cursor_ += bytes;
    return item;
}

// The size decides the kind, so it must be the one the item was allocated with; small items stay
// until the whole arena goes.
void XmlArena::Free(void* item, size_t bytes) noexcept {
    if (item == nullptr || !IsLarge(bytes)) return;  // small items go with the arena
    Block* block = static_cast<Block*>(item) - 1;
    if (block->previous != nullptr) {
        block->previous->next = block->next;
    } else {
        largeBlocks_ = block->next;
    }
    if (block->next != nullptr) block->next->previous = block->previous;
    ::operator delete(block);
}

// Copies length characters plus a terminating zero into the arena. Capacity equals length, so any
// later growth through XmlReserveText reallocates; lengths that do not fit the 32-bit fields
// throw.
XmlText XmlMakeText(XmlArena& arena, const wchar_t* text, size_t length) {
    if (length >= UINT32_MAX) throw std::bad_alloc();
    XmlText made;
    made.chars = static_cast<wchar_t*>(arena.Allocate((length + 1) * sizeof(wchar_t)));
    if (length > 0) std::wmemcpy(made.chars, text, length);
    made.chars[length] = L'\0';
    made.length = static_cast<uint32_t>(length);
    made.capacity = static_cast<uint32_t>(length);
    return made;
}

// Capacity counts characters without the terminator, which gets one extra slot. Growth is at least
// twofold: capacity 10 needing 11 gets room for 20, needing 25 gets 25. The contents and
// terminator are copied, and the old buffer is returned only when Free finds it large.
void XmlReserveText(XmlArena& arena, XmlText& text, size_t needed) {
    if (text.chars != nullptr && needed <= text.capacity) return;
    if (needed >= UINT32_MAX / 2) throw std::bad_alloc();
    const size_t room = std::max<size_t>(needed, 2 * static_cast<size_t>(text.capacity));
    auto* grown = static_cast<wchar_t*>(arena.Allocate((room + 1) * sizeof(wchar_t)));
    if (text.length > 0) std::wmemcpy(grown, text.chars, text.length);
    grown[text.length] = L'\0';
    if (text.chars != nullptr) arena.Free(text.chars, (text.capacity + 1) * sizeof(wchar_t));
    text.chars = grown;
    text.capacity = static_cast<uint32_t>(room);
}

// Room in the order list is made first, as in AppendChild; the entry then records the index the
// text got, size - 1 after the push.
void AppendText(XmlNodeData* node, XmlText text) {
    XmlArena& arena = *node->arena;
    node->order.MakeRoomForOne(arena);
    node->texts.PushBack(arena, text);
    node->order.PushBack(arena, XmlOrderEntry(node->texts.size() - 1, XmlOrderText));
}

// A null value, not an empty one, makes an attribute without value; an empty value still gets its
// own text. Attributes take no place in the order list.
void AppendAttribute(XmlNodeData* node, const wchar_t* name, size_t nameLength,
                     const wchar_t* value, size_t valueLength) {
    XmlArena& arena = *node->arena;
    XmlAttribute attribute;
    attribute.name = XmlMakeText(arena, name, nameLength);
    attribute.hasValue = value != nullptr;
    if (attribute.hasValue) attribute.value = XmlMakeText(arena, value, valueLength);
    node->attributes.PushBack(arena, attribute);
}

// Text and both marks are copied into the arena, so the marks may point at temporary strings.
void AppendClear(XmlNodeData* node, const wchar_t* text, size_t length,
                 std::wstring_view openingMark, std::wstring_view closingMark) {
    XmlArena& arena = *node->arena;
    XmlClear clear;
    clear.text = XmlMakeText(arena, text, length);
    clear.openingMark = XmlMakeText(arena, openingMark.data(), openingMark.size());
    clear.closingMark = XmlMakeText(arena, closingMark.data(), closingMark.size());
    node->order.MakeRoomForOne(arena);
    node->clears.PushBack(arena, clear);
    node->order.PushBack(arena, XmlOrderEntry(node->clears.size() - 1, XmlOrderClear));
}

// --- Handle semantics -------------------------------------------------------

XmlNodeHandle::XmlNodeHandle(XmlNodeData* node, bool addReference) noexcept : node_(node) {
    if (addReference) AddRef(node_);
}

XmlNodeHandle::XmlNodeHandle(const XmlNodeHandle& other) noexcept : node_(other.node_) {
    AddRef(node_);
}

XmlNodeHandle::XmlNodeHandle(XmlNodeHandle&& other) noexcept : node_(other.node_) {
    other.node_ = nullptr;
}

XmlNodeHandle& XmlNodeHandle::operator=(const XmlNodeHandle& other) noexcept {
    Assign(other);
    return *this;
}

XmlNodeHandle& XmlNodeHandle::operator=(XmlNodeHandle&& other) noexcept {
    // Without this check, moving a handle onto itself would empty it and then drop its only
    // reference.
    if (this != &other) {
        XmlNodeData* old = node_;
        node_ = other.node_;
        other.node_ = nullptr;
        ReleaseNode(old);
    }
    return *this;
}

XmlNodeHandle::~XmlNodeHandle() { ReleaseNode(node_); }

void XmlNodeHandle::Assign(const XmlNodeHandle& other) noexcept {
    // Same node, or both empty: nothing to do, and the count is not touched.
    if (node_ == other.node_) return;
    AddRef(other.node_);
    XmlNodeData* old = node_;
    node_ = other.node_;
    ReleaseNode(old);
}

void XmlNodeHandle::Release() noexcept {
    // node_ is cleared first, so the handle is already empty while the node and its subtree are
    // freed.
    XmlNodeData* old = node_;
    node_ = nullptr;
    ReleaseNode(old);
}

void XmlNodeHandle::AddRef(XmlNodeData* node) noexcept {
    if (node != nullptr) ++node->references;
}

void XmlNodeHandle::ReleaseNode(XmlNodeData* node) noexcept {
    if (node != nullptr && --node->references == 0) DeleteContent(node);
}

// Example: freeing A whose children are B, also held by a handle, and C, held only by A: B's count
// falls to 1 and it stays as a parentless top node, while C reaches 0, joins the list and is freed
// next together with its own unheld children.
void XmlNodeHandle::DeleteContent(XmlNodeData* node) noexcept {
    // Detached without dropping a reference, since the count is already zero.
    if (node->parent != nullptr) DetachNode(node, false);
    // Iterative, so that freeing a deep tree cannot exhaust the stack. The
    // nodes to free form a list through their parent links, which they no
    // longer need. Children that a handle still holds survive as top nodes.
    XmlNodeData* doomed = node;
    // From here on parent is the link of the list of nodes to free, not the tree's parent.
    node->parent = nullptr;
    while (doomed != nullptr) {
        XmlNodeData* current = doomed;
        doomed = current->parent;
        for (XmlNodeData* child : current->children) {
            child->parent = nullptr;
            if (--child->references == 0) {
                child->parent = doomed;
                doomed = child;
            }
        }
        FreeNode(current);
    }
}

// Only the destructor runs: the node's memory stays in the arena, and the arena with all its
// blocks is deleted when its last live node goes.
void XmlNodeHandle::FreeNode(XmlNodeData* node) noexcept {
    // The node's texts and arrays live in the arena and go with it.
    XmlArena* arena = node->arena;
    node->~XmlNodeData();
    if (--arena->liveNodes == 0) delete arena;
}

// --- Editing ------------------------------------------------------------------

XmlNodeData* XmlNodeHandle::Create(XmlArena* arena, XmlNodeData* parent, const wchar_t* name,
                                   size_t nameLength, bool isDeclaration) {
    // The name is copied before the node exists, and liveNodes rises only after construction, so
    // the count matches the nodes FreeNode will later destroy.
    XmlText ownName;
    if (name != nullptr) ownName = XmlMakeText(*arena, name, nameLength);
    XmlNodeData* node = new (arena->Allocate(sizeof(XmlNodeData))) XmlNodeData;
    ++arena->liveNodes;
    node->arena = arena;
    node->parent = parent;
    node->isDeclaration = isDeclaration;
    node->hasName = name != nullptr;
    node->name = ownName;
    return node;
}

XmlNodeData* XmlNodeHandle::AppendChild(XmlNodeData* parent, const wchar_t* name,
                                        size_t nameLength, bool isDeclaration) {
    XmlArena& arena = *parent->arena;
    // Room first, so that a failed allocation leaves no half-linked child.
    parent->order.MakeRoomForOne(arena);
    parent->children.MakeRoomForOne(arena);
    XmlNodeData* child = Create(&arena, parent, name, nameLength, isDeclaration);
    // The order entry takes the index the child is about to get, the array's size before the push.
    parent->order.PushBack(arena, XmlOrderEntry(parent->children.size(), XmlOrderChild));
    parent->children.PushBack(arena, child);
    return child;
}

void XmlNodeHandle::DetachNode(XmlNodeData* node, bool dropReference) noexcept {
    XmlNodeData* parent = node->parent;
    if (parent == nullptr) return;
    auto& siblings = parent->children;
    // Found by pointer; the erase shifts later siblings down, and RemoveOrderEntry renumbers their
    // entries to match.
    const auto it = std::find(siblings.begin(), siblings.end(), node);
    if (it != siblings.end()) {
        const auto index = static_cast<int32_t>(it - siblings.begin());
        siblings.Erase(static_cast<size_t>(index));
        RemoveOrderEntry(parent, XmlOrderChild, index);
    }
    node->parent = nullptr;
    if (dropReference) ReleaseNode(node);  // the reference the parent's array held
}

// Entries of the same kind after the removed one name items that shift down by one when the array
// item is erased, so each is renumbered; other kinds keep theirs. The caller erases the array item
// itself, before or after. Example: order child 0, text 0, child 1, child 2 without child 1
// becomes child 0, text 0, child 1. A missing entry changes nothing.
void XmlNodeHandle::RemoveOrderEntry(XmlNodeData* node, int kind, int32_t index) noexcept {
    auto& order = node->order;
    const int32_t removed = XmlOrderEntry(static_cast<size_t>(index), static_cast<XmlOrderKind>(kind));
    const auto it = std::find(order.begin(), order.end(), removed);
    if (it == order.end()) return;
    for (auto later = it + 1; later != order.end(); ++later) {
        if (XmlOrderEntryKind(*later) == kind) *later -= 4;  // one index lower
    }
    order.Erase(static_cast<size_t>(it - order.begin()));
}

void XmlNodeHandle::ShrinkNode(XmlNodeData* node) {
    XmlArena& arena = *node->arena;
    node->children.Shrink(arena);
    node->texts.Shrink(arena);
    node->clears.Shrink(arena);
    node->attributes.Shrink(arena);
    node->order.Shrink(arena);
}

// The characters are copied into the arena; the length comes from the string, so unlike AddChild
// characters after an embedded zero are kept.
XmlNodeHandle XmlNodeHandle::AddChildOwned(std::wstring&& name, bool isDeclaration) {
    if (node_ == nullptr) return XmlNodeHandle();
    return XmlNodeHandle(AppendChild(node_, name.data(), name.size(), isDeclaration), true);
}

XmlNodeHandle XmlNodeHandle::AddChild(const wchar_t* name, bool isDeclaration) {
    if (node_ == nullptr || name == nullptr) return XmlNodeHandle();
    // The handle carries a reference of its own, beside the one the parent's array holds.
    return XmlNodeHandle(AppendChild(node_, name, std::wcslen(name), isDeclaration), true);
}

void XmlNodeHandle::AddTextOwned(std::wstring&& text) {
    // An empty string still adds a text, with its entry in the order list.
    if (node_ != nullptr) AppendText(node_, XmlMakeText(*node_->arena, text.data(), text.size()));
}

void XmlNodeHandle::AddText(const wchar_t* text) {
    if (node_ == nullptr || text == nullptr) return;
    AppendText(node_, XmlMakeText(*node_->arena, text, std::wcslen(text)));
}

void XmlNodeHandle::AddAttributeOwned(std::wstring&& name, std::optional<std::wstring>&& value) {
    if (node_ == nullptr) return;
    AppendAttribute(node_, name.data(), name.size(), value ? value->data() : nullptr,
                    value ? value->size() : 0);
}

void XmlNodeHandle::AddAttribute(const wchar_t* name, const wchar_t* value) {
    if (node_ == nullptr || name == nullptr) return;
    // value is measured only when present, so nullptr reaches AppendAttribute and yields an
    // attribute without value.
    AppendAttribute(node_, name, std::wcslen(name), value, value ? std::wcslen(value) : 0);
}

void XmlNodeHandle::AddClearOwned(std::wstring&& text, const wchar_t* openingMark,
                                  const wchar_t* closingMark) {
    if (node_ == nullptr) return;
    // Each missing mark defaults on its own, so a caller may pass only the opening one.
    if (openingMark == nullptr) openingMark = kXmlCDataOpen;
    if (closingMark == nullptr) closingMark = kXmlCDataClose;
    AppendClear(node_, text.data(), text.size(), openingMark, closingMark);
}

void XmlNodeHandle::Detach() {
    // The parent's reference is dropped; the node lives on only through handles, this one
    // included.
    if (node_ != nullptr) DetachNode(node_, true);
}

void XmlNodeHandle::DeleteClear(int32_t i) {
    if (node_ == nullptr || !InRange(i, node_->clears)) return;
    // The order entry goes first, looked up by i; the erase then shifts later clears down, as
    // their renumbered entries expect.
    RemoveOrderEntry(node_, XmlOrderClear, i);
    node_->clears.Erase(static_cast<size_t>(i));
}

void XmlNodeHandle::ShrinkArrays() {
    if (node_ != nullptr) ShrinkNode(node_);
}

// --- Queries ------------------------------------------------------------------

XmlNodeHandle XmlNodeHandle::ChildByName(const wchar_t* name, int32_t* index) const {
    // Example: children a, b, a searched for a: the first call gives child 0 and sets *index to 1,
    // the second gives child 2 and sets 3, the third gives the empty handle and leaves 3.
    if (node_ == nullptr || name == nullptr) return XmlNodeHandle();
    const size_t nameLength = std::wcslen(name);
    const auto& children = node_->children;
    for (size_t k = StartIndex(index); k < children.size(); ++k) {
        if (NameEquals(children[k], name, nameLength)) {
            if (index != nullptr) *index = static_cast<int32_t>(k + 1);
            return XmlNodeHandle(children[k], true);
        }
    }
    return XmlNodeHandle();
}

XmlNodeHandle XmlNodeHandle::ChildAt(int32_t i) const {
    if (node_ == nullptr || !InRange(i, node_->children)) return XmlNodeHandle();
    return XmlNodeHandle(node_->children[static_cast<size_t>(i)], true);
}

XmlNodeHandle XmlNodeHandle::ChildByPath(const wchar_t* path) const {
    if (node_ == nullptr) return XmlNodeHandle();
    // A null or empty path gives a copy of this handle, one more reference on the same node.
    if (path == nullptr || *path == L'\0') return *this;
    // Walked on the nodes themselves, the path neither copied nor cut: only
    // the answer takes a reference (importers ask this for every field).
    XmlNodeData* current = node_;
    // Each step takes the name up to the next '/' or the end and follows only the first child of
    // that name: in "A/B" a B under a second A is never seen.
    for (const wchar_t* name = path;;) {
        const wchar_t* separator = std::wcschr(name, L'/');
        const size_t nameLength = separator != nullptr ? static_cast<size_t>(separator - name) : std::wcslen(name);
        XmlNodeData* found = nullptr;
        for (XmlNodeData* child : current->children) {
            if (NameEquals(child, name, nameLength)) {
                found = child;
                break;
            }
        }
        if (found == nullptr) return XmlNodeHandle();
        if (separator == nullptr) return XmlNodeHandle(found, true);
        current = found;
        name = separator + 1;
    }
}

XmlNodeHandle XmlNodeHandle::ChildWithAttribute(const wchar_t* childName,
                                                const wchar_t* attributeName,
                                                const wchar_t* attributeValue,
                                                int32_t* index) const {
    if (node_ == nullptr || childName == nullptr || attributeName == nullptr) {
        return XmlNodeHandle();
    }
    const size_t childNameLength = std::wcslen(childName);
    const size_t attributeNameLength = std::wcslen(attributeName);
    const size_t valueLength = attributeValue ? std::wcslen(attributeValue) : 0;
    const auto& children = node_->children;
    for (size_t k = StartIndex(index); k < children.size(); ++k) {
        const XmlNodeData* child = children[k];
        if (!NameEquals(child, childName, childNameLength)) continue;
        // Every attribute with the wanted name is tried, so a repeated attribute name can still
        // match on a later occurrence; without a wanted value, one without value matches too.
        for (const XmlAttribute& attribute : child->attributes) {
            if (!TextEquals(attribute.name, attributeName, attributeNameLength)) continue;
            const bool matches =
                attributeValue == nullptr ||
                (attribute.hasValue && TextEquals(attribute.value, attributeValue, valueLength));
            if (matches) {
                if (index != nullptr) *index = static_cast<int32_t>(k + 1);
                return XmlNodeHandle(children[k], true);
            }
        }
    }
    return XmlNodeHandle();
}

int32_t XmlNodeHandle::ChildCount() const noexcept {
    return node_ ? static_cast<int32_t>(node_->children.size()) : 0;
}

int32_t XmlNodeHandle::TextCount() const noexcept {
    return node_ ? static_cast<int32_t>(node_->texts.size()) : 0;
}

int32_t XmlNodeHandle::ClearCount() const noexcept {
    return node_ ? static_cast<int32_t>(node_->clears.size()) : 0;
}

int32_t XmlNodeHandle::AttributeCount() const noexcept {
    return node_ ? static_cast<int32_t>(node_->attributes.size()) : 0;
}

const wchar_t* XmlNodeHandle::Name() const noexcept {
    return (node_ && node_->hasName) ? node_->name.CStr() : nullptr;
}

bool XmlNodeHandle::IsDeclaration() const noexcept { return node_ && node_->isDeclaration; }

const wchar_t* XmlNodeHandle::Text(int32_t i) const noexcept {
    if (node_ == nullptr || !InRange(i, node_->texts)) return nullptr;
    return node_->texts[static_cast<size_t>(i)].CStr();
}

// *index is set on a hit even for an attribute without value, so a nullptr with *index changed
// means found without value, and unchanged means absent.
const wchar_t* XmlNodeHandle::AttributeValue(const wchar_t* name, int32_t* index) const {
    if (node_ == nullptr || name == nullptr) return nullptr;
    const size_t nameLength = std::wcslen(name);
    const auto& attributes = node_->attributes;
    for (size_t k = StartIndex(index); k < attributes.size(); ++k) {
        const XmlAttribute& attribute = attributes[k];
        if (TextEquals(attribute.name, name, nameLength)) {
            if (index != nullptr) *index = static_cast<int32_t>(k + 1);
            return attribute.hasValue ? attribute.value.CStr() : nullptr;
        }
    }
    return nullptr;
}

bool XmlNodeHandle::HasAttribute(const wchar_t* name) const {
    if (node_ == nullptr || name == nullptr) return false;
    const size_t nameLength = std::wcslen(name);
    // Unlike AttributeValue, true also for an attribute without value.
    for (const XmlAttribute& attribute : node_->attributes) {
        if (TextEquals(attribute.name, name, nameLength)) return true;
    }
    return false;
}

const wchar_t* XmlNodeHandle::AttributeNameAt(int32_t i) const noexcept {
    if (node_ == nullptr || !InRange(i, node_->attributes)) return nullptr;
    return node_->attributes[static_cast<size_t>(i)].name.CStr();
}

const wchar_t* XmlNodeHandle::AttributeValueAt(int32_t i) const noexcept {
    if (node_ == nullptr || !InRange(i, node_->attributes)) return nullptr;
    const XmlAttribute& attribute = node_->attributes[static_cast<size_t>(i)];
    return attribute.hasValue ? attribute.value.CStr() : nullptr;
}

const wchar_t* XmlNodeHandle::ClearText(int32_t i) const noexcept {
    if (node_ == nullptr || !InRange(i, node_->clears)) return nullptr;
    return node_->clears[static_cast<size_t>(i)].text.CStr();
}

const wchar_t* XmlNodeHandle::ClearOpeningMark(int32_t i) const noexcept {
    if (node_ == nullptr || !InRange(i, node_->clears)) return nullptr;
    return node_->clears[static_cast<size_t>(i)].openingMark.CStr();
}

const wchar_t* XmlNodeHandle::ClearClosingMark(int32_t i) const noexcept {
    if (node_ == nullptr || !InRange(i, node_->clears)) return nullptr;
    return node_->clears[static_cast<size_t>(i)].closingMark.CStr();
}

int32_t XmlNodeHandle::ChildOrderPosition(int32_t i) const noexcept {
    if (node_ == nullptr || node_->children.empty() || i < 0) return -1;
    // An i past the end is clamped: with 3 children, i = 7 gives the order position of child 2.
    const size_t child = std::min(static_cast<size_t>(i), node_->children.size() - 1);
    const auto& order = node_->order;
    const auto it = std::find(order.begin(), order.end(), XmlOrderEntry(child, XmlOrderChild));
    return it == order.end() ? -1 : static_cast<int32_t>(it - order.begin());
}

int32_t XmlNodeHandle::NamedChildOrderPosition(const wchar_t* name, int32_t n) const {
    if (name == nullptr) return ChildOrderPosition(n);
    if (node_ == nullptr || n < 0) return -1;
    const size_t nameLength = std::wcslen(name);
    const auto& children = node_->children;
    int32_t found = -1;
    int32_t matches = 0;
    // The loop stops once n + 1 matches are seen, leaving found at the n-th match, or at the last
    // one when fewer exist. Example: children b, a, c, a with name a and n = 5: both are seen,
    // found is 3. With n = 0 it stops at child 1.
    for (size_t k = 0; k < children.size() && matches <= n; ++k) {
        if (NameEquals(children[k], name, nameLength)) {
            found = static_cast<int32_t>(k);
            ++matches;
        }
    }
    return found < 0 ? -1 : ChildOrderPosition(found);
}
