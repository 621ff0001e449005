// The one pass that turns a styled tree into a display list
// (LayoutDocument): blocks, inline pieces, lines and list markers are laid
// out in HtmlLayout.cpp, tables and the widths they ask of their cells in
// HtmlTableLayout.cpp.
#pragma once

#include "platform/html/HtmlLayout.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace html {

// Positions stay within a billion pixels: sums of lengths are taken in 64
// bits and saturate there instead of wrapping round.
constexpr long long kMaxCoordinate = 1 << 30;

inline int ClampCoordinate(long long value) {
    return static_cast<int>(std::min(std::max(value, -kMaxCoordinate), kMaxCoordinate));
}

constexpr int kNoBaseline = INT_MIN;

// The most columns and rows a table lays out; cells beyond them are left out.
constexpr int kMaxTableColumns = 1000;
constexpr int kMaxTableRows = 20000;

struct InlinePiece {
    // Gap: an inline element's padding and frame at its start or end.
    // Float: an element taken out of the line and put at its side.
    enum Kind { Text, Image, Break, Gap, Float } kind = Text;
    int font = 0;
    COLORREF color = 0;
    int lineHeight = 0;
    int link = -1;
    const HtmlNode* element = nullptr;  // the innermost element holding the piece
    int picture = -1;  // Image
    int box = -1;      // Image: an inline-block laid out as a block (Layouter::inlineBoxes_), not a picture
    int width = 0;
    int height = 0;
    int shift = 0;  // device pixels the piece's baseline is raised (sup) or lowered (sub)
    int decoration = -1;  // the innermost inline element round it with a background or frame (Layouter::decorations_)
    bool preformatted = false;  // Text: spaces kept, never wrapped
    bool keepsSpaces = false;   // Text: spaces kept, also at the start of a line
    // Text: its characters, and where soft hyphens stood (they are not in
    // the text; ascending), in its InlinePieces' buffers.
    size_t textStart = 0, textLength = 0;
    size_t softStart = 0, softCount = 0;
};

// A text piece's characters and soft breaks as line breaking reads them.
struct PieceText {
    std::wstring_view text;
    const int* softBegin;
    const int* softEnd;
};

// The inline pieces of one run of lines. Their characters and soft breaks
// live in two buffers that keep their room from one run to the next, so
// that a million table cells allocate nothing each.
class InlinePieces {
public:
    bool empty() const { return list_.empty(); }
    size_t size() const { return list_.size(); }
    const InlinePiece& operator[](size_t i) const { return list_[i]; }
    std::vector<InlinePiece>::const_iterator begin() const { return list_.begin(); }
    std::vector<InlinePiece>::const_iterator end() const { return list_.end(); }
    void push_back(const InlinePiece& piece) { list_.push_back(piece); }
    void clear() {
        list_.clear();
        text_.clear();
        softBreaks_.clear();
    }

    // Where the next piece's text and soft breaks start.
    size_t TextEnd() const { return text_.size(); }
    size_t SoftEnd() const { return softBreaks_.size(); }
    void AddChar(wchar_t c) { text_ += c; }
    void AddSoftBreak(size_t at) { softBreaks_.push_back(static_cast<int>(at)); }
    // Drops soft breaks from start on (those of a piece that came out empty).
    void DropSoftBreaks(size_t start) { softBreaks_.resize(start); }

    PieceText TextOf(const InlinePiece& piece) const {
        const int* soft = softBreaks_.data() + piece.softStart;
        return {std::wstring_view(text_).substr(piece.textStart, piece.textLength), soft, soft + piece.softCount};
    }

private:
    std::vector<InlinePiece> list_;
    std::wstring text_;
    std::vector<int> softBreaks_;
};

// Positions along a line add up in 64 bits: a line that never wraps may
// hold more than an int of pixels.
struct LineItem {
    int piece;
    int from, to;  // Text: characters of the piece
    long long x;
    long long width;
    bool hyphen = false;  // the line ends here at a soft hyphen, which then shows
};

class Layouter {
public:
    Layouter(const LayoutInput& input, DisplayList storage) : in_(input), out_(std::move(storage)) {}

    DisplayList Run(int width);

private:
    // Where a list item's first line stands, once one is laid out.
    struct FirstLine {
        bool found = false;
        int baseline = 0;
    };

    struct Line {
        std::vector<LineItem> items;
        long long width = 0;
        long long trailing = 0;  // width of spaces at the end, not aligned
    };

    struct Cell {
        const HtmlNode* node;
        int column;
        int span;
        int rows;  // rowspan
    };

    // The column group and column (either may be null) of a table column,
    // whose backgrounds its cells show.
    struct ColumnStyles {
        const ComputedStyle* group;
        const ComputedStyle* column;
    };

    // Where a cell's layout went in the display list, so that aligning it
    // in its row moves its own items and nothing drawn before or after it.
    struct PlacedCell {
        Cell cell;
        const ComputedStyle* style;
        size_t background;          // its reserved background slots
        size_t items, itemsEnd;     // [items, itemsEnd) of DisplayList::items
        size_t areas, areasEnd;
        size_t boxes, boxesEnd;
        int height;                 // from the row's top
        int baseline;               // of its first line, from the row's top
        int top;                    // of its first row
        int rowsLeft;               // rows it still spans, this one included
    };

    const ComputedStyle& StyleOf(const HtmlNode& node) const {
        const HtmlNode* element = node.IsText() ? node.parent : &node;
        return (*in_.styles)[element->style];
    }

    bool IsBlockLevel(const HtmlNode& node) const {
        if (node.IsText() || node.tag == L"br") return false;
        const ComputedStyle& style = StyleOf(node);
        return style.display != Display::Inline && style.display != Display::None && !IsFloat(node);
    }
    bool IsFloat(const HtmlNode& node) const { return !node.IsText() && StyleOf(node).floating != Float::None; }
    // An inline-block: a block of its own that stands in its line as a unit.
    bool IsInlineBlock(const HtmlNode& node) const {
        if (node.IsText()) return false;
        const ComputedStyle& style = StyleOf(node);
        return style.display == Display::Inline && style.contextRoot && style.floating == Float::None;
    }
    // A picture in the flow: an <img>, or a <video> shown by its poster
    // (what it holds is only for browsers that cannot play it).
    static bool IsPicture(const HtmlNode& node) { return node.tag == L"img" || node.tag == L"video"; }
    // Whether the child is folded away in its parent: a closed <details>
    // shows its first <summary> only.
    bool Folded(const HtmlNode& parent, const HtmlNode& child);

    // A placed float, in the list of the formatting context it lies in.
    struct FloatBox {
        RECT rect;  // with its margins
        bool left;
    };
    // The floats of a formatting context. Every line and float looks
    // through the boxes that may narrow it; a float without width narrows
    // none and is not among them. Lines go down the page, so once a context
    // holds many floats, those wholly above the line being laid out are
    // dropped from the boxes: a thousand floated pictures between
    // paragraphs then cost a line no more than the few beside it. What
    // clearing and the context's bottom ask of all of them is kept as
    // extents. Beside one line no more than kMaxBoxes stand: a page that
    // floats more there is not laid out any further in them, as a page
    // past its work budget is cut; floats in rows below each other count
    // only where they stand beside the same line.
    struct FloatContext {
        static constexpr size_t kMaxBoxes = 1000;

        std::vector<FloatBox> boxes;
        bool any = false;
        int top = INT_MIN;  // of the lowest-starting float
        int bottomLeft = INT_MIN, bottomRight = INT_MIN;

        // Whether another float, laid out at lineY and starting no higher
        // than floatY, may stand beside the floats there.
        bool Room(int lineY, int floatY);
        void Add(const FloatBox& box);
        int Bottom() const { return std::max(bottomLeft, bottomRight); }
    };
    // The part of [x, x + width) that no float takes anywhere in the rows
    // [y, y + height): a line is kept clear of floats over its whole height.
    std::pair<int, int> FreeRange(int y, int x, int width, int height = 1) const;
    // Where the floats that take room in those rows end first; y when none does.
    int NextFloatBottom(int y, int height = 1) const;
    // The bottom of the floats on the side(s) a clear names.
    int ClearedY(Clear clear) const;
    // Lays the floated element out at the first place from y where it fits
    // in [x, x + width). Met on a line that already holds lineWidth pixels,
    // it goes there only beside them; false when it did not.
    bool PlaceFloat(const HtmlNode& element, int x, int width, int y, int lineWidth);
    // Lays out what a new formatting context holds (a cell's content, a
    // float's) with floats of its own; layout() answers its bottom, which
    // grows to take in those floats.
    template <typename Layout>
    int OwnFloats(Layout&& layout);

    // HtmlLayout.cpp: blocks, inline content, lines and list markers.
    // Whether the layout stops before the next thing it would lay out: the
    // budget is spent or a limit was met. What it leaves out makes the
    // page cut.
    bool Stopped();
    // A painted item at least a screen tall (the view's, or kLeastScreen
    // when that is less) fills a whole screen wherever it is drawn: items
    // of the rect cost one more each. However tall, one paint draws one
    // screen of it, and the bands keep a tall one apart, visited once a
    // paint. False, with the layout stopped, when the budget does not
    // allow them; what it still holds is charged.
    static constexpr int kLeastScreen = 240;
    // Every painted item is put in the list here, and charged as it is,
    // with its entry in the bands; boxes and link areas too.
    void PushItem(const PaintItem& item);
    void PushBox(const RECT& rect, const HtmlNode* element);
    void PushArea(const RECT& rect, int link);
    // Every inline piece is put in its run here, and charged as it is.
    void AddPiece(InlinePieces& pieces, const InlinePiece& piece);
    bool ChargeFullScreen(const RECT& rect, int items);
    void MarkTheCut(int width);
    bool HoldsBlock(const HtmlNode& node);
    int EnterLink(const HtmlNode& node);
    void ImageSize(const HtmlNode& img, int containerWidth, InlinePiece& piece) const;
    void CollectInline(const HtmlNode& node, int containerWidth, InlinePieces& pieces, bool& lastSpace);
    // Lays the inline-block out as a block at the origin, apart from the
    // line, into the piece that the line then moves where it stands.
    void CollectInlineBlock(const HtmlNode& node, int containerWidth, InlinePiece& piece);
    // Moves an inline-block's items to where its line put it.
    void PlaceInlineBlock(int box, int left, int top);
    // Paints the inline-block after the backgrounds of the inline elements
    // round it, which its line painted after its layout: its items move to
    // the end of the list, their old slots left empty.
    void PaintOverDecorations(int box);
    // Empties what inline-blocks of the pieces that no line placed would draw
    // (the layout stopped before their line).
    void DropUnplacedBlocks(const InlinePieces& pieces);
    void PaintDecorations(const Line& line, const InlinePieces& pieces, int left, int baseline);
    void FinishLine(Line& line, const InlinePieces& pieces, int breakFont, TextAlign align, int x,
                    int width, int& y);
    int LayoutLines(const InlinePieces& pieces, TextAlign align, int x, int y, int width);
    int LayoutChildren(const HtmlNode& node, int x, int y, int width, int& pending);
    // The font of the node's style, looked up once per style: the cells of
    // a table, styled alike, then ask for it once.
    int FontOf(const HtmlNode& node);
    // Puts a text item's characters, and the hyphen where a line ends at a
    // soft one, at the end of the list's text; false when the text has
    // outgrown the items' 32-bit positions (no page comes near that).
    bool AddRunText(PaintItem& item, std::wstring_view text, bool hyphen);
    void Frame(const RECT& r, int thickness, COLORREF color);
    size_t ReserveBackground(const ComputedStyle& style);
    void SetBackground(const ComputedStyle& style, size_t slot, const RECT& rect);
    int LayoutBlock(const HtmlNode& node, int x, int y, int width, int& pending, TextAlign parentAlign);
    int LayoutBlockPicture(const HtmlNode& img, int x, int top, int width, const int* p);
    long long NextNumber(const HtmlNode& item);
    void Marker(const HtmlNode& node, const ComputedStyle& style, int contentX, int contentTop, const FirstLine& line);
    std::pair<int, int> TextMinMax(const HtmlNode& text);

    // HtmlTableLayout.cpp: tables and the widths of what they hold.
    // Calls visit(cells, columns) for each row that has cells, in order,
    // with the row's cells and the columns they take; false when rows or
    // cells past the bounds were left out.
    bool IsCell(const HtmlNode& node) const;
    bool IsRow(const HtmlNode& node) const;
    // Whether the node is a table that has rows or cells to lay out.
    bool LaysOutAsTable(const HtmlNode& node) const;
    template <typename RowVisitor>
    bool ForEachRow(const HtmlNode& table, RowVisitor&& visit) const;
    int Spacing(const HtmlNode& table) const;
    // The styles of the table's columns from its <colgroup> and <col>
    // elements; empty when none of them has a background.
    std::vector<ColumnStyles> ColumnBackgrounds(const HtmlNode& table) const;
    // Calls visit(style) for each background that the cell's box shows, bottom first.
    template <typename LayerVisitor>
    void ForEachCellLayer(const Cell& cell, const std::vector<ColumnStyles>& columnStyles, LayerVisitor&& visit) const;
    // Reserves the slots of the backgrounds the cell's box shows.
    size_t ReserveCellBackgrounds(const Cell& cell, const std::vector<ColumnStyles>& columnStyles);
    void ShiftCell(const PlacedCell& placed, int shift);
    // Aligns the cell in its rows down to bottom and draws its backgrounds
    // and frame; collapsed frames lie round the cell, in the spacing.
    void FinishCell(const PlacedCell& placed, const std::vector<int>& colX, int columns, int spacing, int rowBaseline,
                    int bottom, bool collapsed, const std::vector<ColumnStyles>& columnStyles);
    int LayoutTable(const HtmlNode& table, const ComputedStyle& style, int x, int y, int width, TextAlign parentAlign);
    std::pair<int, int> MinMax(const HtmlNode& node);
    std::pair<int, int> ComputeMinMax(const HtmlNode& node);

    // The most inline pieces one run of lines collects: a run's pieces are
    // all held before its lines are laid out, and a page of millions of
    // line breaks would hold hundreds of megabytes of them.
    static constexpr size_t kMaxRunPieces = 500000;

    const LayoutInput& in_;
    DisplayList out_;
    bool cut_ = false;         // something was left out
    bool piecesFull_ = false;  // a run met kMaxRunPieces: it ends the page
    std::unordered_map<const HtmlNode*, std::pair<int, int>> minMax_;
    std::unordered_map<const HtmlNode*, bool> holdsBlock_;
    std::unordered_map<const HtmlNode*, const HtmlNode*> summaries_;  // of closed <details>, or null
    int link_ = -1;
    int depth_ = 0;
    int shift_ = 0;  // the baseline shift of the inline elements being collected
    int quoteDepth_ = 0;  // <q> elements open round what is being collected
    // Inline elements with a background or a frame, each with the one
    // round it (or -1), outer ones first; a line paints the part of each
    // that it holds before its text.
    struct Decoration {
        const HtmlNode* element;
        int outer;
        int shift;
    };
    struct LineDecoration {
        int decoration;
        int left, right;
    };
    std::vector<Decoration> decorations_;
    // Where each inline-block's layout went in the display list.
    struct InlineBox {
        size_t items, itemsEnd;
        size_t areas, areasEnd;
        size_t boxes, boxesEnd;
        int baseline;  // from its top: its last line's, else its bottom margin edge
        bool placed = false;
    };
    std::vector<InlineBox> inlineBoxes_;
    FloatContext floats_;  // of the formatting context being laid out
    int decoration_ = -1;  // of the inline elements being collected
    std::vector<LineDecoration> lineDecorations_;  // scratch of FinishLine
    std::vector<int> spanOfDecoration_;  // its index in lineDecorations_, or -1; scratch of FinishLine
    // List items whose marker waits for the next line laid out, and each
    // list's next number.
    std::vector<FirstLine*> firstLineWaiters_;
    struct ListCounter {
        long long next = 1;
        int step = 1;
    };
    std::unordered_map<const HtmlNode*, ListCounter> listCounters_;
    std::vector<int> fontOfStyle_;  // by style index, -1 until asked
    std::vector<char> fontsUsed_;   // by font index: charged to this layout
    int firstFont_ = -1;            // the first font the layout used
    int firstBaseline_ = kNoBaseline;  // of the first line laid out in the current table cell
    int lastBaseline_ = kNoBaseline;   // of the last line laid out in the flow of the current inline-block
    // Scratch of the steps that never call themselves, kept so that a
    // million table cells do not cost a million allocations each.
    InlinePieces textPieces_;
    // Of LayoutChildren; a deque, so that a deeper block's growing it
    // leaves the outer blocks' pieces where they are.
    std::deque<InlinePieces> piecesByDepth_;
    Line line_;  // of LayoutLines
    std::vector<int> extents_;
};

template <typename Layout>
int Layouter::OwnFloats(Layout&& layout) {
    FloatContext outer;  // swapping costs no allocation: most contexts have no floats
    std::swap(outer, floats_);
    const int end = layout();
    const int bottom = std::max(end, floats_.Bottom());
    std::swap(floats_, outer);
    return bottom;
}

}  // namespace html
