#include "platform/html/HtmlParser.h"

#include "platform/html/HtmlEntities.h"

#include <algorithm>
#include <cwctype>
#include <initializer_list>
#include <unordered_set>

namespace html {

const std::wstring* HtmlNode::Attribute(const wchar_t* name) const {
    for (const auto& attribute : attributes) {
        if (attribute.first == name) return &attribute.second;
    }
    return nullptr;
}

HtmlNode* NodePool::New() {
    if (used_ == blockSize_) {
        blockSize_ = std::min(blockSize_ == 0 ? kFirstBlock : blockSize_ * 2, kLargestBlock);
        blocks_.push_back(std::make_unique<HtmlNode[]>(blockSize_));
        used_ = 0;
    }
    ++count_;
    return &blocks_.back()[used_++];
}

std::wstring HtmlNode::InnerText() const {
    std::wstring out = text;
    for (const auto& child : children) out += child->InnerText();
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
                         L"h6", L"pre", L"blockquote", L"hr", L"center", L"dl", L"form"});
}

// What may stand in the head; anything else ends it.
bool BelongsToHead(const std::wstring& tag) {
    return IsOneOf(tag, {L"title", L"meta", L"link", L"base", L"style", L"script", L"head"});
}

class Parser {
public:
    explicit Parser(const std::wstring& source)
        : p_(source.data()), end_(source.data() + source.size()) {
        tree_.body = tree_.nodes.New();
        tree_.body->tag = Intern(L"body");
        stack_.push_back(tree_.body);
    }

    HtmlTree Run() {
        while (p_ < end_) {
            if (*p_ == L'<' && p_ + 1 < end_) {
                wchar_t next = p_[1];
                if (next == L'!' || next == L'?') {
                    SkipDeclaration();
                    continue;
                }
                if (next == L'/' && p_ + 2 < end_ && iswalpha(p_[2])) {
                    EndTag();
                    continue;
                }
                if (iswalpha(next)) {
                    StartTag();
                    continue;
                }
            }
            const wchar_t* start = p_++;
            while (p_ < end_ && *p_ != L'<') ++p_;
            AddText(start, p_);
        }
        return std::move(tree_);
    }

private:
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

    std::wstring ReadName() {
        std::wstring name;
        while (p_ < end_ && (iswalnum(*p_) || *p_ == L'-' || *p_ == L'_' || *p_ == L':')) {
            name += static_cast<wchar_t>(towlower(*p_));
            ++p_;
        }
        return name;
    }

    void SkipSpace() {
        while (p_ < end_ && iswspace(*p_)) ++p_;
    }

    void ReadAttributes(HtmlNode& node) {
        // The first of a repeated name counts. Names are looked up in a set
        // once a tag has more than a few, so that no tag costs quadratic time.
        const size_t kFewAttributes = 16;
        std::unordered_set<std::wstring> names;
        for (;;) {
            while (p_ < end_ && (iswspace(*p_) || *p_ == L'/')) ++p_;
            if (p_ >= end_) return;
            if (*p_ == L'>') {
                ++p_;
                return;
            }
            std::wstring name;
            while (p_ < end_ && !iswspace(*p_) && *p_ != L'=' && *p_ != L'>' && *p_ != L'/') {
                name += static_cast<wchar_t>(towlower(*p_));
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
                    while (p_ < end_ && !iswspace(*p_) && *p_ != L'>') ++p_;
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
            node.attributes.emplace_back(std::move(name), std::move(value));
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
        tagName_ = ReadName();
        node.attributes.clear();
        ReadAttributes(node);
        const std::wstring& tag = tagName_;
        if (tag == L"style") {
            tree_.styleText += ReadRawText(tag);
            tree_.styleText += L'\n';
            return;
        }
        if (tag == L"script" || tag == L"title") {
            ReadRawText(tag);
            return;
        }
        if (tag == L"head") {
            inHead_ = true;
            return;
        }
        if (tag == L"link") NoteStyleSheetLink(node);
        if (inHead_ && BelongsToHead(tag)) return;
        inHead_ = false;
        if (tag == L"html") return;
        if (tag == L"body") {  // its attributes go to the one body
            for (auto& attribute : node.attributes) {
                if (!tree_.body->Attribute(attribute.first.c_str())) {
                    tree_.body->attributes.push_back(std::move(attribute));
                }
            }
            return;
        }
        ImplyEndTags(tag);
        HtmlNode* parent = stack_.back();
        HtmlNode* raw = tree_.nodes.New();
        raw->tag = Intern(tag);
        raw->attributes = std::move(node.attributes);
        raw->parent = parent;
        parent->children.push_back(raw);
        if (!IsVoid(tag) && stack_.size() < kMaxNesting) stack_.push_back(raw);
        if (tag == L"pre") SkipOneNewline();
    }

    TagName Intern(const std::wstring& name) { return TagName(&*tree_.tagNames.insert(name).first); }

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

    // Closes the innermost open element named tag, looking no further out
    // than the first of the boundaries.
    void CloseWithin(std::initializer_list<const wchar_t*> tags,
                     std::initializer_list<const wchar_t*> boundaries) {
        for (size_t i = stack_.size(); i-- > 1;) {
            const std::wstring& open = stack_[i]->tag;
            if (IsOneOf(open, tags)) {
                stack_.resize(i);
                return;
            }
            if (IsOneOf(open, boundaries)) return;
        }
    }

    void ImplyEndTags(const std::wstring& tag) {
        if (ClosesParagraph(tag)) CloseWithin({L"p"}, {L"td", L"th", L"li", L"table", L"blockquote"});
        if (tag == L"li") CloseWithin({L"li"}, {L"ul", L"ol", L"table"});
        if (tag == L"td" || tag == L"th") CloseWithin({L"td", L"th"}, {L"tr", L"table"});
        if (tag == L"tr") CloseWithin({L"tr"}, {L"table"});
    }

    void EndTag() {
        p_ += 2;
        std::wstring tag = ReadName();
        while (p_ < end_ && *p_ != L'>') ++p_;
        if (p_ < end_) ++p_;
        if (tag == L"head") inHead_ = false;
        for (size_t i = stack_.size(); i-- > 1;) {
            if (stack_[i]->tag == tag) {
                stack_.resize(i);
                return;
            }
            // An end tag never reaches out of a table cell or list item
            // that it does not close.
            if (tag != L"table" && tag != L"tr" && IsOneOf(stack_[i]->tag, {L"td", L"th", L"table"})) return;
        }
    }

    void AddText(const wchar_t* begin, const wchar_t* end) {
        if (inHead_) {
            bool blank = true;
            for (const wchar_t* q = begin; q < end && blank; ++q) blank = iswspace(*q) != 0;
            if (blank) return;
            inHead_ = false;  // text ends the head, as in a browser
        }
        HtmlNode* parent = stack_.back();
        if (parent->children.empty() || !parent->children.back()->IsText()) {
            HtmlNode* node = tree_.nodes.New();
            node->parent = parent;
            parent->children.push_back(node);
        }
        AppendDecodedText(begin, end, parent->children.back()->text);
    }

    const wchar_t* p_;
    const wchar_t* end_;
    HtmlTree tree_;
    std::vector<HtmlNode*> stack_;
    std::wstring tagName_;  // of the start tag being read
    HtmlNode scratch_;      // its attributes
    bool inHead_ = false;
};

}  // namespace

HtmlTree ParseHtml(const std::wstring& text) { return Parser(text).Run(); }

}  // namespace html
