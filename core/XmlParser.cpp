// The lenient XML parser: tokenizer, elements, verbatim sections, texts with
// their entities, and the file loader with its encoding detection.
#include "core/XmlNode.h"

#include "core/XmlNodeData.h"

#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <climits>
#include <cwchar>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Marks "no position": no pending text run, no unmatched end tag, or a failed decode. Being
// size_t(-1), it equals std::wstring_view::npos.
constexpr size_t kNone = static_cast<size_t>(-1);

// Kinds made by XmlNextToken. Text is any run up to white space, "<", ">", "=" or "/>". Quoted
// covers both of its quote marks.
enum XmlTokenKind {
    XmlTokenText = 0,
    XmlTokenQuoted = 1,
    XmlTokenOpen = 2,        // "<"
    XmlTokenEndOpen = 3,     // "</"
    XmlTokenClose = 4,       // ">"
    XmlTokenEquals = 5,      // "="
    XmlTokenDeclOpen = 6,    // "<?"
    XmlTokenEmptyClose = 7,  // "/>"
    XmlTokenClearOpen = 8,   // an opening mark of a verbatim section
    XmlTokenEnd = 9,
};

// start and length index into XmlParseState::text. For a Quoted token, length counts both quotes,
// which ParseElement strips with start + 1 and length - 2.
struct XmlToken {
    XmlTokenKind kind;
    size_t start;
    size_t length;
    int clearTag;  // index into kClearTags for XmlTokenClearOpen
};

struct XmlClearTag {
    std::wstring_view opening;
    std::wstring_view closing;
};

// Indices into kClearTags, so that table must keep this order; ParseClear tests clearTag against
// ClearDoctype.
enum { ClearCData = 0, ClearDoctype = 1, ClearComment = 2, ClearPre = 3 };

// Tested in this order, case-sensitive.
const XmlClearTag kClearTags[] = {
    {kXmlCDataOpen, kXmlCDataClose},
    {kXmlDoctypeOpen, L">"},
    {kXmlCommentOpen, kXmlCommentClose},
    {kXmlPreOpen, kXmlPreClose},
};
// Replaces ">" as the closing mark of a DOCTYPE that has a bracketed internal subset, so the
// stored closingMark is "]>".
const wchar_t kDoctypeSubsetClose[] = L"]>";

struct XmlEntity {
    std::wstring_view text;
    wchar_t character;
};

// Each name includes its ";". DecodeEntities compares them ignoring case, so "&AMP;" also gives
// '&'.
const XmlEntity kEntities[] = {
    {L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&apos;", L'\''},
};

// Value of one digit, or -1. Letters count only when hex: 'b' gives 11 in hex and -1 in decimal.
int DigitValue(wchar_t c, bool hex) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (hex && c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (hex && c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

// The parser's cursor over one text.
struct XmlParseState {
    // A view of the caller's text, which must stay alive while the parse runs.
    std::wstring_view text;
    size_t index = 0;
    // Set after each tag, end tag or verbatim section. AddTextRun consumes it and resets it to
    // kNone.
    size_t pendingStart = kNone;  // start of the text run not yet stored
    // Used for XmlErrorEndTagMissing only; every other error reports index.
    size_t errorPosition = 0;
    int32_t error = XmlErrorNone;
    // Offset of the name of an end tag that did not match its element. ParseContent unwinds
    // through the ancestors until one of them matches it.
    size_t pendingEndTag = kNone;  // name of an end tag that closed other elements

    // Returns false so that callers can write "return state.Fail(...)". It leaves errorPosition
    // alone, so the reported position is index.
    bool Fail(int32_t code) {
        error = code;
        return false;
    }
};

namespace {

// The unsigned size() - at needs at <= size(); callers pass an index inside the text.
bool StartsWith(std::wstring_view text, size_t at, std::wstring_view prefix) {
    return text.size() - at >= prefix.size() && text.compare(at, prefix.size(), prefix) == 0;
}

// Skips white space, reads one token at index and moves index past it. Verbatim opening marks are
// tried before a bare "<", so "<!--" is not read as an element.
XmlToken XmlNextToken(XmlParseState& state) {
    const std::wstring_view text = state.text;
    size_t i = state.index;
    while (i < text.size() && XmlIsWhiteSpace(text[i])) ++i;
    // End of text gives a zero-length End token at the text's end.
    if (i >= text.size()) {
        state.index = text.size();
        return {XmlTokenEnd, text.size(), 0, -1};
    }
    const wchar_t c = text[i];
    const wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
    // Builds a token of the given length at i and moves the cursor past it.
    auto single = [&](XmlTokenKind kind, size_t length) {
        state.index = i + length;
        return XmlToken{kind, i, length, -1};
    };
    if (c == L'<') {
        // kClearTags is tried in table order, and the first opening mark that matches wins.
        for (int tag = 0; tag < static_cast<int>(std::size(kClearTags)); ++tag) {
            if (StartsWith(text, i, kClearTags[tag].opening)) {
                state.index = i + kClearTags[tag].opening.size();
                return {XmlTokenClearOpen, i, kClearTags[tag].opening.size(), tag};
            }
        }
        if (next == L'/') return single(XmlTokenEndOpen, 2);
        if (next == L'?') return single(XmlTokenDeclOpen, 2);
        return single(XmlTokenOpen, 1);
    }
    // The scan stops at "<", so an unclosed quote cannot take in the rest of the document. For
    // `a="x<b>` no Quoted token is made, and the quote starts a Text token instead.
    if (c == L'"' || c == L'\'') {
        size_t j = i + 1;
        while (j < text.size() && text[j] != c && text[j] != L'<') ++j;
        // For `"ab"` at i = 0, j = 3 and the length is 4, quotes included.
        if (j < text.size() && text[j] == c) return single(XmlTokenQuoted, j + 1 - i);
        // An unmatched quote starts a plain text token.
    } else if (c == L'/' && next == L'>') {
        return single(XmlTokenEmptyClose, 2);
    } else if (c == L'=') {
        return single(XmlTokenEquals, 1);
    } else if (c == L'>') {
        return single(XmlTokenClose, 1);
    }
    // The first character is taken as it is, even a lone "/" or an unmatched quote.
    size_t j = i + 1;
    while (j < text.size()) {
        const wchar_t d = text[j];
        if (XmlIsWhiteSpace(d) || d == L'<' || d == L'>' || d == L'=') break;
        if (d == L'/' && j + 1 < text.size() && text[j + 1] == L'>') break;
        ++j;
    }
    // One white-space character after the run is consumed as well; the next call skips any more.
    state.index = (j < text.size() && XmlIsWhiteSpace(text[j])) ? j + 1 : j;
    return {XmlTokenText, i, j - i, -1};
}

// Whether the end tag whose name starts at tagStart closes an element of
// this name: equal ignoring case over the name's length, then a character
// that cannot continue a name.
bool XmlCompareTagName(const XmlNodeData* node, std::wstring_view text, size_t tagStart) {
    // At least one character must follow the name, since it is inspected. For a node "a", "</ab>"
    // gives after = 'b' and false, while "</A >" gives true.
    const size_t length = node->name.length;
    if (!node->hasName || text.size() - tagStart <= length) return false;
    if (!XmlEqualsNoCase(node->name.CStr(), length, text.data() + tagStart, length)) return false;
    const wchar_t after = text[tagStart + length];
    return XmlIsWhiteSpace(after) || after == L'/' || after == L'<' || after == L'>' ||
           after == L'=';
}

size_t LineAndColumn(std::wstring_view text, size_t position, int32_t& line) {
    if (position > text.size()) position = text.size();
    line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < position; ++i) {
        if (text[i] == L'\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return position - lineStart + 1;
}

}  // namespace

namespace {

// Decodes length characters into out, which has room for length (a
// reference is never shorter than what it stands for). Gives the decoded
// length, or kNone for a bad reference.
size_t DecodeEntities(const wchar_t* text, size_t length, wchar_t* out) {
    // Copies the plain run before each '&' with wmemcpy, then decodes one reference.
    size_t written = 0;
    size_t i = 0;
    while (i < length) {
        const wchar_t* amp = std::wmemchr(text + i, L'&', length - i);
        const size_t at = amp ? static_cast<size_t>(amp - text) : length;
        std::wmemcpy(out + written, text + i, at - i);
        written += at - i;
        if (amp == nullptr) break;
        size_t j = at + 1;
        // A numeric reference: "&#", an optional x or X, then digits up to ";".
        if (j < length && text[j] == L'#') {
            ++j;
            const bool hex = j < length && (text[j] == L'x' || text[j] == L'X');
            if (hex) ++j;
            uint32_t value = 0;
            size_t digits = 0;
            for (; j < length && text[j] != L';'; ++j, ++digits) {
                const int digit = DigitValue(text[j], hex);
                if (digit < 0) return kNone;
                value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
                // This check runs after every digit, so value never exceeds 0x10FFFF before the
                // next multiply, and uint32_t cannot overflow.
                if (value > 0x10FFFF) return kNone;
            }
            // Rejects a missing ";", "&#;" with no digits, and "&#0;".
            if (j >= length || digits == 0 || value == 0) return kNone;
            // U+1F600 becomes 0xF600 after the subtraction, which gives the high unit 0xD800 +
            // 0x3D = 0xD83D and the low unit 0xDC00 + 0x200 = 0xDE00.
            if (value > 0xFFFF) {  // "&#x10000;" is 9 characters, the pair 2
                value -= 0x10000;
                out[written++] = static_cast<wchar_t>(0xD800 + (value >> 10));
                out[written++] = static_cast<wchar_t>(0xDC00 + (value & 0x3FF));
            } else {
                out[written++] = static_cast<wchar_t>(value);
            }
            // Continues past the ";".
            i = j + 1;
            continue;
        }
        // Any '&' that starts none of the five names fails the whole decode; "a & b" gives kNone.
        bool known = false;
        for (const XmlEntity& entity : kEntities) {
            // The length check keeps the comparison inside the text.
            if (length - at >= entity.text.size() &&
                XmlEqualsNoCase(text + at, entity.text.size(), entity.text.data(),
                                entity.text.size())) {
                out[written++] = entity.character;
                i = at + entity.text.size();
                known = true;
                break;
            }
        }
        if (!known) return kNone;
    }
    return written;
}

// Decodes into the end of an arena text.
bool AppendDecoded(XmlArena& arena, XmlText& target, const wchar_t* text, size_t length) {
    // The decoded text is no longer than length, so this room is enough. The call may move
    // target.chars, so the write address is taken after it.
    XmlReserveText(arena, target, static_cast<size_t>(target.length) + length);
    const size_t decoded = DecodeEntities(text, length, target.chars + target.length);
    if (decoded == kNone) {
        // The terminator at the old length drops any partial output, so on failure target keeps
        // its previous content.
        target.chars[target.length] = L'\0';
        return false;
    }
    target.length += static_cast<uint32_t>(decoded);
    target.chars[target.length] = L'\0';
    return true;
}

}  // namespace

// Decodes onto the end of out, and on failure trims out back to its former size. A zero length
// appends nothing and returns true.
bool XmlUnescapeText(const wchar_t* text, size_t length, std::wstring& out) {
    const size_t base = out.size();
    out.resize(base + length);
    const size_t decoded = length > 0 ? DecodeEntities(text, length, &out[base]) : 0;
    out.resize(decoded == kNone ? base : base + decoded);
    return decoded != kNone;
}

// Takes the pending run up to end, trims white space at both ends, decodes it and stores it.
// pendingStart is cleared first, so a run is never added twice; white-space-only runs are dropped.
bool XmlNodeHandle::AddTextRun(XmlParseState& state, XmlNodeData* node, size_t end) {
    size_t start = state.pendingStart;
    state.pendingStart = kNone;
    if (start == kNone || start >= end) return true;
    const wchar_t* text = state.text.data();
    while (start < end && XmlIsWhiteSpace(text[start])) ++start;
    while (end > start && XmlIsWhiteSpace(text[end - 1])) --end;
    if (start == end) return true;

    // "a <!-- x --> b" yields one text "ab": both sides are trimmed and joined with no separator.
    auto& order = node->order;
    const size_t entries = order.size();
    // A comment between two texts vanishes and the texts join.
    if (entries >= 2 && XmlOrderEntryKind(order[entries - 1]) == XmlOrderClear &&
        XmlOrderEntryKind(order[entries - 2]) == XmlOrderText) {
        const size_t clearIndex = XmlOrderEntryIndex(order[entries - 1]);
        const size_t textIndex = XmlOrderEntryIndex(order[entries - 2]);
        // Only a comment that is the newest clear is dropped; CDATA, DOCTYPE and PRE sections
        // between texts stay.
        if (clearIndex + 1 == node->clears.size() && textIndex < node->texts.size() &&
            node->clears[clearIndex].openingMark.View() == kXmlCommentOpen) {
            if (!AppendDecoded(*node->arena, node->texts[textIndex], text + start, end - start)) {
                return state.Fail(XmlErrorBadEntity);
            }
            // The comment is the last entry and, entries of a kind being in
            // index order, the last clear: both simply drop off the end.
            node->clears.PopBack();
            order.PopBack();
            return true;
        }
    }
    // run starts empty, and AppendDecoded gives it its arena memory.
    XmlText run;
    if (!AppendDecoded(*node->arena, run, text + start, end - start)) {
        return state.Fail(XmlErrorBadEntity);
    }
    AppendText(node, run);
    return true;
}

// index is just past the opening mark. The content up to the closing mark is stored without entity
// decoding, and a new text run starts after the closing mark.
bool XmlNodeHandle::ParseClear(XmlParseState& state, XmlNodeData* node, int clearTag) {
    const std::wstring_view text = state.text;
    const size_t start = state.index;
    std::wstring_view closing = kClearTags[clearTag].closing;
    size_t end = kNone;
    if (clearTag == ClearDoctype) {
        // Without an internal subset the DOCTYPE ends at its first ">";
        // a "<" first means a bracketed subset that ends at "]>".
        const size_t stop = text.find_first_of(L"<>", start);
        // "<!DOCTYPE html>" meets ">" first. In "<!DOCTYPE x [<!ENTITY e 'v'>]>" the "<" comes
        // first, so the section ends at "]>".
        if (stop != std::wstring_view::npos && text[stop] == L'>') {
            end = stop;
        } else if (stop != std::wstring_view::npos) {
            closing = kDoctypeSubsetClose;
            end = text.find(closing, start);
        }
    } else {
        end = text.find(closing, start);
    }
    // A DOCTYPE with neither "<" nor ">" after it leaves end at kNone.
    if (end == kNone || end == std::wstring_view::npos) return state.Fail(XmlErrorClearNotClosed);

    // The closing mark stored is the one actually matched, so a DOCTYPE with a subset keeps "]>".
    AppendClear(node, text.data() + start, end - start, kClearTags[clearTag].opening, closing);
    state.index = end + closing.size();
    state.pendingStart = state.index;
    return true;
}

// Reads the attributes after the element's name up to ">" or "/>". A name is held as pending until
// "=" shows it has a value; if another name or the close comes first, it is stored without a
// value.
bool XmlNodeHandle::ParseElement(XmlParseState& state, XmlNodeData* node, int depth) {
    const std::wstring_view text = state.text;
    bool hasPendingName = false;
    XmlToken pendingName{};
    // A declaration's last name or value may carry the "?" of its "?>".
    auto trimQuestionMark = [&](size_t start, size_t& length) {
        if (node->isDeclaration && length > 0 && text[start + length - 1] == L'?') --length;
    };
    auto addPendingNameWithoutValue = [&](bool trim) {
        if (!hasPendingName) return;
        hasPendingName = false;
        size_t length = pendingName.length;
        if (trim) trimQuestionMark(pendingName.start, length);
        if (length == 0) return;
        AppendAttribute(node, text.data() + pendingName.start, length, nullptr, 0);
    };

    for (;;) {
        const XmlToken token = XmlNextToken(state);
        switch (token.kind) {
            case XmlTokenText:
                // In `<input checked disabled>`, "checked" is stored without a value when
                // "disabled" arrives.
                addPendingNameWithoutValue(false);
                pendingName = token;
                hasPendingName = true;
                break;
            case XmlTokenEquals: {
                // An "=" with no name before it fails.
                if (!hasPendingName) return state.Fail(XmlErrorUnexpectedToken);
                const XmlToken value = XmlNextToken(state);
                size_t start = value.start;
                size_t length = value.length;
                // An unquoted value is a Text token; a quoted one loses its quotes. Anything else
                // after "=", such as ">", fails.
                if (value.kind == XmlTokenText) {
                    trimQuestionMark(start, length);
                } else if (value.kind == XmlTokenQuoted) {
                    start += 1;
                    length -= 2;
                } else {
                    return state.Fail(XmlErrorUnexpectedToken);
                }
                XmlAttribute attribute;
                // The name is kept as written; only the value is entity-decoded.
                attribute.name = XmlMakeText(*node->arena, text.data() + pendingName.start,
                                             pendingName.length);
                attribute.value = XmlText();
                attribute.hasValue = true;
                if (!AppendDecoded(*node->arena, attribute.value, text.data() + start, length)) {
                    return state.Fail(XmlErrorBadEntity);
                }
                node->attributes.PushBack(*node->arena, attribute);
                hasPendingName = false;
                break;
            }
            case XmlTokenClose:
            case XmlTokenEmptyClose: {
                // The "?" is trimmed here only for a declaration, as trimQuestionMark checks.
                addPendingNameWithoutValue(true);
                // Text after the ">" or "/>" becomes the next pending run.
                state.pendingStart = state.index;
                // A processing instruction inside the document has no
                // content; the leading declaration holds the rest of it.
                const bool nestedDeclaration =
                    node->isDeclaration && node->parent && node->parent->parent;
                // "/>" ends the element with no content.
                if (token.kind == XmlTokenEmptyClose || nestedDeclaration) {
                    ShrinkNode(node);
                    return true;
                }
                return ParseContent(state, node, depth);
            }
            // Quoted, Open, EndOpen, DeclOpen, ClearOpen or End inside a tag fails, so a tag left
            // open at the end of the text gives an unexpected-token error.
            default:
                return state.Fail(XmlErrorUnexpectedToken);
        }
    }
}

// Each turn stores the text before the next "<", then handles a verbatim section, a child element
// or an end tag. It returns when an end tag ends this node, or at the end of the text.
bool XmlNodeHandle::ParseContent(XmlParseState& state, XmlNodeData* node, int depth) {
    const std::wstring_view text = state.text;
    for (;;) {
        // Only "<" can start a token that matters here; everything up to it
        // is text.
        const size_t at = text.find(L'<', state.index);
        // At the end of the text, any element other than a declaration or the root is still
        // unclosed; the error is placed at the text's end.
        if (at == std::wstring_view::npos) {
            state.index = text.size();
            if (!AddTextRun(state, node, text.size())) return false;
            if (!node->isDeclaration && node->parent != nullptr) {
                state.errorPosition = text.size();
                return state.Fail(XmlErrorEndTagMissing);
            }
            ShrinkNode(node);
            return true;
        }
        state.index = at;
        // The text run is stored before the token it precedes, so order keeps document order.
        if (!AddTextRun(state, node, at)) return false;
        const XmlToken token = XmlNextToken(state);
        switch (token.kind) {
            case XmlTokenClearOpen:
                if (!ParseClear(state, node, token.clearTag)) return false;
                break;
            case XmlTokenOpen:
            case XmlTokenDeclOpen: {
                const XmlToken name = XmlNextToken(state);
                if (name.kind != XmlTokenText) return state.Fail(XmlErrorNameExpected);
                // Checked before the child is made, which bounds the recursion at kXmlMaxDepth.
                if (depth >= kXmlMaxDepth) return state.Fail(XmlErrorTooDeep);
                // The DeclOpen flag marks the child as a declaration, which changes its "?"
                // trimming and whether it gets content.
                XmlNodeData* child = AppendChild(node, text.data() + name.start, name.length,
                                                 token.kind == XmlTokenDeclOpen);
                if (!ParseElement(state, child, depth + 1)) return false;
                // For "<a><b></a>", b sees "</a>", records it and returns. a matches it here,
                // clears it and returns. The error stays EndTagMissing, placed after "</a>".
                if (state.pendingEndTag != kNone) {
                    // That end tag closes every element up to the one it names.
                    if (!node->hasName) return state.Fail(XmlErrorUnmatchedEndTag);
                    if (XmlCompareTagName(node, text, state.pendingEndTag)) {
                        state.pendingEndTag = kNone;
                    }
                    // If the name still does not match, this node ends too, and its parent tests
                    // the same name.
                    ShrinkNode(node);
                    return true;
                }
                break;
            }
            // Both a name and ">" are required, so "</a b>" fails with BadEndTag.
            case XmlTokenEndOpen: {
                const XmlToken name = XmlNextToken(state);
                if (name.kind != XmlTokenText) return state.Fail(XmlErrorBadEndTag);
                if (XmlNextToken(state).kind != XmlTokenClose) return state.Fail(XmlErrorBadEndTag);
                state.pendingStart = state.index;
                // A mismatch records the error but does not fail; the parse goes on.
                if (!XmlCompareTagName(node, text, name.start)) {
                    state.error = XmlErrorEndTagMissing;
                    state.errorPosition = state.index;
                    state.pendingEndTag = name.start;
                }
                ShrinkNode(node);
                return true;
            }
            // At "<", XmlNextToken returns only ClearOpen, EndOpen, DeclOpen or Open.
            default:  // cannot happen at a "<"
                return state.Fail(XmlErrorUnexpectedToken);
        }
    }
}

XmlNodeHandle XmlNodeHandle::ParseText(const std::wstring& text, XmlParseResult* result) {
    return ParseText(text.c_str(), result);
}

// The text is parsed into an unnamed root. If the root holds exactly one child and nothing else,
// that child is detached and returned instead. EndTagMissing and NoElement still give a tree; any
// other error gives an empty handle.
XmlNodeHandle XmlNodeHandle::ParseText(const wchar_t* text, XmlParseResult* result) {
    if (text == nullptr) {
        if (result != nullptr) *result = XmlParseResult{XmlErrorNoText, 0, 0};
        return XmlNodeHandle();
    }
    XmlParseState state;
    state.text = std::wstring_view(text);
    // Text before the first tag is a pending run of the root.
    state.pendingStart = 0;

    // The unique_ptr frees the arena if Create throws; it is released only once Create has
    // returned.
    std::unique_ptr<XmlArena> arena(new XmlArena);
    XmlNodeHandle root(Create(arena.get(), nullptr, nullptr, 0, false), false);
    arena.release();  // its nodes own it from now on
    // The return value is not needed; state.error carries the outcome.
    ParseContent(state, root.node_, 0);

    XmlNodeData* rootData = root.node_;
    // This replaces any earlier error. For "hello" the result is NoElement, and the root holding
    // the text "hello" is returned.
    if (rootData->children.empty()) state.error = XmlErrorNoElement;
    XmlNodeHandle document;
    if (state.error == XmlErrorNone || state.error == XmlErrorEndTagMissing ||
        state.error == XmlErrorNoElement) {
        if (rootData->children.size() == 1 && rootData->texts.empty() &&
            rootData->clears.empty() && rootData->attributes.empty()) {
            // "<a/>" returns a itself. `<?xml version="1.0"?><a/>` returns the declaration, with a
            // as its child.
            document = root.ChildAt(0);
            document.Detach();
        } else {
            document = root;
        }
    }

    if (result != nullptr) {
        result->error = state.error;
        // line and column are written only for an error; on success only error is set.
        if (state.error != XmlErrorNone) {
            const size_t position =
                state.error == XmlErrorEndTagMissing ? state.errorPosition : state.index;
            result->column = static_cast<int32_t>(LineAndColumn(state.text, position, result->line));
        }
    }
    return document;
}

// Guesses UTF-16 from the bytes. An odd length gives false and a byte-order mark in either order
// gives true; otherwise up to 256 little-endian units are read. "<a/>" in UTF-16LE gives all small
// units and true, while its ASCII bytes give the units 0x613C and 0x3E2F and false.
bool XmlIsWideText(const unsigned char* bytes, size_t length) {
    if (bytes == nullptr || length < 2 || length % 2 != 0) return false;
    auto unit = [bytes](size_t i) {
        return static_cast<unsigned>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    };
    if (unit(0) == 0xFFFE || unit(0) == 0xFEFF) return true;
    const size_t n = std::min<size_t>(length / 2, 256);
    size_t small = 0;
    bool zero = false;
    for (size_t i = 0; i < n; ++i) {
        const unsigned u = unit(i);
        if (u < 256) ++small;
        if (u == 0) zero = true;
    }
    // More than half the units below 256, or any zero unit, counts as UTF-16.
    return small * 2 > n || zero;
}

XmlNodeHandle XmlNodeHandle::LoadFile(const std::wstring& fileName, XmlParseResult* result) {
    return LoadFile(fileName.c_str(), result);
}

// Reads the whole file, decodes it to UTF-16 and parses it with ParseText. A failure before
// parsing reports line and column 0.
XmlNodeHandle XmlNodeHandle::LoadFile(const wchar_t* fileName, XmlParseResult* result) {
    auto fail = [result](int32_t code) {
        if (result != nullptr) *result = XmlParseResult{code, 0, 0};
        return XmlNodeHandle();
    };
    if (fileName == nullptr) return fail(XmlErrorFileOpen);
    // fclose runs on every return path through the unique_ptr.
    std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(fileName, L"rb"), &fclose);
    if (!file) return fail(XmlErrorFileOpen);
    if (_fseeki64(file.get(), 0, SEEK_END) != 0) return fail(XmlErrorFileOpen);
    const long long size = _ftelli64(file.get());
    if (size < 0 || _fseeki64(file.get(), 0, SEEK_SET) != 0) return fail(XmlErrorFileOpen);
    if (size == 0) return fail(XmlErrorEmptyFile);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    // Keeps only the bytes actually read.
    bytes.resize(fread(bytes.data(), 1, bytes.size(), file.get()));
    file.reset();
    if (bytes.empty()) return fail(XmlErrorEmptyFile);

    std::wstring text;
    const size_t length = bytes.size();
    if (XmlIsWideText(bytes.data(), length)) {
        // Only an FE FF mark gives big-endian; everything else is read little-endian, with any
        // mark skipped.
        const bool bigEndian = bytes[0] == 0xFE && bytes[1] == 0xFF;
        const bool byteOrderMark = bigEndian || (bytes[0] == 0xFF && bytes[1] == 0xFE);
        text.reserve(length / 2);
        for (size_t i = byteOrderMark ? 2 : 0; i + 1 < length; i += 2) {
            text.push_back(static_cast<wchar_t>(bigEndian ? (bytes[i] << 8) | bytes[i + 1]
                                                          : bytes[i] | (bytes[i + 1] << 8)));
        }
    } else {
        // MultiByteToWideChar takes an int count.
        if (length > INT_MAX) return fail(XmlErrorConversion);
        // UTF-8 is chosen only with an EF BB BF mark; otherwise the system ANSI code page is used.
        // MB_PRECOMPOSED is left off for CP_UTF8, which takes no such flag.
        const bool utf8Mark = length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
        const char* data = reinterpret_cast<const char*>(bytes.data()) + (utf8Mark ? 3 : 0);
        const int count = static_cast<int>(length - (utf8Mark ? 3 : 0));
        const UINT codePage = utf8Mark ? CP_UTF8 : CP_ACP;
        const DWORD flags = utf8Mark ? 0 : MB_PRECOMPOSED;
        // The first call measures the output. A file that is only a UTF-8 mark has count 0 and
        // fails as a conversion error.
        const int needed = count > 0 ? MultiByteToWideChar(codePage, flags, data, count, nullptr, 0) : 0;
        if (needed <= 0) return fail(XmlErrorConversion);
        text.resize(static_cast<size_t>(needed));
        if (MultiByteToWideChar(codePage, flags, data, count, &text[0], needed) != needed) {
            return fail(XmlErrorConversion);
        }
    }
    return ParseText(text, result);
}
