// Building a tree in memory and printing it as text.
#include "core/XmlNode.h"

#include "core/XmlNodeData.h"

#include <cwchar>
#include <memory>
#include <string_view>

namespace {

// Maps each of the five characters reserved in XML markup to its entity; every other character
// gets null, which callers read as "copy unchanged".
const wchar_t* EntityFor(wchar_t c) {
    switch (c) {
        case L'&': return L"&amp;";
        case L'<': return L"&lt;";
        case L'>': return L"&gt;";
        case L'"': return L"&quot;";
        case L'\'': return L"&apos;";
        default: return nullptr;
    }
}

// Appends in runs: each stretch between reserved characters goes out in one call, followed by its
// entity. For example, "a<b" appends "a", then "&lt;", then the final run "b".
void AppendEscaped(std::wstring& out, const wchar_t* text, size_t length) {
    size_t runStart = 0;
    for (size_t i = 0; i < length; ++i) {
        const wchar_t* entity = EntityFor(text[i]);
        if (entity == nullptr) continue;
        out.append(text + runStart, i - runStart);
        out.append(entity);
        runStart = i + 1;
    }
    // The tail after the last reserved character, or the whole text when there is none.
    out.append(text + runStart, length - runStart);
}

// Counts what it would write when out is null, so that the text can be
// sized before it is written.
class XmlOutput {
public:
    explicit XmlOutput(std::wstring* out) : out_(out) {}

    void Put(const wchar_t* text, size_t length) {
        if (out_) out_->append(text, length);
        // The count grows whether or not there is a string, so a sizing pass and a writing pass
        // over the same calls reach the same total.
        count_ += length;
    }
    void Put(std::wstring_view text) { Put(text.data(), text.size()); }
    void PutTabs(int count) {
        if (count <= 0) return;
        if (out_) out_->append(static_cast<size_t>(count), L'\t');
        count_ += static_cast<size_t>(count);
    }
    // When writing, the count is how much the string grew; the sizing pass computes the same
    // figure without building any text.
    void PutEscaped(std::wstring_view text) {
        if (out_) {
            const size_t before = out_->size();
            AppendEscaped(*out_, text.data(), text.size());
            count_ += out_->size() - before;
        } else {
            count_ += XmlEscapedLength(text.data(), text.size());
        }
    }
    // Folds in the total returned by a nested WriteTo, which wrote into the same string through
    // its own XmlOutput.
    void Add(size_t count) { count_ += count; }
    size_t Count() const { return count_; }

private:
    std::wstring* out_;
    size_t count_ = 0;
};

}  // namespace

// Each entity replaces one character, so it adds its length minus one. For example, "a&b" is 3
// characters and escapes to 7.
size_t XmlEscapedLength(const wchar_t* text, size_t length) {
    size_t escaped = length;
    for (size_t i = 0; i < length; ++i) {
        if (const wchar_t* entity = EntityFor(text[i])) escaped += std::wcslen(entity) - 1;
    }
    return escaped;
}

std::wstring XmlEscapeText(const wchar_t* text, size_t length) {
    std::wstring out;
    // A null text gives an empty string whatever the length.
    if (text == nullptr) return out;
    out.reserve(XmlEscapedLength(text, length));
    AppendEscaped(out, text, length);
    return out;
}

XmlNodeHandle XmlNodeHandle::CreateRoot(const wchar_t* name, bool isDeclaration) {
    // The unique_ptr frees the arena if Create exits by an exception.
    std::unique_ptr<XmlArena> arena(new XmlArena);
    XmlNodeData* root = Create(arena.get(), nullptr, name, name ? std::wcslen(name) : 0, isDeclaration);
    arena.release();  // its nodes own it from now on
    return XmlNodeHandle(root, false);
}

void XmlNodeHandle::SetName(const wchar_t* name) {
    if (node_ == nullptr) return;
    if (name == nullptr) {
        node_->hasName = false;
        node_->name = XmlText();
    } else if (!node_->hasName || node_->name.chars != name) {
        node_->name = XmlMakeText(*node_->arena, name, std::wcslen(name));
        node_->hasName = true;
    }
}

std::wstring XmlNodeHandle::ToString(bool formatted) const {
    std::wstring text;
    if (node_ == nullptr) return text;
    // A depth of -1 turns off formatting for the whole tree; 0 starts formatting with no
    // indentation.
    const int depth = formatted ? 0 : -1;
    // The first pass writes nothing and only counts, so the reserve is exact and the second pass
    // never reallocates.
    text.reserve(WriteTo(node_, nullptr, depth));
    WriteTo(node_, &text, depth);
    return text;
}

size_t XmlNodeHandle::WriteTo(const XmlNodeData* node, std::wstring* out, int depth) {
    XmlOutput output(out);
    const bool formatting = depth >= 0;
    const bool isElement = node->hasName && !node->isDeclaration;
    // Such an element prints on one line as "<a>x</a>", with no newline after ">" and no tabs
    // before "</".
    const bool inlineText = formatting && isElement && node->children.empty() &&
                            node->clears.empty() && node->texts.size() == 1;
    // Content means only what order lists. Children or texts that order never references are not
    // written, and an empty order self-closes the element.
    const bool hasContent = !node->order.empty();

    if (node->hasName) {
        output.PutTabs(depth);
        output.Put(node->isDeclaration ? L"<?" : L"<");
        output.Put(node->name.View());
        for (const XmlAttribute& attribute : node->attributes) {
            // An attribute with an empty name is dropped entirely; one without a value prints as
            // its bare name.
            if (attribute.name.length == 0) continue;
            output.Put(L" ", 1);
            output.Put(attribute.name.View());
            if (attribute.hasValue) {
                output.Put(L"=\"", 2);
                output.PutEscaped(attribute.value.View());
                output.Put(L"\"", 1);
            }
        }
        if (node->isDeclaration) {
            output.Put(L"?>", 2);
            if (formatting) output.Put(L"\n", 1);
        } else if (!hasContent) {
            output.Put(L"/>", 2);
            if (formatting) output.Put(L"\n", 1);
        } else {
            output.Put(L">", 1);
            if (formatting && !inlineText) output.Put(L"\n", 1);
        }
    }

    int innerDepth = -1;
    // An element's content goes one level deeper, for example from 0 to 1. A nameless node or a
    // declaration passes its own depth down unchanged.
    if (formatting && !inlineText) innerDepth = isElement ? depth + 1 : depth;
    // Each entry packs a kind and an index; an index out of range is skipped silently.
    for (const int32_t entry : node->order) {
        const size_t index = XmlOrderEntryIndex(entry);
        switch (XmlOrderEntryKind(entry)) {
            case XmlOrderChild:
                if (index < node->children.size()) {
                    output.Add(WriteTo(node->children[index], out, innerDepth));
                }
                break;
            case XmlOrderText: {
                if (index >= node->texts.size()) break;
                const std::wstring_view text = node->texts[index].View();
                if (text.empty()) break;  // escaping never empties a text
                if (inlineText || !formatting) {
                    output.PutEscaped(text);
                } else {
                    output.PutTabs(depth + 1);
                    output.PutEscaped(text);
                    output.Put(L"\n", 1);
                }
                break;
            }
            case XmlOrderClear: {
                if (index >= node->clears.size()) break;
                const XmlClear& clear = node->clears[index];
                // A clear is written verbatim between its marks, with no escaping.
                if (formatting) output.PutTabs(depth + 1);
                output.Put(clear.openingMark.View());
                output.Put(clear.text.View());
                output.Put(clear.closingMark.View());
                if (formatting) output.Put(L"\n", 1);
                break;
            }
            default:
                break;
        }
    }

    // Declarations and nameless nodes never close, and an element without content already closed
    // itself with "/>".
    if (isElement && hasContent) {
        if (!inlineText) output.PutTabs(depth);
        output.Put(L"</", 2);
        output.Put(node->name.View());
        output.Put(L">", 1);
        if (formatting) output.Put(L"\n", 1);
    }
    return output.Count();
}
