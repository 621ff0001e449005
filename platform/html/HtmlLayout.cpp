#include "platform/html/Layouter.h"

#include "platform/html/ListMarkers.h"

#include <cwctype>
#include <tuple>

namespace html {
namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f'; }

constexpr wchar_t kSoftHyphen = 0x00AD;

// Whether a line may end after text[k] inside the word [wordStart, wordEnd):
// after a hyphen or slash that starts no word and that a letter follows, as
// browsers break ("северо-западный", "a/b"); a digit holds on ("2010-2011", "1/2").
bool BreaksAfter(std::wstring_view text, int k, int wordStart, int wordEnd) {
    if (k <= wordStart || k + 1 >= wordEnd || (text[k] != L'-' && text[k] != L'/')) return false;
    return iswalpha(text[k + 1]) != 0;
}

bool IsSoftBreak(const PieceText& piece, int at) { return std::binary_search(piece.softBegin, piece.softEnd, at); }

// The end of the word's segment that starts at from: the next place inside
// the word where a line may end, or the word's end.
int SegmentEnd(const PieceText& piece, int from, int wordStart, int wordEnd) {
    const int* soft = std::upper_bound(piece.softBegin, piece.softEnd, from);
    int limit = soft != piece.softEnd && *soft < wordEnd ? *soft : wordEnd;
    for (int k = from; k < limit; ++k) {
        if (BreaksAfter(piece.text, k, wordStart, wordEnd)) return k + 1;
    }
    return limit;
}

}  // namespace

DisplayList Layouter::Run(int width) {
    const ComputedStyle& body = StyleOf(*in_.body);
    // The body's background, else the root's it stands on.
    out_.background = body.backdrop;
    out_.items.reserve(in_.nodes);
    out_.boxes.reserve(in_.nodes);
    out_.text.reserve(in_.textLength);
    int pending = 0;
    int bottom = OwnFloats([&] {
        int end = LayoutBlock(*in_.body, 0, 0, std::max(width, 1), pending, TextAlign::Left);
        return end > 0 ? ClampCoordinate(static_cast<long long>(end) + std::max(pending, 0)) : 0;
    });
    // Negative margins may pull the body's end up, never the page's end
    // above what is drawn.
    long long height = bottom;
    for (const PaintItem& item : out_.items) height = std::max<long long>(height, item.rect.bottom);
    out_.height = ClampCoordinate(height);
    out_.truncated = cut_;
    if (in_.truncated || cut_) MarkTheCut(std::max(width, 1));
    if (!out_.items.empty()) out_.itemBands.Build(&out_.items[0].rect, out_.items.size(), sizeof(PaintItem), out_.height);
    if (!out_.areas.empty()) out_.areaBands.Build(&out_.areas[0].rect, out_.areas.size(), sizeof(LinkArea), out_.height);
    if (!out_.boxes.empty()) out_.boxBands.Build(&out_.boxes[0].rect, out_.boxes.size(), sizeof(ElementBox), out_.height);
    // Filed once laid out: each rect was charged its first entry as it was
    // made, and takes a few more at most where it crosses bands.
    const uint64_t entries = out_.itemBands.Entries() + out_.areaBands.Entries() + out_.boxBands.Entries();
    const uint64_t charged = in_.budget->Done(Work::BandEntry);
    if (entries > charged) in_.budget->Charge(Work::BandEntry, entries - charged);
    return std::move(out_);
}

bool Layouter::ChargeFullScreen(const RECT& rect, int items) {
    const long long screen = std::max(in_.viewHeight, kLeastScreen);
    if (static_cast<long long>(rect.bottom) - rect.top < screen || items <= 0) return true;
    uint64_t steps = static_cast<uint64_t>(items);
    const WorkBudget& budget = *in_.budget;
    const bool allowed = budget.Allows(Work::Item, steps);
    if (!allowed) {
        cut_ = true;
        const uint64_t left = budget.Used() < budget.Limit() ? budget.Limit() - budget.Used() : 0;
        steps = left / WorkBudget::Cost(Work::Item);
    }
    in_.budget->Charge(Work::Item, steps);
    return allowed;
}

void Layouter::AddPiece(InlinePieces& pieces, const InlinePiece& piece) {
    in_.budget->Charge(Work::Piece);
    pieces.push_back(piece);
}

void Layouter::PushItem(const PaintItem& item) {
    in_.budget->Charge(Work::Item);
    in_.budget->Charge(Work::BandEntry);
    out_.items.push_back(item);
}

void Layouter::PushBox(const RECT& rect, const HtmlNode* element) {
    in_.budget->Charge(Work::BandEntry);
    out_.boxes.push_back({rect, element});
}

void Layouter::PushArea(const RECT& rect, int link) {
    in_.budget->Charge(Work::BandEntry);
    out_.areas.push_back({rect, link});
}

bool Layouter::Stopped() {
    if (in_.budget->Spent()) cut_ = true;
    return cut_;
}

// A page cut short ends with an ellipsis, centred on a line of its own.
void Layouter::MarkTheCut(int width) {
    const std::wstring_view mark = L"\u2026";
    const int font = FontOf(*in_.body);
    const int markWidth = in_.fonts->Width(font, mark.data(), static_cast<int>(mark.size()));
    const int lineHeight = in_.fonts->Metrics(font).height;
    PaintItem item;
    item.kind = PaintItem::Text;
    item.font = font;
    item.color = RGB(128, 128, 128);
    const int left = std::max((width - markWidth) / 2, 0);
    item.rect = {left, out_.height, left + markWidth, ClampCoordinate(static_cast<long long>(out_.height) + lineHeight)};
    if (AddRunText(item, mark, false)) PushItem(item);
    out_.height = item.rect.bottom;
}

// An inline element that holds a block is laid out as a block itself; an
// inline-block holds whatever it holds within its own box.
// Remembered per element, so that nested inline elements stay linear.
bool Layouter::HoldsBlock(const HtmlNode& node) {
    if (IsInlineBlock(node)) return false;
    auto known = holdsBlock_.find(&node);
    if (known != holdsBlock_.end()) return known->second;
    bool holds = false;
    for (const HtmlNode* child : node.Children()) {
        if (child->IsText() || StyleOf(*child).display == Display::None || IsFloat(*child)) continue;
        if (IsBlockLevel(*child) || HoldsBlock(*child)) {
            holds = true;
            break;
        }
    }
    holdsBlock_[&node] = holds;
    return holds;
}

bool Layouter::Folded(const HtmlNode& parent, const HtmlNode& child) {
    if (parent.tag != L"details" || parent.Attribute(L"open")) return false;
    auto known = summaries_.find(&parent);
    if (known == summaries_.end()) {
        const HtmlNode* summary = nullptr;
        for (const HtmlNode* candidate : parent.Children()) {
            if (candidate->tag == L"summary") {
                summary = candidate;
                break;
            }
        }
        known = summaries_.emplace(&parent, summary).first;
    }
    return &child != known->second;
}

int Layouter::EnterLink(const HtmlNode& node) {
    int saved = link_;
    if (node.tag == L"a") {
        if (const std::wstring* href = node.Attribute(L"href")) {
            out_.links.push_back(*href);
            link_ = static_cast<int>(out_.links.size() - 1);
        }
    }
    return saved;
}

void Layouter::ImageSize(const HtmlNode& img, int containerWidth, InlinePiece& piece) const {
    const ComputedStyle& style = StyleOf(img);
    auto found = in_.imagePictures->find(&img);
    piece.picture = found == in_.imagePictures->end() ? -1 : found->second;
    const PictureState* picture = piece.picture >= 0 ? &(*in_.pictures)[piece.picture] : nullptr;
    bool known = picture && picture->answered && picture->width > 0 && picture->height > 0;
    // A video without its poster yet has a browser's size for one.
    int ownW = known ? picture->width : 0, ownH = known ? picture->height : 0;
    if (!known && img.tag == L"video") {
        ownW = 300 * in_.dpi / 96;
        ownH = 150 * in_.dpi / 96;
        known = true;
    }
    int w = style.width.Resolve(containerWidth, -1);
    int h = style.height.Resolve(in_.viewHeight, -1);
    if (w < 0 && h < 0) {
        w = ownW;
        h = ownH;
    } else if (w < 0) {
        w = known ? static_cast<int>(static_cast<long long>(h) * ownW / ownH) : 0;
    } else if (h < 0) {
        h = known ? static_cast<int>(static_cast<long long>(w) * ownH / ownW) : 0;
    }
    // A picture wider than its max-width or its line is shrunk to it,
    // proportions kept.
    int widest = style.maxWidth.IsAuto() ? -1 : std::max(style.maxWidth.Resolve(containerWidth), 0);
    if (containerWidth > 0 && (widest < 0 || widest > containerWidth)) widest = containerWidth;
    if (widest >= 0 && w > widest) {
        h = static_cast<int>(static_cast<long long>(h) * widest / w);
        w = widest;
    }
    const int limit = 20000;
    piece.width = std::min(std::max(w, 0), limit);
    piece.height = std::min(std::max(h, 0), limit);
}

// Appends the inline content of node (a text or an inline element).
void Layouter::CollectInline(const HtmlNode& node, int containerWidth, InlinePieces& pieces, bool& lastSpace) {
    const ComputedStyle& style = StyleOf(node);
    if (style.display == Display::None && !node.IsText()) return;
    if (Stopped()) return;
    if (pieces.size() >= kMaxRunPieces) {
        piecesFull_ = true;
        return;
    }
    InlinePiece piece;
    piece.font = FontOf(node);
    piece.color = style.TextColor();
    piece.lineHeight = style.lineHeight;
    piece.link = link_;
    piece.element = node.IsText() ? node.parent : &node;
    piece.shift = node.IsText() ? shift_ : shift_ + style.baselineShift;
    piece.decoration = decoration_;
    if (node.IsText()) {
        piece.kind = InlinePiece::Text;
        const WhiteSpace space = style.whiteSpace;
        const bool keepsLines = space != WhiteSpace::Normal;
        piece.keepsSpaces = space == WhiteSpace::Pre || space == WhiteSpace::PreWrap;
        piece.preformatted = space == WhiteSpace::Pre;
        auto startPiece = [&] {
            piece.textStart = pieces.TextEnd();
            piece.textLength = 0;
            piece.softStart = pieces.SoftEnd();
        };
        auto endPiece = [&] {
            piece.softCount = pieces.SoftEnd() - piece.softStart;
            if (piece.textLength > 0) {
                AddPiece(pieces, piece);
            } else {
                pieces.DropSoftBreaks(piece.softStart);
            }
        };
        // text-transform: capitals start the words that follow a space.
        // The system's case tables know every script; the C library's only ASCII.
        auto transformed = [&](wchar_t c) {
            const bool upper = style.textTransform == TextTransform::Uppercase ||
                               (style.textTransform == TextTransform::Capitalize && lastSpace);
            if (upper) CharUpperBuffW(&c, 1);
            if (style.textTransform == TextTransform::Lowercase) CharLowerBuffW(&c, 1);
            return c;
        };
        // Each character is read and copied into the run: charged first,
        // as a line of millions of characters costs by its length.
        const uint64_t characters = node.Text().size();
        if (!in_.budget->Allows(Work::Text, (characters + 7) / 8)) {
            cut_ = true;
            return;
        }
        in_.budget->ChargeText(characters);
        startPiece();
        for (wchar_t c : node.Text()) {
            if (keepsLines && (c == L'\n' || c == L'\r')) {
                if (c == L'\r') continue;
                if (Stopped()) break;
                if (pieces.size() >= kMaxRunPieces) {
                    piecesFull_ = true;
                    break;
                }
                endPiece();
                InlinePiece line = piece;
                line.kind = InlinePiece::Break;
                line.textLength = line.softCount = 0;
                AddPiece(pieces, line);
                startPiece();
                lastSpace = true;  // spaces that pre-line collapses go with the break
            } else if (c == kSoftHyphen) {
                // A soft hyphen is never drawn: it only marks where a line may end.
                if (!piece.preformatted) pieces.AddSoftBreak(piece.textLength);
            } else if (piece.keepsSpaces) {
                pieces.AddChar(c == L'\t' ? L' ' : transformed(c));
                ++piece.textLength;
                lastSpace = IsSpace(c);
            } else if (IsSpace(c)) {
                if (!lastSpace) {
                    pieces.AddChar(L' ');
                    ++piece.textLength;
                }
                lastSpace = true;
            } else {
                pieces.AddChar(transformed(c));
                ++piece.textLength;
                lastSpace = false;
            }
        }
        endPiece();
        return;
    }
    if (style.floating != Float::None) {
        piece.kind = InlinePiece::Float;
        AddPiece(pieces, piece);
        return;
    }
    if (node.tag == L"br") {
        piece.kind = InlinePiece::Break;
        AddPiece(pieces, piece);
        lastSpace = true;
        return;
    }
    if (IsPicture(node)) {
        piece.kind = InlinePiece::Image;
        ImageSize(node, containerWidth, piece);
        const std::wstring* alt = node.Attribute(L"alt");
        if (piece.picture < 0 && (piece.width == 0 || piece.height == 0) && alt && !alt->empty()) {
            // A picture without a source, or one not asked for, and without
            // a size of its own shows its alternative text instead.
            piece.kind = InlinePiece::Text;
            piece.textStart = pieces.TextEnd();
            piece.softStart = pieces.SoftEnd();
            for (wchar_t c : *alt) pieces.AddChar(IsSpace(c) ? L' ' : c);
            piece.textLength = alt->size();
        }
        AddPiece(pieces, piece);
        lastSpace = false;
        return;
    }
    if (IsInlineBlock(node)) {
        CollectInlineBlock(node, containerWidth, piece);
        AddPiece(pieces, piece);
        lastSpace = false;
        return;
    }
    int saved = EnterLink(node);
    int savedShift = shift_;
    int savedDecoration = decoration_;
    shift_ += style.baselineShift;
    if (style.background != kNoColor || style.border > 0) {
        decorations_.push_back({&node, decoration_, shift_});
        decoration_ = static_cast<int>(decorations_.size() - 1);
    }
    // Padding and frame keep the text off the element's sides.
    auto gap = [&](int side) {
        InlinePiece edge = piece;
        edge.kind = InlinePiece::Gap;
        edge.decoration = decoration_;
        edge.link = link_;
        edge.width = std::max(0, style.padding[side].Resolve(containerWidth)) + style.border;
        if (edge.width > 0) AddPiece(pieces, edge);
    };
    // A quotation's marks: double ones, single ones within another.
    const bool quotation = node.tag == L"q";
    auto quote = [&](wchar_t mark) {
        InlinePiece text = piece;
        text.kind = InlinePiece::Text;
        text.decoration = decoration_;
        text.link = link_;
        text.textStart = pieces.TextEnd();
        text.textLength = 1;
        text.softStart = pieces.SoftEnd();
        pieces.AddChar(mark);
        AddPiece(pieces, text);
        lastSpace = false;
    };
    gap(3);
    if (quotation) quote(quoteDepth_++ % 2 ? L'\u2018' : L'\u201C');
    for (const HtmlNode* child : node.Children()) {
        if (!Folded(node, *child)) CollectInline(*child, containerWidth, pieces, lastSpace);
    }
    if (quotation) quote(--quoteDepth_ % 2 ? L'\u2019' : L'\u201D');
    gap(1);
    decoration_ = savedDecoration;
    shift_ = savedShift;
    link_ = saved;
}

void Layouter::CollectInlineBlock(const HtmlNode& node, int containerWidth, InlinePiece& piece) {
    const ComputedStyle& style = StyleOf(node);
    containerWidth = std::max(containerWidth, 0);
    // As wide as it says, else as its content on one line, within the line.
    const int width = style.width.IsAuto() ? std::min(MinMax(node).second, containerWidth) : containerWidth;
    InlineBox box;
    box.items = out_.items.size();
    box.areas = out_.areas.size();
    box.boxes = out_.boxes.size();
    // Its content is laid out apart from the line, as a float's is: the
    // backgrounds, frames and raise of the inline elements round it belong
    // to the line, not to its own lines.
    FloatContext outerFloats;
    std::swap(outerFloats, floats_);
    std::vector<FirstLine*> waiting;
    waiting.swap(firstLineWaiters_);
    const int outerBaseline = firstBaseline_;
    const int outerLastBaseline = std::exchange(lastBaseline_, kNoBaseline);
    const int outerDecoration = std::exchange(decoration_, -1);
    const int outerShift = std::exchange(shift_, 0);
    int pending = 0;
    const int bottom = LayoutBlock(node, 0, 0, width, pending, TextAlign::Left);
    const int lastBaseline = std::exchange(lastBaseline_, outerLastBaseline);
    decoration_ = outerDecoration;
    shift_ = outerShift;
    firstBaseline_ = outerBaseline;
    waiting.swap(firstLineWaiters_);
    std::swap(outerFloats, floats_);
    box.itemsEnd = out_.items.size();
    box.areasEnd = out_.areas.size();
    box.boxesEnd = out_.boxes.size();
    // Its own box is the last that its layout filed; the margins go round it.
    long long right = 0;
    if (box.boxesEnd > box.boxes) right = static_cast<long long>(out_.boxes.back().rect.right) + style.margin[1].Resolve(containerWidth);
    piece.kind = InlinePiece::Image;
    piece.picture = -1;
    piece.box = static_cast<int>(inlineBoxes_.size());
    piece.width = ClampCoordinate(std::max(right, 0LL));
    piece.height = ClampCoordinate(std::max(static_cast<long long>(bottom) + std::max(pending, 0), 0LL));
    // It stands on the line's baseline by its last line's, as a button's
    // label stands beside the words round it; without lines, or clipped,
    // by its bottom margin edge.
    const bool byLastLine = lastBaseline != kNoBaseline && !style.clipsOverflow;
    box.baseline = byLastLine ? std::min(std::max(lastBaseline, 0), piece.height) : piece.height;
    inlineBoxes_.push_back(box);
}

void Layouter::PlaceInlineBlock(int index, int left, int top) {
    InlineBox& box = inlineBoxes_[index];
    // An inline-block inside others is moved once by each: charged as it
    // is moved. Past the budget it is left unplaced, as the line was not
    // laid out, and the page ends.
    const size_t rects = (box.itemsEnd - box.items) + (box.areasEnd - box.areas) + (box.boxesEnd - box.boxes);
    if (!in_.budget->Allows(Work::Move, (rects + 7) / 8)) {
        cut_ = true;
        return;
    }
    in_.budget->ChargeMoves(rects);
    box.placed = true;
    for (size_t i = box.items; i < box.itemsEnd; ++i) OffsetRect(&out_.items[i].rect, left, top);
    for (size_t i = box.areas; i < box.areasEnd; ++i) OffsetRect(&out_.areas[i].rect, left, top);
    for (size_t i = box.boxes; i < box.boxesEnd; ++i) OffsetRect(&out_.boxes[i].rect, left, top);
}

void Layouter::PaintOverDecorations(int index) {
    InlineBox& box = inlineBoxes_[index];
    const size_t start = out_.items.size();
    for (size_t i = box.items; i < box.itemsEnd; ++i) {
        const PaintItem item = out_.items[i];
        SetRectEmpty(&out_.items[i].rect);
        PushItem(item);
    }
    box.items = start;
    box.itemsEnd = out_.items.size();
}

void Layouter::DropUnplacedBlocks(const InlinePieces& pieces) {
    for (const InlinePiece& piece : pieces) {
        if (piece.box < 0 || inlineBoxes_[piece.box].placed) continue;
        const InlineBox& box = inlineBoxes_[piece.box];
        for (size_t i = box.items; i < box.itemsEnd; ++i) SetRectEmpty(&out_.items[i].rect);
        for (size_t i = box.areas; i < box.areasEnd; ++i) SetRectEmpty(&out_.areas[i].rect);
        for (size_t i = box.boxes; i < box.boxesEnd; ++i) SetRectEmpty(&out_.boxes[i].rect);
    }
}

// The backgrounds and frames of the decorated inline elements on the line
// whose items start at left: each over the part of the line it holds, as
// high as its own font with its padding and frame.
void Layouter::PaintDecorations(const Line& line, const InlinePieces& pieces, int left, int baseline) {
    std::vector<LineDecoration>& spans = lineDecorations_;
    std::vector<int>& spanOf = spanOfDecoration_;
    spans.clear();
    spanOf.resize(decorations_.size(), -1);
    // An item widens the span of its innermost decoration; the spans of
    // the ones round it are made with it and take in its extent once all
    // items are seen, so that each item costs one step however deep it is.
    for (const auto& item : line.items) {
        const int inner = pieces[item.piece].decoration;
        if (inner < 0) continue;
        const int itemLeft = ClampCoordinate(left + item.x);
        const int itemRight = ClampCoordinate(left + item.x + item.width);
        if (spanOf[inner] < 0) {
            for (int d = inner; d >= 0 && spanOf[d] < 0; d = decorations_[d].outer) {
                spanOf[d] = static_cast<int>(spans.size());
                spans.push_back({d, itemLeft, itemRight});
            }
        }
        LineDecoration& span = spans[spanOf[inner]];
        span.left = std::min(span.left, itemLeft);
        span.right = std::max(span.right, itemRight);
    }
    // Inner decorations come after the ones round them: each passes its
    // extent outwards, innermost first.
    std::sort(spans.begin(), spans.end(), [](const LineDecoration& a, const LineDecoration& b) { return a.decoration < b.decoration; });
    for (size_t i = 0; i < spans.size(); ++i) spanOf[spans[i].decoration] = static_cast<int>(i);
    for (size_t i = spans.size(); i-- > 0;) {
        const int outer = decorations_[spans[i].decoration].outer;
        if (outer < 0) continue;
        LineDecoration& around = spans[spanOf[outer]];
        around.left = std::min(around.left, spans[i].left);
        around.right = std::max(around.right, spans[i].right);
    }
    for (const LineDecoration& span : spans) spanOf[span.decoration] = -1;
    for (const LineDecoration& span : spans) {
        const Decoration& decoration = decorations_[span.decoration];
        const ComputedStyle& style = StyleOf(*decoration.element);
        const FontMetrics& m = in_.fonts->Metrics(FontOf(*decoration.element));
        const int elementBaseline = baseline - decoration.shift;
        const int above = m.ascent + std::max(0, style.padding[0].Resolve(0)) + style.border;
        const int below = m.descent + std::max(0, style.padding[2].Resolve(0)) + style.border;
        const RECT rect = {span.left, ClampCoordinate(static_cast<long long>(elementBaseline) - above), span.right,
                           ClampCoordinate(static_cast<long long>(elementBaseline) + below)};
        // Past the budget the line keeps its text, and ends the page.
        if (!ChargeFullScreen(rect, (style.background != kNoColor) + (style.border > 0))) break;
        if (style.background != kNoColor) {
            PaintItem fill;
            fill.kind = PaintItem::Fill;
            fill.color = style.background;
            fill.rect = rect;
            PushItem(fill);
        }
        Frame(rect, style.border, style.borderColor);
    }
}

void Layouter::FinishLine(Line& line, const InlinePieces& pieces, int breakFont, TextAlign align,
                          int x, int width, int& y) {
    int ascent = 0, descent = 0;
    for (const auto& item : line.items) {
        const InlinePiece& piece = pieces[item.piece];
        if (piece.kind == InlinePiece::Gap) continue;
        if (piece.kind == InlinePiece::Image) {
            const int above = piece.box >= 0 ? inlineBoxes_[piece.box].baseline : piece.height;
            ascent = std::max(ascent, above + piece.shift);
            descent = std::max(descent, piece.height - above - piece.shift);
            continue;
        }
        const FontMetrics& m = in_.fonts->Metrics(piece.font);
        int a = m.ascent, d = m.descent;
        if (piece.lineHeight > 0) {
            a += (piece.lineHeight - m.height) / 2;
            d = piece.lineHeight - a;
        }
        ascent = std::max(ascent, a + piece.shift);
        descent = std::max(descent, d - piece.shift);
    }
    if (line.items.empty()) {
        if (breakFont < 0) return;
        const FontMetrics& m = in_.fonts->Metrics(breakFont);
        ascent = m.ascent;
        descent = m.descent;
    }
    long long used = line.width - line.trailing;
    long long offset = align == TextAlign::Center ? (width - used) / 2 : align == TextAlign::Right ? width - used : 0;
    if (offset < 0) offset = 0;
    int baseline = ClampCoordinate(static_cast<long long>(y) + ascent);
    if (firstBaseline_ == kNoBaseline) firstBaseline_ = baseline;
    lastBaseline_ = baseline;
    for (FirstLine* waiting : firstLineWaiters_) *waiting = {true, baseline};
    firstLineWaiters_.clear();
    if (!decorations_.empty()) PaintDecorations(line, pieces, x + offset, baseline);
    for (const auto& item : line.items) {
        const InlinePiece& piece = pieces[item.piece];
        if (piece.kind == InlinePiece::Gap) continue;
        int left = ClampCoordinate(x + offset + item.x);
        int right = ClampCoordinate(left + item.width);
        int pieceBaseline = baseline - piece.shift;
        if (piece.box >= 0) {  // an inline-block stands on the baseline by its own
            PlaceInlineBlock(piece.box, left, pieceBaseline - inlineBoxes_[piece.box].baseline);
            if (piece.decoration >= 0) PaintOverDecorations(piece.box);
            continue;
        }
        PaintItem paint;
        if (piece.kind == InlinePiece::Image) {
            paint.kind = PaintItem::Picture;
            paint.picture = piece.picture;
            paint.rect = {left, pieceBaseline - piece.height, ClampCoordinate(static_cast<long long>(left) + piece.width),
                          pieceBaseline};
        } else {
            const FontMetrics& m = in_.fonts->Metrics(piece.font);
            paint.kind = PaintItem::Text;
            paint.font = piece.font;
            paint.color = piece.color;
            paint.rect = {left, pieceBaseline - m.ascent, right, pieceBaseline + m.descent};
        }
        const RECT lineBox = {left, y, right, y + ascent + descent};
        if (piece.link >= 0) PushArea(lineBox, piece.link);
        if (piece.element) PushBox(lineBox, piece.element);
        const bool shown = paint.kind == PaintItem::Picture
                               ? paint.rect.right > paint.rect.left && paint.rect.bottom > paint.rect.top
                               : AddRunText(paint, pieces.TextOf(piece).text.substr(item.from, item.to - item.from),
                                            item.hyphen);
        if (shown) PushItem(paint);
    }
    y = ClampCoordinate(static_cast<long long>(y) + ascent + descent);
    line.items.clear();
    line.width = line.trailing = 0;
    in_.budget->Charge(Work::Line);
}

// Breaks the pieces into lines in [x, x + width) from y; the new y. Each
// line takes the room that floats leave it at its top.
int Layouter::LayoutLines(const InlinePieces& pieces, TextAlign align, int x, int y, int width) {
    Line& line = line_;
    line.items.clear();
    line.width = line.trailing = 0;
    std::vector<int>& extents = extents_;
    int lineX = x, lineW = width;
    // How high the lines will be, as their first text or picture says:
    // the room they take from floats is looked for over all of it.
    int lineHeight = 1;
    for (const InlinePiece& piece : pieces) {
        if (piece.kind == InlinePiece::Text || piece.kind == InlinePiece::Image) {
            lineHeight = piece.kind == InlinePiece::Image ? piece.height
                       : piece.lineHeight > 0              ? piece.lineHeight
                                                           : in_.fonts->Metrics(piece.font).height;
            break;
        }
    }
    auto fitLine = [&] { std::tie(lineX, lineW) = FreeRange(y, x, width, lineHeight); };
    // Floats met while the line had something on it that they did not fit
    // beside; they go below it.
    std::vector<size_t> below;
    // The last place the line may end: where the item that continues
    // after it starts, and the spaces before it. A word that a closing tag
    // cuts in two ("Промес</a>.") has no such place inside it.
    struct Opportunity {
        int item = -1;
        int at = 0;  // character of the item's piece
        long long x = 0;  // within the line
        long long trailing = 0;
    } lastBreak;
    auto finish = [&](int breakFont) {
        FinishLine(line, pieces, breakFont, align, lineX, lineW, y);
        lastBreak = Opportunity();
        for (size_t f : below) PlaceFloat(*pieces[f].element, x, width, y, 0);
        below.clear();
        fitLine();
    };
    // Ends the line at its last opportunity, if it has one, and starts the
    // next with what followed it.
    auto breakAtLastOpportunity = [&]() {
        if (lastBreak.item < 0 || lastBreak.x <= 0) return;
        const Opportunity at = lastBreak;
        std::vector<LineItem> moved(line.items.begin() + at.item, line.items.end());
        line.items.resize(at.item);
        LineItem& split = moved.front();
        if (at.at > split.from) {
            LineItem kept = split;
            kept.to = at.at;
            kept.width = at.x - split.x;
            line.items.push_back(kept);
            split.from = at.at;
            split.width -= kept.width;
        }
        line.width = at.x;
        line.trailing = at.trailing;
        finish(-1);
        for (LineItem& item : moved) {
            item.x = line.width;
            line.items.push_back(item);
            line.width += item.width;
        }
    };
    // Moves an empty line down past the floats beside it until what it
    // starts with fits or nothing narrows it.
    auto makeRoom = [&](int needed) {
        while (line.items.empty() && lineW < width && needed > lineW) {
            const int next = NextFloatBottom(y, lineHeight);
            if (next <= y) break;
            y = next;
            fitLine();
        }
    };
    fitLine();
    for (size_t p = 0; p < pieces.size() && !Stopped(); ++p) {
        const InlinePiece& piece = pieces[p];
        int index = static_cast<int>(p);
        if (piece.kind == InlinePiece::Break) {
            finish(piece.font);
            // <br clear=all> goes on below the floats.
            const Clear clear = StyleOf(*piece.element).clear;
            if (clear != Clear::None && floats_.any) {
                y = std::max(y, ClearedY(clear));
                fitLine();
            }
            continue;
        }
        if (piece.kind == InlinePiece::Float) {
            if (PlaceFloat(*piece.element, x, width, y, line.width)) {
                fitLine();
            } else {
                below.push_back(p);
            }
            continue;
        }
        if (piece.kind == InlinePiece::Gap) {  // stays with the text beside it
            if (line.trailing > 0) lastBreak = {static_cast<int>(line.items.size()), 0, line.width, line.trailing};
            line.items.push_back({index, 0, 0, line.width, piece.width});
            line.width += piece.width;
            line.trailing = 0;
            continue;
        }
        if (piece.kind == InlinePiece::Image) {
            if (!line.items.empty() && line.width + piece.width > lineW) finish(-1);
            makeRoom(piece.width);
            lastBreak = {static_cast<int>(line.items.size()), 0, line.width, line.trailing};
            line.items.push_back({index, 0, 0, line.width, piece.width});
            line.width += piece.width;
            line.trailing = 0;
            continue;
        }
        const PieceText chars = pieces.TextOf(piece);
        const std::wstring_view text = chars.text;
        int n = static_cast<int>(text.size());
        // A run is measured whole: only when the budget allows it.
        if (!in_.budget->Allows(Work::Glyph, n)) {
            cut_ = true;
            break;
        }
        in_.budget->Charge(Work::Glyph, in_.fonts->MeasureRun(piece.font, text.data(), n, extents));
        auto at = [&](int i) { return i > 0 ? extents[i - 1] : 0; };
        if (piece.preformatted) {  // one run, its leading spaces kept; only a space before it may end the line
            if (line.trailing > 0 && line.width + at(n) > lineW) finish(-1);
            line.items.push_back({index, 0, n, line.width, at(n)});
            line.width += at(n);
            line.trailing = 0;
            continue;
        }
        const int hyphenWidth = chars.softBegin == chars.softEnd ? 0 : in_.fonts->Width(piece.font, L"-", 1);
        int i = 0;
        while (i < n && !Stopped()) {
            int spaceStart = i;
            while (i < n && text[i] == L' ') ++i;
            int wordStart = i;
            while (i < n && text[i] != L' ') ++i;
            int spaceWidth = at(wordStart) - at(spaceStart);
            if (wordStart == i) {  // spaces that end the piece
                if (!line.items.empty()) {
                    LineItem& last = line.items.back();
                    if (last.piece == index && last.to == spaceStart) {
                        last.to = i;
                        last.width += spaceWidth;
                    } else {
                        line.items.push_back({index, spaceStart, i, line.width, spaceWidth});
                    }
                    line.width += spaceWidth;
                    line.trailing += spaceWidth;
                }
                break;
            }
            // A line drops the spaces it starts with, unless the text keeps them (indents).
            if (line.items.empty() && !piece.keepsSpaces) spaceWidth = 0, spaceStart = wordStart;
            // A word that starts the piece right after the text before it
            // goes on with that text's last word.
            const bool gluedWord = wordStart == 0 && !line.items.empty() && line.trailing == 0 &&
                                   pieces[line.items.back().piece].kind != InlinePiece::Image;
            // The word goes on a segment at a time, a segment that ends
            // at a soft hyphen fitting with the hyphen it would show.
            bool afterSoftHyphen = false;
            for (int from = wordStart; from < i;) {
                int to = SegmentEnd(chars, from, wordStart, i);
                bool soft = to < i && IsSoftBreak(chars, to);
                int segmentWidth = at(to) - at(from);
                int needed = spaceWidth + segmentWidth + (soft ? hyphenWidth : 0);
                const bool glued = gluedWord && from == wordStart;
                if (glued && !line.items.empty() && line.width + needed > lineW) {
                    // What the word started with goes on to the next line;
                    // with nowhere to end the line, it overflows whole.
                    breakAtLastOpportunity();
                } else if (!line.items.empty() && line.width + needed > lineW) {
                    if (afterSoftHyphen) {
                        line.items.back().hyphen = true;
                        line.items.back().width += hyphenWidth;
                        line.width += hyphenWidth;
                    }
                    finish(-1);
                    spaceWidth = 0;
                    spaceStart = from;
                }
                makeRoom(segmentWidth);
                const Opportunity before = {0, from, line.width + spaceWidth, line.trailing + spaceWidth};
                if (!line.items.empty() && line.items.back().piece == index && line.items.back().to == spaceStart) {
                    line.items.back().to = to;
                    line.items.back().width += spaceWidth + segmentWidth;
                } else {
                    line.items.push_back({index, spaceStart, to, line.width, spaceWidth + segmentWidth});
                }
                if (!glued && !afterSoftHyphen) {
                    lastBreak = before;
                    lastBreak.item = static_cast<int>(line.items.size() - 1);
                }
                line.width += spaceWidth + segmentWidth;
                line.trailing = 0;
                afterSoftHyphen = soft;
                spaceWidth = 0;
                spaceStart = from = to;
            }
        }
    }
    if (!line.items.empty()) finish(-1);
    for (size_t f : below) PlaceFloat(*pieces[f].element, x, width, y, 0);
    return y;
}

bool Layouter::FloatContext::Room(int lineY, int floatY) {
    constexpr size_t kManyBoxes = 64;
    if (boxes.size() >= kManyBoxes) {
        boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [lineY](const FloatBox& b) { return b.rect.bottom <= lineY; }),
                    boxes.end());
    }
    if (boxes.size() < kMaxBoxes) return true;
    // Floats in rows below each other are many, but few stand beside one line.
    return std::count_if(boxes.begin(), boxes.end(), [floatY](const FloatBox& b) {
               return b.rect.top <= floatY && b.rect.bottom > floatY;
           }) < static_cast<ptrdiff_t>(kMaxBoxes);
}

void Layouter::FloatContext::Add(const FloatBox& box) {
    any = true;
    top = std::max<int>(top, box.rect.top);
    int& bottom = box.left ? bottomLeft : bottomRight;
    bottom = std::max<int>(bottom, box.rect.bottom);
    if (box.rect.right > box.rect.left) boxes.push_back(box);
}

std::pair<int, int> Layouter::FreeRange(int y, int x, int width, int height) const {
    in_.budget->ChargeFloatLooks(floats_.boxes.size());
    long long left = x, right = static_cast<long long>(x) + width;
    const long long end = static_cast<long long>(y) + std::max(height, 1);
    for (const FloatBox& box : floats_.boxes) {
        if (box.rect.top >= end || box.rect.bottom <= y || box.rect.right <= x || box.rect.left >= right) continue;
        if (box.left) left = std::max<long long>(left, box.rect.right);
        else right = std::min<long long>(right, box.rect.left);
    }
    return {static_cast<int>(left), static_cast<int>(std::max(right - left, 0LL))};
}

int Layouter::NextFloatBottom(int y, int height) const {
    const long long end = static_cast<long long>(y) + std::max(height, 1);
    in_.budget->ChargeFloatLooks(floats_.boxes.size());
    int next = y;
    for (const FloatBox& box : floats_.boxes) {
        if (box.rect.top < end && box.rect.bottom > y && (next == y || box.rect.bottom < next)) next = box.rect.bottom;
    }
    return next;
}

int Layouter::ClearedY(Clear clear) const {
    if (clear == Clear::Both) return floats_.Bottom();
    return clear == Clear::Left ? floats_.bottomLeft : floats_.bottomRight;
}

bool Layouter::PlaceFloat(const HtmlNode& element, int x, int width, int y, int lineWidth) {
    // Below the floats already placed on the way down.
    in_.budget->ChargeFloatLooks(floats_.boxes.size());
    if (!floats_.Room(y, std::max(y, floats_.top))) {  // no more beside these lines: the page ends here
        cut_ = true;
        return true;
    }
    const ComputedStyle& style = StyleOf(element);
    int m[4], p[4];
    for (int i = 0; i < 4; ++i) {
        m[i] = style.margin[i].Resolve(width);
        p[i] = std::max(0, style.padding[i].Resolve(width));
    }
    // Its width: a picture's own, else the one it sets, else as narrow as
    // its content allows, within the line.
    const bool picture = IsPicture(element);
    InlinePiece size;
    long long outer;
    if (picture) {
        ImageSize(element, std::max(width - m[1] - m[3] - p[1] - p[3], 0), size);
        outer = static_cast<long long>(size.width) + m[1] + m[3] + p[1] + p[3];
    } else if (!style.width.IsAuto()) {
        outer = static_cast<long long>(std::max(style.width.Resolve(width), 0)) + m[1] + m[3];
    } else {
        outer = std::min(MinMax(element).second, width);
    }
    const int floatWidth = ClampCoordinate(std::min<long long>(std::max(outer, 0LL), width));
    // Below the floats already placed on the way down, where it fits.
    y = std::max(y, floats_.top);
    if (style.clear != Clear::None) y = std::max(y, ClearedY(style.clear));
    std::pair<int, int> range = FreeRange(y, x, width);
    if (lineWidth > 0 && range.second - lineWidth < floatWidth) return false;
    while (range.second < floatWidth) {
        const int next = NextFloatBottom(y);
        if (next <= y) break;
        y = next;
        range = FreeRange(y, x, width);
    }
    const bool left = style.floating == Float::Left;
    const int floatX = left ? range.first : range.first + range.second - floatWidth;
    // Its content is laid out apart from the lines it stands beside.
    std::vector<FirstLine*> waiting;
    waiting.swap(firstLineWaiters_);
    const int outerBaseline = firstBaseline_;
    const int outerLastBaseline = lastBaseline_;
    Line line;
    std::swap(line, line_);
    int bottom = OwnFloats([&] {
        if (picture) {
            const int top = ClampCoordinate(static_cast<long long>(y) + m[0]);
            return ClampCoordinate(static_cast<long long>(LayoutBlockPicture(element, floatX + m[3], top, floatWidth - m[1] - m[3], p)) + m[2]);
        }
        int pending = 0;
        const int end = style.width.IsAuto() ? LayoutBlock(element, floatX, y, floatWidth, pending, TextAlign::Left)
                                             : LayoutBlock(element, floatX, y, width, pending, TextAlign::Left);
        return ClampCoordinate(static_cast<long long>(end) + pending);
    });
    std::swap(line, line_);
    firstBaseline_ = outerBaseline;
    lastBaseline_ = outerLastBaseline;
    waiting.swap(firstLineWaiters_);
    floats_.Add({{floatX, y, floatX + floatWidth, std::max(bottom, y)}, left});
    return true;
}

// Lays out node's children in [x, x + width) from y: runs of inline
// content become lines, block children boxes. pending is the bottom
// margin waiting to collapse with the next box's top margin.
int Layouter::LayoutChildren(const HtmlNode& node, int x, int y, int width, int& pending) {
    const ComputedStyle& style = StyleOf(node);
    // Each open block has a depth of its own, so the pieces of the
    // blocks being laid out can live in kept vectors, one per depth.
    if (piecesByDepth_.size() <= static_cast<size_t>(depth_)) piecesByDepth_.resize(depth_ + 1);
    InlinePieces& pieces = piecesByDepth_[depth_];
    pieces.clear();
    bool lastSpace = true;
    auto flush = [&]() {
        if (pieces.empty()) return;
        size_t before = out_.items.size();
        int start = ClampCoordinate(static_cast<long long>(y) + pending);
        // Floats alone make no line: the margin still waits for the next box.
        const bool flowing = std::any_of(pieces.begin(), pieces.end(),
                                         [](const InlinePiece& piece) { return piece.kind != InlinePiece::Float; });
        int end = LayoutLines(pieces, style.textAlign, x, start, width);
        DropUnplacedBlocks(pieces);
        pieces.clear();
        lastSpace = true;
        if (flowing && (end > start || out_.items.size() > before)) {
            y = end;
            pending = 0;
        }
    };
    for (const HtmlNode* child : node.Children()) {
        if (piecesFull_ || Stopped()) break;
        if ((!child->IsText() && StyleOf(*child).display == Display::None) || Folded(node, *child)) continue;
        if (IsBlockLevel(*child) || (!child->IsText() && !IsFloat(*child) && HoldsBlock(*child))) {
            flush();
            y = LayoutBlock(*child, x, y, width, pending, style.textAlign);
        } else {
            CollectInline(*child, width, pieces, lastSpace);
        }
    }
    flush();
    if (piecesFull_) cut_ = true;
    return y;
}

int Layouter::FontOf(const HtmlNode& node) {
    const HtmlNode* element = node.IsText() ? node.parent : &node;
    if (fontOfStyle_.size() <= element->style) fontOfStyle_.resize(in_.styles->size(), -1);
    int& font = fontOfStyle_[element->style];
    if (font >= 0) return font;
    // Each style the layout meets has its font found once.
    if (firstFont_ >= 0 && !in_.budget->Allows(Work::FontLook)) {
        cut_ = true;
        return firstFont_;
    }
    in_.budget->Charge(Work::FontLook);
    const FontKey& key = StyleOf(node).font;
    const int known = in_.fonts->Find(key);
    if (known >= 0 && static_cast<size_t>(known) < fontsUsed_.size() && fontsUsed_[known]) return font = known;
    // Each font the layout uses is charged as making and measuring it
    // costs, whether or not an earlier layout made it: a layout then costs
    // the same at any time. Past the budget the page ends in a font it has.
    if (firstFont_ >= 0 && !in_.budget->Allows(Work::Font)) {
        cut_ = true;
        return firstFont_;
    }
    in_.budget->Charge(Work::Font);
    font = known >= 0 ? known : in_.fonts->Index(key);
    if (fontsUsed_.size() <= static_cast<size_t>(font)) fontsUsed_.resize(font + 1, 0);
    fontsUsed_[font] = 1;
    if (firstFont_ < 0) firstFont_ = font;
    return font;
}

bool Layouter::AddRunText(PaintItem& item, std::wstring_view text, bool hyphen) {
    const size_t start = out_.text.size();
    const size_t length = text.size() + (hyphen ? 1 : 0);
    if (start + length > UINT32_MAX) return false;
    in_.budget->ChargeText(length);
    out_.text.append(text);
    if (hyphen) out_.text += L'-';
    item.textStart = static_cast<uint32_t>(start);
    item.textLength = static_cast<uint32_t>(length);
    return true;
}

void Layouter::Frame(const RECT& r, int thickness, COLORREF color) {
    if (thickness <= 0 || color == kNoColor) return;
    PaintItem frame;
    frame.kind = PaintItem::Frame;
    frame.color = color;
    frame.rect = r;
    frame.thickness = thickness;
    PushItem(frame);
}

// The slot of the box's background, filled in once its height is known.
size_t Layouter::ReserveBackground(const ComputedStyle& style) {
    size_t slot = out_.items.size();
    if (style.background != kNoColor) {
        PaintItem fill;
        fill.kind = PaintItem::Fill;
        fill.color = style.background;
        PushItem(fill);
    }
    if (style.backgroundPicture >= 0) {
        PaintItem picture;
        picture.kind = PaintItem::Picture;
        picture.picture = style.backgroundPicture;
        picture.tiled = true;
        PushItem(picture);
    }
    return slot;
}

void Layouter::SetBackground(const ComputedStyle& style, size_t slot, const RECT& rect) {
    int count = (style.background != kNoColor) + (style.backgroundPicture >= 0);
    for (int i = 0; i < count; ++i) out_.items[slot + i].rect = rect;
}

int Layouter::LayoutBlock(const HtmlNode& node, int x, int y, int width, int& pending, TextAlign parentAlign) {
    const ComputedStyle& style = StyleOf(node);
    if (++depth_ > static_cast<int>(kMaxNesting) + 8) {  // cannot happen with a parsed tree
        --depth_;
        return y;
    }
    int saved = EnterLink(node);
    int m[4], p[4];
    for (int i = 0; i < 4; ++i) {
        m[i] = style.margin[i].Resolve(width);
        p[i] = std::max(0, style.padding[i].Resolve(width));
    }
    int top = ClampCoordinate(static_cast<long long>(y) + std::max(pending, m[0]));
    // A box moved below floats keeps that place even when it is empty.
    bool cleared = false;
    if (style.clear != Clear::None && floats_.any && ClearedY(style.clear) > top) {
        top = ClearedY(style.clear);
        cleared = true;
    }
    if (node.tag == L"hr") {
        int thickness = std::max(1, 2 * in_.dpi / 96);
        PaintItem fill;
        fill.kind = PaintItem::Fill;
        fill.color = RGB(160, 160, 160);
        int w = style.width.Resolve(width, width - m[1] - m[3]);
        int left = ClampCoordinate(static_cast<long long>(x) + m[3] +
                                   (style.textAlign == TextAlign::Center || parentAlign == TextAlign::Center
                                        ? (static_cast<long long>(width) - m[1] - m[3] - w) / 2
                                        : 0));
        fill.rect = {left, top, ClampCoordinate(static_cast<long long>(left) + w), top + thickness};
        PushItem(fill);
        PushBox(fill.rect, &node);
        pending = m[2];
        link_ = saved;
        --depth_;
        return ClampCoordinate(static_cast<long long>(top) + thickness);
    }
    // Horizontal sums, as vertical ones, are taken in 64 bits and clamped.
    int boxX = ClampCoordinate(static_cast<long long>(x) + m[3]);
    const int innerWidth = ClampCoordinate(static_cast<long long>(width) - m[1] - m[3]);
    if (IsPicture(node)) {
        const int bottom = LayoutBlockPicture(node, boxX, top, innerWidth, p);
        pending = m[2];
        link_ = saved;
        --depth_;
        return bottom;
    }
    // A table without rows or cells (a div styled display:table) holds its
    // content as a block does.
    if (LaysOutAsTable(node)) {
        // A table stands beside the floats, not under them.
        const std::pair<int, int> range = FreeRange(top, boxX, innerWidth);
        int height = LayoutTable(node, style, range.first, top, range.second, parentAlign);
        pending = m[2];
        link_ = saved;
        --depth_;
        return ClampCoordinate(static_cast<long long>(top) + height);
    }
    // A box that holds its own floats stands beside those around it.
    int available = innerWidth;
    if (style.OwnsFloats() && floats_.any) {
        // It goes down past the floats until it fits beside them: as wide as
        // it says, else as its narrowest content.
        const int left = boxX;
        std::tie(boxX, available) = FreeRange(top, left, innerWidth);
        if (available < innerWidth) {
            const int needed = std::min(style.width.IsAuto() ? std::max(MinMax(node).first, 1) : style.width.Resolve(width),
                                        innerWidth);
            while (available < needed) {
                const int next = NextFloatBottom(top);
                if (next <= top) break;
                top = next;
                std::tie(boxX, available) = FreeRange(top, left, innerWidth);
            }
        }
    }
    int boxWidth = std::max(style.width.IsAuto() ? available : style.width.Resolve(width), 0);
    if (!style.maxWidth.IsAuto()) boxWidth = std::min(boxWidth, std::max(style.maxWidth.Resolve(width), 0));
    if (!style.width.IsAuto() && parentAlign == TextAlign::Center) {
        boxX = ClampCoordinate(x + (static_cast<long long>(width) - boxWidth) / 2);
    }
    const int boxRight = ClampCoordinate(static_cast<long long>(boxX) + boxWidth);
    size_t background = ReserveBackground(style);
    // A frame lies inside the box, round its padding.
    const int frame = style.border;
    for (int& side : p) side += frame;
    int contentTop = ClampCoordinate(static_cast<long long>(top) + p[0]);
    int childPending = 0;
    // A list item's marker stands on the baseline of its first line,
    // wherever that line is (below a paragraph's margin, say).
    const bool listItem = style.display == Display::ListItem;
    FirstLine firstLine;
    if (listItem) firstLineWaiters_.push_back(&firstLine);
    const int contentX = ClampCoordinate(static_cast<long long>(boxX) + p[3]);
    auto layoutContent = [&] {
        if (style.showsNothing) return contentTop;
        const int end = LayoutChildren(node, contentX, contentTop, std::max(boxWidth - p[1] - p[3], 0), childPending);
        const int contentEnd = ClampCoordinate(static_cast<long long>(end) + std::exchange(childPending, 0));
        // The empty block generated after the content clears the floats before it.
        return style.clearsAfter != Clear::None && floats_.any ? std::max(contentEnd, ClearedY(style.clearsAfter))
                                                               : contentEnd;
    };
    const int contentBottom = style.OwnsFloats() ? OwnFloats(layoutContent) : layoutContent();
    if (listItem && !firstLineWaiters_.empty() && firstLineWaiters_.back() == &firstLine) firstLineWaiters_.pop_back();
    int bottom = ClampCoordinate(static_cast<long long>(contentBottom) + p[2]);
    int minHeight = style.height.unit == Length::Percent ? style.height.Resolve(in_.viewHeight)
                                                         : style.height.Resolve(0, 0);
    if (bottom - top < minHeight) bottom = ClampCoordinate(static_cast<long long>(top) + minHeight);
    if (listItem) Marker(node, style, contentX, contentTop, firstLine);
    const RECT box = {boxX, top, boxRight, bottom};
    SetBackground(style, background, box);
    Frame(box, frame, style.borderColor);
    ChargeFullScreen(box, (style.background != kNoColor) + (style.backgroundPicture >= 0) + (frame > 0));
    PushBox(box, &node);
    link_ = saved;
    --depth_;
    if (bottom == top && !cleared) {  // an empty box: its margins collapse through it
        pending = std::max({pending, m[0], m[2]});
        return y;
    }
    pending = m[2];
    return bottom;
}

// A picture laid out as a block of its own at (x, top) in a line of the
// width (padding p inside it); the bottom of its box.
int Layouter::LayoutBlockPicture(const HtmlNode& img, int x, int top, int width, const int* p) {
    InlinePiece piece;
    ImageSize(img, std::max(width - p[1] - p[3], 0), piece);
    const int left = x + p[3];
    const int pictureTop = ClampCoordinate(static_cast<long long>(top) + p[0]);
    PaintItem paint;
    paint.kind = PaintItem::Picture;
    paint.picture = piece.picture;
    paint.rect = {left, pictureTop, left + piece.width, pictureTop + piece.height};
    if (piece.width > 0 && piece.height > 0) PushItem(paint);
    const int bottom = ClampCoordinate(static_cast<long long>(paint.rect.bottom) + p[2]);
    const RECT box = {x, top, ClampCoordinate(static_cast<long long>(paint.rect.right) + p[1]), bottom};
    if (link_ >= 0) PushArea(box, link_);
    PushBox(box, &img);
    return bottom;
}

// The list item's number: each list keeps its own count as its items
// are laid out; "start" on an <ol> and "value" on an item set it. A
// reversed list counts down, from its number of items unless it starts
// elsewhere.
long long Layouter::NextNumber(const HtmlNode& item) {
    auto counter = listCounters_.find(item.parent);
    if (counter == listCounters_.end()) {
        const HtmlNode* list = item.parent && item.parent->tag == L"ol" ? item.parent : nullptr;
        ListCounter count;
        if (list && list->Attribute(L"reversed")) {
            count.step = -1;
            count.next = 0;
            for (const HtmlNode* child : list->Children()) {
                if (!child->IsText() && StyleOf(*child).display == Display::ListItem) ++count.next;
            }
        }
        if (const std::wstring* start = list ? list->Attribute(L"start") : nullptr) ParseListNumber(*start, count.next);
        counter = listCounters_.emplace(item.parent, count).first;
    }
    ListCounter& count = counter->second;
    if (const std::wstring* value = item.Attribute(L"value")) ParseListNumber(*value, count.next);
    const long long number = count.next;
    count.next += count.step;
    return number;
}

// The marker left of the content, on the first line's baseline (or,
// without a line, where one would start).
void Layouter::Marker(const HtmlNode& node, const ComputedStyle& style, int contentX, int contentTop, const FirstLine& line) {
    long long number = NextNumber(node);  // counted also when no marker shows
    if (style.listStyle == ListStyle::None) return;
    int font = FontOf(node);
    const FontMetrics& metrics = in_.fonts->Metrics(font);
    const int baseline = line.found ? line.baseline : contentTop + metrics.ascent;
    PaintItem item;
    item.color = style.TextColor();
    if (style.listStyle != ListStyle::Bullet) {
        item.kind = PaintItem::Text;
        item.font = font;
        const std::wstring marker = MarkerNumber(number, style.listStyle) + L". ";
        if (!AddRunText(item, marker, false)) return;
        int w = in_.fonts->Width(font, marker.c_str(), static_cast<int>(marker.size()));
        item.rect = {contentX - w, baseline - metrics.ascent, contentX, baseline - metrics.ascent + metrics.height};
    } else {
        int size = std::max(2, style.font.size / 3);
        int top = baseline - metrics.height / 3 - size / 2;
        item.kind = PaintItem::Fill;
        item.rect = {contentX - size * 3, top, contentX - size * 2, top + size};
    }
    PushItem(item);
}

// A text's widths as a table asks for them: the narrowest it can be and
// its width on one line.
std::pair<int, int> Layouter::TextMinMax(const HtmlNode& text) {
    InlinePieces& pieces = textPieces_;
    pieces.clear();
    bool lastSpace = true;
    CollectInline(text, 0, pieces, lastSpace);
    int minWidth = 0, line = 0, maxWidth = 0;
    std::vector<int>& extents = extents_;
    for (const auto& piece : pieces) {
        if (piece.kind == InlinePiece::Break) {
            maxWidth = std::max(maxWidth, line);
            line = 0;
            continue;
        }
        const PieceText chars = pieces.TextOf(piece);
        int n = static_cast<int>(chars.text.size());
        in_.budget->Charge(Work::Glyph, in_.fonts->MeasureRun(piece.font, chars.text.data(), n, extents));
        auto at = [&](int i) { return i > 0 ? extents[i - 1] : 0; };
        // The narrowest the text can be: its widest unbreakable segment.
        if (piece.preformatted) minWidth = std::max(minWidth, at(n));
        const int hyphenWidth = chars.softBegin == chars.softEnd ? 0 : in_.fonts->Width(piece.font, L"-", 1);
        for (int i = 0; i < n && !piece.preformatted;) {
            while (i < n && chars.text[i] == L' ') ++i;
            int wordStart = i;
            while (i < n && chars.text[i] != L' ') ++i;
            for (int from = wordStart; from < i;) {
                int to = SegmentEnd(chars, from, wordStart, i);
                bool soft = to < i && IsSoftBreak(chars, to);
                minWidth = std::max(minWidth, at(to) - at(from) + (soft ? hyphenWidth : 0));
                from = to;
            }
        }
        line = ClampCoordinate(static_cast<long long>(line) + at(n));
    }
    return {minWidth, std::max(maxWidth, line)};
}

void DisplayList::Clear() {
    items.clear();
    text.clear();
    areas.clear();
    boxes.clear();
    links.clear();
    height = 0;
    background = RGB(255, 255, 255);
    itemBands.Clear();
    areaBands.Clear();
    boxBands.Clear();
}

void DisplayList::ReleaseUnused() {
    // Only room more than twice the need goes: a list of about the same
    // size as the last keeps it for the next layout.
    auto trim = [](auto& list) {
        if (list.capacity() > 2 * list.size()) list.shrink_to_fit();
    };
    trim(items);
    trim(text);
    trim(areas);
    trim(boxes);
    trim(links);
    itemBands.ReleaseUnused();
    areaBands.ReleaseUnused();
    boxBands.ReleaseUnused();
}

DisplayList LayoutDocument(const LayoutInput& input, int width, DisplayList storage) {
    storage.Clear();
    return Layouter(input, std::move(storage)).Run(width);
}

}  // namespace html
