#include "platform/html/HtmlParser.h"

#include "platform/html/HtmlEntities.h"

#include <algorithm>
#include <cwctype>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

namespace html {

const std::wstring* HtmlNode::Attribute(const wchar_t* name) const { return attributes.Find(name); }

void Attributes::Add(std::wstring name, std::wstring value) {
    if (!data_) data_ = std::make_unique<Data>();
    data_->list.emplace_back(std::move(name), std::move(value));
}

void Attributes::Index() {
    if (!data_) return;
    std::vector<uint32_t>& byName = data_->byName;
    byName.clear();
    if (data_->list.size() <= kLinear) return;
    data_->filed += data_->list.size();
    for (size_t i = 0; i < data_->list.size(); ++i) byName.push_back(static_cast<uint32_t>(i));
    const auto& list = data_->list;
    std::stable_sort(byName.begin(), byName.end(), [&](uint32_t a, uint32_t b) { return list[a].first < list[b].first; });
}

const std::wstring* Attributes::Find(const wchar_t* name) const {
    if (!data_) return nullptr;
    const auto& list = data_->list;
    if (list.size() <= kLinear || !Indexed()) {
        for (const auto& attribute : list) {
            if (attribute.first == name) return &attribute.second;
        }
        return nullptr;
    }
    const auto& order = data_->byName;
    auto found = std::lower_bound(order.begin(), order.end(), name,
                                  [&](uint32_t i, const wchar_t* wanted) { return list[i].first.compare(wanted) < 0; });
    if (found == order.end() || list[*found].first != name) return nullptr;
    return &list[*found].second;
}

bool Attributes::operator==(const Attributes& other) const {
    if (empty() || other.empty()) return empty() == other.empty();
    return data_->list == other.data_->list;
}

HtmlNode* NodePool::New() {
    if (blocks_.empty() || used_ == BlockSize(current_)) {
        if (!blocks_.empty()) ++current_;
        if (current_ == blocks_.size()) blocks_.push_back(std::make_unique<HtmlNode[]>(BlockSize(current_)));
        used_ = 0;
    }
    ++count_;
    return &blocks_[current_][used_++];
}

void NodePool::Reset() {
    for (size_t block = 0; block < blocks_.size() && block <= current_; ++block) {
        const size_t used = block < current_ ? BlockSize(block) : used_;
        for (size_t i = 0; i < used; ++i) blocks_[block][i] = HtmlNode();
    }
    current_ = 0;
    used_ = 0;
    count_ = 0;
}

void NodePool::ReleaseUnused() {
    if (!blocks_.empty()) blocks_.resize(current_ + 1);
}

void TextPool::Append(HtmlNode& node, const wchar_t* data, size_t length) {
    const size_t had = node.textLength;
    if (had > 0 && node.textData + had == free_ && length <= left_) {
        std::copy(data, data + length, free_);
    } else {
        const size_t needed = had + length;
        if (needed > left_) {
            // A text that grows by many appends gets room to grow into.
            const size_t size = std::max(kBlock, had > 0 ? 2 * needed : needed);
            // A kept block serves when it is large enough; one that is
            // not makes way for a new one.
            if (filled_ == blocks_.size() || blocks_[filled_].size < size) {
                blocks_.insert(blocks_.begin() + static_cast<ptrdiff_t>(filled_), Block{std::unique_ptr<wchar_t[]>(new wchar_t[size]), size});
            }
            free_ = blocks_[filled_].chars.get();
            left_ = blocks_[filled_].size;
            ++filled_;
        }
        if (had > 0) std::copy(node.textData, node.textData + had, free_);
        node.textData = free_;
        free_ += had;
        left_ -= had;
        std::copy(data, data + length, free_);
    }
    free_ += length;
    left_ -= length;
    node.textLength = static_cast<uint32_t>(had + length);
    size_ += length;
}

void TextPool::Reset() {
    filled_ = 0;
    free_ = nullptr;
    left_ = 0;
    size_ = 0;
}

void TextPool::ReleaseUnused() { blocks_.resize(filled_); }

void HtmlTree::Reset() {
    nodes.Reset();
    texts.Reset();
    tagNames.clear();
    body = nullptr;
    styleText.clear();
    styleSheetLinks.clear();
    truncated = false;
}

void HtmlTree::ReleaseUnused() {
    nodes.ReleaseUnused();
    texts.ReleaseUnused();
}

std::wstring HtmlNode::InnerText() const {
    std::wstring out(Text());
    for (const HtmlNode* child : Children()) out += child->InnerText();
    return out;
}

namespace {

bool IsOneOf(const std::wstring& tag, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) {
        if (tag == name) return true;
    }
    return false;
}

bool IsVoid(const std::wstring& tag) {
    return IsOneOf(tag, {L"br", L"img", L"hr", L"meta", L"link", L"input", L"col", L"area",
                         L"base", L"param", L"basefont", L"frame", L"isindex", L"wbr"});
}

// Elements that end an open paragraph when they start.
bool ClosesParagraph(const std::wstring& tag) {
    return IsOneOf(tag, {L"p", L"div", L"ul", L"ol", L"table", L"h1", L"h2", L"h3", L"h4", L"h5",
                         L"h6", L"pre", L"blockquote", L"hr", L"center", L"dl", L"form", L"header",
                         L"footer", L"nav", L"section", L"article", L"aside", L"figure", L"figcaption",
                         L"main"});
}

// What may stand in the head; anything else ends it.
bool BelongsToHead(const std::wstring& tag) {
    return IsOneOf(tag, {L"title", L"meta", L"link", L"base", L"style", L"script", L"head"});
}

// What the parser needs to know of a tag name, worked out once per name.
enum TagKind : unsigned {
    kVoid = 1u << 0,
    kClosesParagraph = 1u << 1,
    kBelongsToHead = 1u << 2,
    kParagraph = 1u << 3,   // p
    kListItem = 1u << 4,    // li
    kList = 1u << 5,        // ul, ol
    kCell = 1u << 6,        // td, th
    kRow = 1u << 7,         // tr
    kTable = 1u << 8,
    kBlockquote = 1u << 9,
    kStyle = 1u << 10,
    kSkipped = 1u << 11,    // script, title, iframe (whose text only a browser without frames shows): their text is dropped
    kHead = 1u << 12,
    kLink = 1u << 13,
    kHtml = 1u << 14,
    kBody = 1u << 15,
    kPre = 1u << 16,
    kTablePart = 1u << 17,  // what a table holds itself: rows, cells, sections, captions, columns
    kTableSection = 1u << 18,  // tbody, thead, tfoot
};

unsigned KindsOf(const std::wstring& tag) {
    const struct {
        bool is;
        unsigned kind;
    } kinds[] = {
        {IsVoid(tag), kVoid},
        {ClosesParagraph(tag), kClosesParagraph},
        {BelongsToHead(tag), kBelongsToHead},
        {tag == L"p", kParagraph},
        {tag == L"li", kListItem},
        {IsOneOf(tag, {L"ul", L"ol"}), kList},
        {IsOneOf(tag, {L"td", L"th"}), kCell},
        {tag == L"tr", kRow},
        {tag == L"table", kTable},
        {tag == L"blockquote", kBlockquote},
        {tag == L"style", kStyle},
        {IsOneOf(tag, {L"script", L"title", L"iframe"}), kSkipped},
        {tag == L"head", kHead},
        {tag == L"link", kLink},
        {tag == L"html", kHtml},
        {tag == L"body", kBody},
        {tag == L"pre", kPre},
        {IsOneOf(tag, {L"tr", L"td", L"th", L"tbody", L"thead", L"tfoot", L"caption", L"col", L"colgroup"}), kTablePart},
        {IsOneOf(tag, {L"tbody", L"thead", L"tfoot"}), kTableSection},
    };
    unsigned result = 0;
    for (const auto& kind : kinds) {
        if (kind.is) result |= kind.kind;
    }
    return result;
}

// The C library's character classes, answered here for ASCII: markup is
// mostly ASCII, and the library's calls cost more than the rest of a tag.
bool IsSpaceChar(wchar_t c) { return c < 0x80 ? c == L' ' || (c >= L'\t' && c <= L'\r') : iswspace(c) != 0; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsLetter(wchar_t c) { return c < 0x80 ? IsAsciiLetter(c) : iswalpha(c) != 0; }
bool IsLetterOrDigit(wchar_t c) {
    return c < 0x80 ? IsAsciiLetter(c) || (c >= L'0' && c <= L'9') : iswalnum(c) != 0;
}
wchar_t Lower(wchar_t c) {
    if (c < 0x80) return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
    return static_cast<wchar_t>(towlower(c));
}

class Parser {
public:
    Parser(const std::wstring& source, HtmlTree storage, WorkBudget* budget)
        : p_(source.data()),
          end_(source.data() + std::min(source.size(), kMaxSourceCharacters)),
          tree_(std::move(storage)),
          budget_(budget) {
        tree_.Reset();
        tree_.truncated = source.size() > kMaxSourceCharacters;
        tree_.body = tree_.nodes.New();
        const KnownTag& body = Known(L"body");
        tree_.body->tag = body.name;
        stack_.push_back({tree_.body, nullptr, body.kinds, 0, nullptr, 0, false});
    }

    HtmlTree Run() {
        while (p_ < end_) {
            if (tree_.nodes.Count() >= kMaxNodes || (budget_ && budget_->Spent())) {
                tree_.truncated = true;
                break;
            }
            if (*p_ == L'<' && p_ + 1 < end_) {
                wchar_t next = p_[1];
                if (next == L'!' || next == L'?') {
                    SkipDeclaration();
                    continue;
                }
                if (next == L'/' && p_ + 2 < end_ && IsLetter(p_[2])) {
                    EndTag();
                    continue;
                }
                if (IsLetter(next)) {
                    StartTag();
                    continue;
                }
            }
            const wchar_t* start = p_++;
            while (p_ < end_ && *p_ != L'<') ++p_;
            AddText(start, p_);
        }
        FileBodyAttributes();
        return std::move(tree_);
    }

private:
    struct KnownTag {
        TagName name;
        unsigned kinds;
    };

    // An element open for content, and its last child so far.
    struct OpenElement {
        HtmlNode* node;
        HtmlNode* lastChild;
        unsigned kinds;
        size_t table;             // the stack index of the innermost open table, 0 for none
        HtmlNode* fosteredAfter;  // a table's: where the next node moved out of it goes after (null: first)
        size_t fosteredFrom;      // the stack index of the innermost element moved out of a table, 0 for none
        bool fosters;             // a table, or a section or row that stands in one: what is put in it moves out
    };

    // What stands between a table's rows, or directly in it, a browser
    // moves before the table; blank text stays where it is. A row or
    // section outside any table is an element like another.
    bool Fosters() const { return stack_.back().fosters; }

    // A new node right before the innermost open table, after those moved
    // there before it.
    HtmlNode* AddFostered() {
        OpenElement& table = stack_[stack_.back().table];
        HtmlNode* parent = table.node->parent;
        HtmlNode* child = NewNode();
        child->parent = parent;
        HtmlNode*& after = table.fosteredAfter;
        HtmlNode*& next = after ? after->nextSibling : parent->firstChild;
        child->nextSibling = next;
        next = child;
        after = child;
        return child;
    }

    void SkipDeclaration() {
        if (end_ - p_ >= 4 && p_[2] == L'-' && p_[3] == L'-') {
            for (p_ += 4; p_ < end_; ++p_) {
                if (end_ - p_ >= 3 && p_[0] == L'-' && p_[1] == L'-' && p_[2] == L'>') {
                    p_ += 3;
                    return;
                }
            }
            return;  // an open comment runs to the end
        }
        while (p_ < end_ && *p_ != L'>') ++p_;
        if (p_ < end_) ++p_;
    }

    void ReadName(std::wstring& name) {
        name.clear();
        while (p_ < end_ && (IsLetterOrDigit(*p_) || *p_ == L'-' || *p_ == L'_' || *p_ == L':')) {
            name += Lower(*p_);
            ++p_;
        }
    }

    void SkipSpace() {
        while (p_ < end_ && IsSpaceChar(*p_)) ++p_;
    }

    void ReadAttributes(HtmlNode& node) {
        // The text of the attributes is charged by its length, as it is
        // copied, and each attribute as a name filed in the element's list.
        const wchar_t* start = p_;
        const size_t before = node.attributes.size();
        ReadAttributeList(node);
        if (budget_) {
            budget_->ChargeText(static_cast<uint64_t>(p_ - start));
            budget_->Charge(Work::Key, node.attributes.size() - before);
        }
    }

    void ReadAttributeList(HtmlNode& node) {
        // The first of a repeated name counts. Names are looked up in a set
        // once a tag has more than a few, so that no tag costs quadratic time.
        const size_t kFewAttributes = 16;
        std::unordered_set<std::wstring> names;
        for (;;) {
            while (p_ < end_ && (IsSpaceChar(*p_) || *p_ == L'/')) ++p_;
            if (p_ >= end_) return;
            if (*p_ == L'>') {
                ++p_;
                return;
            }
            std::wstring name;
            while (p_ < end_ && !IsSpaceChar(*p_) && *p_ != L'=' && *p_ != L'>' && *p_ != L'/') {
                name += Lower(*p_);
                ++p_;
            }
            if (name.empty()) {  // a stray "=" or the like
                ++p_;
                continue;
            }
            SkipSpace();
            std::wstring value;
            if (p_ < end_ && *p_ == L'=') {
                ++p_;
                SkipSpace();
                const wchar_t* start = p_;
                if (p_ < end_ && (*p_ == L'"' || *p_ == L'\'')) {
                    wchar_t quote = *p_++;
                    start = p_;
                    while (p_ < end_ && *p_ != quote) ++p_;
                    AppendDecodedAttribute(start, p_, value);
                    if (p_ < end_) ++p_;
                } else {
                    while (p_ < end_ && !IsSpaceChar(*p_) && *p_ != L'>') ++p_;
                    AppendDecodedAttribute(start, p_, value);
                }
            }
            if (node.attributes.size() < kFewAttributes) {
                if (node.Attribute(name.c_str())) continue;
            } else {
                if (names.empty()) {
                    for (const auto& attribute : node.attributes) names.insert(attribute.first);
                }
                if (!names.insert(name).second) continue;
            }
            node.attributes.Add(std::move(name), std::move(value));
        }
    }

    // The raw text of script, style and title up to their end tag.
    std::wstring ReadRawText(const std::wstring& tag) {
        const wchar_t* start = p_;
        for (; p_ < end_; ++p_) {
            if (*p_ != L'<' || end_ - p_ < static_cast<ptrdiff_t>(tag.size() + 2) || p_[1] != L'/') {
                continue;
            }
            size_t i = 0;
            while (i < tag.size() && towlower(p_[2 + i]) == tag[i]) ++i;
            if (i == tag.size()) {
                std::wstring raw(start, p_);
                while (p_ < end_ && *p_ != L'>') ++p_;
                if (p_ < end_) ++p_;
                return raw;
            }
        }
        return std::wstring(start, end_);
    }

    void StartTag() {
        ++p_;
        // Read aside: only an element that joins the tree takes a pooled node.
        HtmlNode& node = scratch_;
        ReadName(tagName_);
        node.attributes.clear();
        ReadAttributes(node);
        node.attributes.Index();
        const std::wstring& tag = tagName_;
        const KnownTag& known = Known(tag);
        const unsigned kinds = known.kinds;
        // Raw text is charged by its length, as it is read and copied.
        if (kinds & kStyle) {
            const std::wstring raw = ReadRawText(tag);
            if (budget_) budget_->ChargeText(raw.size());
            tree_.styleText += raw;
            tree_.styleText += L'\n';
            return;
        }
        if (kinds & kSkipped) {
            const std::wstring raw = ReadRawText(tag);
            if (budget_) budget_->ChargeText(raw.size());
            return;
        }
        if (kinds & kHead) {
            inHead_ = true;
            return;
        }
        if (kinds & kLink) NoteStyleSheetLink(node);
        if (inHead_ && (kinds & kBelongsToHead)) return;
        inHead_ = false;
        if (kinds & kHtml) return;
        if (kinds & kBody) {  // its attributes go to the one body
            TakeBodyAttributes(node.attributes);
            return;
        }
        ImplyEndTags(kinds);
        // A table's part closes what was moved out of the table before it;
        // a table where a row belongs ends the open one, as in a browser.
        if ((kinds & kTablePart) && stack_.back().fosteredFrom > stack_.back().table) {
            stack_.resize(stack_.back().fosteredFrom);
        }
        if ((kinds & kTable) && Fosters()) stack_.resize(stack_.back().table);
        const bool fostered = !(kinds & kTablePart) && Fosters();
        OpenElement& parent = stack_.back();
        HtmlNode* previous = parent.lastChild;
        HtmlNode* raw = fostered ? AddFostered() : AddChild(parent);
        raw->tag = known.name;
        raw->attributes = std::move(node.attributes);
        if (!(kinds & kVoid) && stack_.size() < kMaxNesting) {
            const OpenElement& outer = stack_.back();
            const size_t index = stack_.size();
            const bool fosters = (kinds & kTable) || ((kinds & (kTableSection | kRow)) && outer.fosters);
            stack_.push_back({raw, nullptr, kinds, (kinds & kTable) ? index : outer.table,
                              (kinds & kTable) ? previous : nullptr, fostered ? index : outer.fosteredFrom, fosters});
        }
        if (kinds & kPre) SkipOneNewline();
    }

    // The name's one copy in the tree and its kinds; names are interned as
    // their start tags are read.
    const KnownTag& Known(const std::wstring& name) {
        auto found = known_.find(name);
        if (found == known_.end()) {
            TagName interned(&*tree_.tagNames.insert(name).first);
            found = known_.emplace(name, KnownTag{interned, KindsOf(name)}).first;
        }
        return found->second;
    }

    // The body takes the attributes of each <body> tag whose names it
    // lacks; they are filed once, when the page has been read, so that
    // many tags cost no more than one with as many attributes. A tag read
    // costs what an element does, each attribute three keys: its name
    // looked up among the body's and filed there, and the attribute copied
    // to the body.
    void TakeBodyAttributes(const Attributes& attributes) {
        if (budget_) {
            budget_->Charge(Work::Node);
            budget_->Charge(Work::Key, 3 * attributes.size());
        }
        for (const auto& attribute : attributes) {
            if (bodyNames_.insert(attribute.first).second) tree_.body->attributes.Add(attribute.first, attribute.second);
        }
    }

    // Filing sorts the body's attributes by name: about log2 n comparisons
    // each, far apart in memory when there are many, each as dear as three
    // rules tried (measured).
    void FileBodyAttributes() {
        Attributes& attributes = tree_.body->attributes;
        const size_t filed = attributes.Filed();
        attributes.Index();
        uint64_t comparisons = 1;
        while ((size_t(1) << comparisons) < attributes.size()) ++comparisons;
        if (budget_) budget_->Charge(Work::Rule, 3 * (attributes.Filed() - filed) * comparisons);
    }

    // An open element looked at for the tag that closes it: beyond the
    // nesting cap every end tag looks through the whole stack.
    void ChargeLook() {
        if (budget_) budget_->Charge(Work::Rule);
    }

    // Every node of the tree is made here, and charged as it is made.
    HtmlNode* NewNode() {
        if (budget_) budget_->Charge(Work::Node);
        return tree_.nodes.New();
    }

    HtmlNode* AddChild(OpenElement& parent) {
        HtmlNode* child = NewNode();
        child->parent = parent.node;
        if (parent.lastChild) {
            parent.lastChild->nextSibling = child;
        } else {
            parent.node->firstChild = child;
        }
        parent.lastChild = child;
        return child;
    }

    // A line break right after the start tag is not part of the text.
    void SkipOneNewline() {
        if (p_ < end_ && *p_ == L'\r') ++p_;
        if (p_ < end_ && *p_ == L'\n') ++p_;
    }

    void NoteStyleSheetLink(const HtmlNode& link) {
        const std::wstring* rel = link.Attribute(L"rel");
        const std::wstring* href = link.Attribute(L"href");
        if (rel == nullptr || href == nullptr) return;
        std::wstring lower = *rel;
        for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
        if (lower.find(L"stylesheet") != std::wstring::npos) tree_.styleSheetLinks.push_back(*href);
    }

    // Closes the innermost open element of one of the kinds, looking no
    // further out than the first of the boundaries.
    void CloseWithin(unsigned kinds, unsigned boundaries) {
        for (size_t i = stack_.size(); i-- > 1;) {
            ChargeLook();
            if (stack_[i].kinds & kinds) {
                stack_.resize(i);
                return;
            }
            if (stack_[i].kinds & boundaries) return;
        }
    }

    void ImplyEndTags(unsigned kinds) {
        if (kinds & kClosesParagraph) CloseWithin(kParagraph, kCell | kListItem | kTable | kBlockquote);
        if (kinds & kListItem) CloseWithin(kListItem, kList | kTable);
        if (kinds & kCell) CloseWithin(kCell, kRow | kTable);
        if (kinds & kRow) CloseWithin(kRow, kTable);
    }

    void EndTag() {
        p_ += 2;
        ReadName(tagName_);
        while (p_ < end_ && *p_ != L'>') ++p_;
        if (p_ < end_) ++p_;
        if (tagName_ == L"head") inHead_ = false;
        // Every open element's name is known: a name that is not closes none.
        auto known = known_.find(tagName_);
        const unsigned kinds = known == known_.end() ? 0 : known->second.kinds;
        for (size_t i = stack_.size(); i-- > 1;) {
            ChargeLook();
            if (known != known_.end() && stack_[i].node->tag.SameCopy(known->second.name)) {
                stack_.resize(i);
                return;
            }
            // An end tag never reaches out of a table cell or list item
            // that it does not close.
            if (!(kinds & (kTable | kRow)) && (stack_[i].kinds & (kCell | kTable))) return;
        }
    }

    void AddText(const wchar_t* begin, const wchar_t* end) {
        if (inHead_) {
            bool blank = true;
            for (const wchar_t* q = begin; q < end && blank; ++q) blank = IsSpaceChar(*q);
            if (blank) return;
            inHead_ = false;  // text ends the head, as in a browser
        }
        text_.clear();
        if (budget_) budget_->ChargeText(static_cast<uint64_t>(end - begin));
        AppendDecodedText(begin, end, text_);
        OpenElement& parent = stack_.back();
        const wchar_t* rest = text_.data();
        size_t left = text_.size();
        const bool fostered = Fosters() && !std::all_of(text_.begin(), text_.end(), IsSpaceChar);
        HtmlNode* node = fostered ? stack_[parent.table].fosteredAfter : parent.lastChild;
        // Text goes on in the node before it only where that one's text
        // ends the pool: text moved out of a table between its rows would
        // otherwise be copied whole at each row.
        if (!node || !node->IsText() || !tree_.texts.EndsWith(*node)) node = fostered ? AddFostered() : AddChild(parent);
        for (;;) {  // a text longer than a node holds goes on in the next
            size_t part = std::min(left, TextPool::kMaxNodeText - node->textLength);
            tree_.texts.Append(*node, rest, part);
            rest += part;
            left -= part;
            if (left == 0) break;
            node = fostered ? AddFostered() : AddChild(parent);
        }
    }

    const wchar_t* p_;
    const wchar_t* end_;
    HtmlTree tree_;
    WorkBudget* budget_;
    std::unordered_set<std::wstring> bodyNames_;
    std::unordered_map<std::wstring, KnownTag> known_;
    std::vector<OpenElement> stack_;
    std::wstring tagName_;  // of the tag being read
    HtmlNode scratch_;      // its attributes
    std::wstring text_;     // the text being added, decoded
    bool inHead_ = false;
};

}  // namespace

HtmlTree ParseHtml(const std::wstring& text, HtmlTree storage, WorkBudget* budget) {
    return Parser(text, std::move(storage), budget).Run();
}

}  // namespace html
