#include "platform/html/Layouter.h"

#include <algorithm>

namespace html {

bool Layouter::IsCell(const HtmlNode& node) const {
    return node.tag == L"td" || node.tag == L"th" || (!node.IsText() && StyleOf(node).display == Display::TableCell);
}

bool Layouter::IsRow(const HtmlNode& node) const {
    return node.tag == L"tr" || (!node.IsText() && StyleOf(node).display == Display::TableRow);
}

bool Layouter::LaysOutAsTable(const HtmlNode& node) const {
    if (node.IsText() || StyleOf(node).display != Display::Table) return false;
    for (const HtmlNode* child : node.Children()) {
        if (IsCell(*child) || IsRow(*child) || child->tag == L"tbody" || child->tag == L"thead" || child->tag == L"tfoot") {
            return true;
        }
    }
    return false;
}

template <typename RowVisitor>
bool Layouter::ForEachRow(const HtmlNode& table, RowVisitor&& visit) const {
    // Columns and rows past the bounds are not laid out: a row of endless
    // spans would otherwise count its columns past what an int holds.
    std::vector<Cell> cells;
    // Per column, how many more rows a cell from a row above takes there:
    // a row's cells go in the columns left free.
    std::vector<int> taken;
    int rows = 0;
    bool whole = true;
    // groupRows: the rows of its group (a section, or a run of rows
    // standing in the table) from this one on; a span ends with its group.
    auto addCells = [&](const HtmlNode& parent, int groupRows) {
        if (rows == kMaxTableRows) {
            whole = false;
            return;
        }
        // A row that a cell from above spans into is a row even without
        // cells of its own: the span ends there, as the columns taken count it.
        const bool spannedInto = !taken.empty();
        cells.clear();
        int column = 0;
        auto skipTaken = [&] {
            while (static_cast<size_t>(column) < taken.size() && taken[column] > 0) ++column;
        };
        for (const HtmlNode* cell : parent.Children()) {
            if (!IsCell(*cell)) continue;
            const ComputedStyle& style = StyleOf(*cell);
            if (style.display == Display::None) continue;
            skipTaken();
            const int span = std::min(style.colspan, kMaxTableColumns - column);
            if (span <= 0) {
                whole = false;
                break;
            }
            const int rowspan = std::max(std::min(style.rowspan, groupRows), 1);
            cells.push_back({cell, column, span, rowspan});
            if (rowspan > 1) {
                if (taken.size() < static_cast<size_t>(column + span)) taken.resize(column + span, 0);
                for (int c = column; c < column + span; ++c) taken[c] = rowspan;
            }
            column += span;
        }
        const int columns = std::max<int>(column, static_cast<int>(taken.size()));
        for (int& left : taken) left = std::max(left - 1, 0);
        while (!taken.empty() && taken.back() == 0) taken.pop_back();
        if (cells.empty() && !spannedInto) return;
        ++rows;
        visit(static_cast<const std::vector<Cell>&>(cells), columns);
    };
    addCells(table, 1);  // cells that stand directly in the table
    auto isRow = [&](const HtmlNode& node) { return IsRow(node) && StyleOf(node).display != Display::None; };
    auto isSection = [](const HtmlNode& node) { return node.tag == L"tbody" || node.tag == L"thead" || node.tag == L"tfoot"; };
    // Rows standing in the table form a group up to the next section.
    int runRows = -1;  // rows left in the current run, -1 before it is counted
    for (const HtmlNode* child = table.firstChild; child && whole; child = child->nextSibling) {
        if (isSection(*child)) {
            runRows = -1;
            int groupRows = 0;
            for (const HtmlNode* row : child->Children()) groupRows += isRow(*row);
            for (const HtmlNode* row : child->Children()) {
                if (isRow(*row)) addCells(*row, groupRows--);
            }
            taken.clear();
        } else if (isRow(*child)) {
            if (runRows < 0) {
                runRows = 0;
                for (const HtmlNode* next = child; next && !isSection(*next); next = next->nextSibling) runRows += isRow(*next);
            }
            addCells(*child, runRows--);
            if (runRows == 0) taken.clear();
        }
    }
    return whole;
}

int Layouter::Spacing(const HtmlNode& table) const {
    const std::wstring* attribute = table.Attribute(L"cellspacing");
    int css = attribute ? std::min(std::max(_wtoi(attribute->c_str()), 0), 50) : 2;
    return css * in_.dpi / 96;
}

std::vector<Layouter::ColumnStyles> Layouter::ColumnBackgrounds(const HtmlNode& table) const {
    std::vector<ColumnStyles> columns;
    bool shown = false;
    auto add = [&](const HtmlNode* group, const HtmlNode* column) {
        const HtmlNode& element = column ? *column : *group;
        const std::wstring* span = element.Attribute(L"span");
        const int count = span ? std::min(std::max(_wtoi(span->c_str()), 1), kMaxTableColumns) : 1;
        ColumnStyles styles{group ? &StyleOf(*group) : nullptr, column ? &StyleOf(*column) : nullptr};
        for (const ComputedStyle* style : {styles.group, styles.column}) {
            if (style && (style->background != kNoColor || style->backgroundPicture >= 0)) shown = true;
        }
        const size_t end = std::min<size_t>(columns.size() + count, kMaxTableColumns);
        columns.resize(end, styles);
    };
    for (const HtmlNode* child : table.Children()) {
        if (columns.size() >= static_cast<size_t>(kMaxTableColumns)) break;
        if (child->tag == L"col") {
            add(nullptr, child);
        } else if (child->tag == L"colgroup") {
            // A group's own span counts only when it holds no columns.
            bool holds = false;
            for (const HtmlNode* column : child->Children()) {
                if (column->tag != L"col") continue;
                holds = true;
                add(child, column);
            }
            if (!holds) add(child, nullptr);
        }
    }
    if (!shown) columns.clear();
    return columns;
}

// A browser paints a cell's box with the table's background (under the
// whole grid), then the backgrounds of the column group and the column it
// starts in, its row group's, its row's and its own. A background colour
// hides whatever lies below it, so the layers start at the topmost that has one.
template <typename LayerVisitor>
void Layouter::ForEachCellLayer(const Cell& cell, const std::vector<ColumnStyles>& columnStyles, LayerVisitor&& visit) const {
    const HtmlNode* row = cell.node->parent && IsRow(*cell.node->parent) ? cell.node->parent : nullptr;
    const HtmlNode* group = row ? row->parent : nullptr;
    if (group && group->tag != L"thead" && group->tag != L"tbody" && group->tag != L"tfoot") group = nullptr;
    const ColumnStyles column = static_cast<size_t>(cell.column) < columnStyles.size() ? columnStyles[cell.column]
                                                                                         : ColumnStyles{nullptr, nullptr};
    const ComputedStyle* layers[] = {column.group, column.column, group ? &StyleOf(*group) : nullptr,
                                     row ? &StyleOf(*row) : nullptr, &StyleOf(*cell.node)};
    int first = 0;
    for (int i = 0; i < 5; ++i) {
        if (layers[i] && layers[i]->background != kNoColor) first = i;
    }
    for (int i = first; i < 5; ++i) {
        if (layers[i] && (layers[i]->background != kNoColor || layers[i]->backgroundPicture >= 0)) visit(*layers[i]);
    }
}

size_t Layouter::ReserveCellBackgrounds(const Cell& cell, const std::vector<ColumnStyles>& columnStyles) {
    const size_t slot = out_.items.size();
    ForEachCellLayer(cell, columnStyles, [&](const ComputedStyle& layer) { ReserveBackground(layer); });
    return slot;
}

void Layouter::ShiftCell(const PlacedCell& placed, int shift) {
    if (shift == 0) return;
    // The cell's background slots lie before its items: they get the row's box.
    for (size_t i = placed.items; i < placed.itemsEnd; ++i) OffsetRect(&out_.items[i].rect, 0, shift);
    for (size_t i = placed.areas; i < placed.areasEnd; ++i) OffsetRect(&out_.areas[i].rect, 0, shift);
    for (size_t i = placed.boxes; i < placed.boxesEnd; ++i) OffsetRect(&out_.boxes[i].rect, 0, shift);
}

int Layouter::LayoutTable(const HtmlNode& table, const ComputedStyle& style, int x, int y, int width, TextAlign parentAlign) {
    // The rows are walked again for each step rather than kept: a table of
    // a million cells then holds no million records.
    int columns = 0;
    bool hasRows = false;
    // Collapsed borders: the cells' frames and the table's are one line,
    // drawn in the spacing between the cells.
    const bool collapsed = style.collapseBorders;
    int spacing = Spacing(table);
    int border = style.border;
    if (collapsed) {
        spacing = style.border;
        ForEachRow(table, [&](const std::vector<Cell>& cells, int) {
            for (const Cell& cell : cells) spacing = std::max(spacing, StyleOf(*cell.node).border);
        });
        border = 0;
    }
    // Column widths add up in 64 bits: thousands of columns of clamped
    // lengths still fit. The columns are counted on the first walk; the
    // single cells it measures lie within those counted so far.
    std::vector<long long> colMin, colMax;
    for (int pass = 0; pass < 2; ++pass) {  // single cells first, then spans
        ForEachRow(table, [&](const std::vector<Cell>& cells, int rowColumns) {
            if (rowColumns > columns) {
                columns = rowColumns;
                colMin.resize(columns, 0);
                colMax.resize(columns, 0);
            }
            hasRows = true;
            for (const Cell& cell : cells) {
                if ((cell.span > 1) != (pass == 1)) continue;
                std::pair<int, int> mm = MinMax(*cell.node);
                const ComputedStyle& cs = StyleOf(*cell.node);
                // A width the cell asks for is what it would like; it still
                // narrows to its content when the table must fit its line.
                if (cs.width.unit == Length::Pixels) mm.second = std::max(mm.first, cs.width.Resolve(0));
                int last = std::min(cell.column + cell.span, columns);
                long long haveMin = 0, haveMax = 0;
                for (int c = cell.column; c < last; ++c) haveMin += colMin[c], haveMax += colMax[c];
                long long gaps = static_cast<long long>(cell.span - 1) * spacing;
                int n = last - cell.column;
                for (int c = cell.column; c < last && n > 0; ++c) {
                    if (mm.first - gaps > haveMin) colMin[c] += (mm.first - gaps - haveMin) / n;
                    if (mm.second - gaps > haveMax) colMax[c] += (mm.second - gaps - haveMax) / n;
                    colMax[c] = std::max(colMax[c], colMin[c]);
                }
            }
        });
    }
    long long chrome = 2LL * border + static_cast<long long>(spacing) * (columns + 1);
    long long sumMin = 0, sumMax = 0;
    for (int c = 0; c < columns; ++c) sumMin += colMin[c], sumMax += colMax[c];
    long long tableWidth = style.width.IsAuto() ? std::min<long long>(width, sumMax + chrome) : style.width.Resolve(width);
    tableWidth = ClampCoordinate(std::max(tableWidth, sumMin + chrome));
    std::vector<long long> colWidth = colMin;
    long long extra = tableWidth - chrome - sumMin;
    long long flexible = sumMax - sumMin;
    for (int c = 0; c < columns && extra > 0; ++c) {
        colWidth[c] += flexible > 0 ? static_cast<long long>(static_cast<double>(extra) * (colMax[c] - colMin[c]) / flexible)
                                    : extra / columns;
    }
    TextAlign align = parentAlign;
    if (const std::wstring* attribute = table.Attribute(L"align")) {
        align = _wcsicmp(attribute->c_str(), L"center") == 0 ? TextAlign::Center
              : _wcsicmp(attribute->c_str(), L"right") == 0 ? TextAlign::Right : TextAlign::Left;
    }
    int left = x;
    if (align == TextAlign::Center && tableWidth < width) left += static_cast<int>((width - tableWidth) / 2);
    if (align == TextAlign::Right && tableWidth < width) left += static_cast<int>(width - tableWidth);
    // The caption stands above the table, as wide as it.
    int gridTop = y;
    for (const HtmlNode* child : table.Children()) {
        if (child->tag != L"caption" || StyleOf(*child).display == Display::None) continue;
        int pending = 0;
        gridTop = LayoutBlock(*child, left, gridTop, static_cast<int>(tableWidth), pending, TextAlign::Center);
        gridTop = ClampCoordinate(static_cast<long long>(gridTop) + pending);
    }
    size_t background = ReserveBackground(style);
    const std::vector<ColumnStyles> columnStyles = ColumnBackgrounds(table);
    std::vector<int> colX(columns + 1, left + border + spacing);
    for (int c = 0; c < columns; ++c) colX[c + 1] = ClampCoordinate(colX[c] + colWidth[c] + spacing);
    int rowTop = ClampCoordinate(static_cast<long long>(gridTop) + border + spacing);
    std::vector<PlacedCell> placed;
    std::vector<PlacedCell> spanning;  // cells that go on into the rows below
    // Rows or columns past the bounds end the page after the table, with the mark.
    if (!ForEachRow(table, [&](const std::vector<Cell>& cells, int) {
        placed.clear();
        for (const Cell& cell : cells) {
            const ComputedStyle& cs = StyleOf(*cell.node);
            int last = std::min(cell.column + cell.span, columns);
            int cellX = colX[cell.column];
            int cellW = colX[last] - spacing - cellX;
            int p[4];
            for (int i = 0; i < 4; ++i) p[i] = std::max(0, cs.padding[i].Resolve(cellW));
            int inset = collapsed ? 0 : cs.border;
            PlacedCell entry{cell, &cs, ReserveCellBackgrounds(cell, columnStyles), 0, 0, 0, 0, 0, 0, 0, 0, rowTop, cell.rows};
            entry.items = out_.items.size();
            entry.areas = out_.areas.size();
            entry.boxes = out_.boxes.size();
            int pending = 0;
            int saved = link_;
            int outerBaseline = firstBaseline_;
            firstBaseline_ = kNoBaseline;
            ++depth_;
            int contentTop = ClampCoordinate(static_cast<long long>(rowTop) + inset + p[0]);
            int bottom = OwnFloats([&] {
                return LayoutChildren(*cell.node, cellX + inset + p[3], contentTop,
                                      std::max(cellW - 2 * inset - p[1] - p[3], 0), pending);
            });
            --depth_;
            link_ = saved;
            entry.itemsEnd = out_.items.size();
            entry.areasEnd = out_.areas.size();
            entry.boxesEnd = out_.boxes.size();
            // A cell without lines has its baseline at its content's bottom.
            entry.baseline = (firstBaseline_ != kNoBaseline ? firstBaseline_ : bottom) - rowTop;
            if (outerBaseline == kNoBaseline) outerBaseline = firstBaseline_;
            firstBaseline_ = outerBaseline;
            entry.height = ClampCoordinate(static_cast<long long>(bottom) - rowTop + p[2] + inset);
            (cell.rows > 1 ? spanning : placed).push_back(entry);
        }
        // Baseline cells line their first lines up; then every cell
        // fits in the row, and the others align within it. A cell that
        // spans rows makes the last of them as high as it still needs.
        int rowBaseline = 0;
        for (const auto& entry : placed) {
            if (entry.style->verticalAlign == VerticalAlign::Baseline) {
                rowBaseline = std::max(rowBaseline, entry.baseline);
            }
        }
        int rowHeight = 0;
        for (const auto& entry : placed) {
            const ComputedStyle& cs = *entry.style;
            int wanted = cs.height.unit == Length::Percent ? cs.height.Resolve(in_.viewHeight) : cs.height.Resolve(0, 0);
            int lowered = cs.verticalAlign == VerticalAlign::Baseline ? rowBaseline - entry.baseline : 0;
            rowHeight = std::max({rowHeight, entry.height + lowered, wanted});
        }
        for (const auto& entry : spanning) {
            if (entry.rowsLeft == 1) rowHeight = std::max(rowHeight, entry.height - (rowTop - entry.top));
        }
        const int rowBottom = ClampCoordinate(static_cast<long long>(rowTop) + rowHeight);
        for (const auto& entry : placed) FinishCell(entry, colX, columns, spacing, rowBaseline, rowBottom, collapsed, columnStyles);
        for (auto& entry : spanning) {
            if (--entry.rowsLeft == 0) FinishCell(entry, colX, columns, spacing, 0, rowBottom, collapsed, columnStyles);
        }
        spanning.erase(std::remove_if(spanning.begin(), spanning.end(), [](const PlacedCell& e) { return e.rowsLeft == 0; }),
                       spanning.end());
        rowTop = ClampCoordinate(static_cast<long long>(rowBottom) + spacing);
    })) {
        cut_ = true;
    }
    // Cells that span past the last row end with it.
    if (!spanning.empty()) {
        int bottom = rowTop - spacing;
        for (const auto& entry : spanning) bottom = std::max(bottom, ClampCoordinate(static_cast<long long>(entry.top) + entry.height));
        for (const auto& entry : spanning) FinishCell(entry, colX, columns, spacing, 0, bottom, collapsed, columnStyles);
        rowTop = ClampCoordinate(static_cast<long long>(bottom) + spacing);
    }
    int gridHeight = hasRows ? ClampCoordinate(static_cast<long long>(rowTop) - gridTop + border) : 0;
    RECT box = {left, gridTop, ClampCoordinate(static_cast<long long>(left) + tableWidth),
                ClampCoordinate(static_cast<long long>(gridTop) + gridHeight)};
    SetBackground(style, background, box);
    if (gridHeight > 0) Frame(box, style.border, style.borderColor);
    box.top = y;
    out_.boxes.push_back({box, &table});
    return ClampCoordinate(static_cast<long long>(gridTop) - y + gridHeight);
}

void Layouter::FinishCell(const PlacedCell& entry, const std::vector<int>& colX, int columns, int spacing, int rowBaseline,
                          int bottom, bool collapsed, const std::vector<ColumnStyles>& columnStyles) {
    const ComputedStyle& cs = *entry.style;
    const int height = bottom - entry.top;
    int shift = cs.verticalAlign == VerticalAlign::Middle   ? (height - entry.height) / 2
              : cs.verticalAlign == VerticalAlign::Bottom   ? height - entry.height
              : cs.verticalAlign == VerticalAlign::Baseline ? rowBaseline - entry.baseline
                                                            : 0;
    if (entry.cell.rows > 1 && cs.verticalAlign == VerticalAlign::Baseline) shift = 0;
    ShiftCell(entry, shift);
    int last = std::min(entry.cell.column + entry.cell.span, columns);
    RECT box = {colX[entry.cell.column], entry.top, colX[last] - spacing, bottom};
    size_t slot = entry.background;
    ForEachCellLayer(entry.cell, columnStyles, [&](const ComputedStyle& layer) {
        SetBackground(layer, slot, box);
        slot += (layer.background != kNoColor) + (layer.backgroundPicture >= 0);
    });
    out_.boxes.push_back({box, entry.cell.node});
    if (collapsed) InflateRect(&box, cs.border, cs.border);
    if (cs.border > 0) Frame(box, cs.border, cs.borderColor);
}

// Only the widths of tables, floats and boxes that hold their floats are
// remembered: each enclosing one asks for a nested one again, while any other
// subtree is asked about by its own table's layout and measuring alone. A
// table of a million cells thus keeps no million entries.
std::pair<int, int> Layouter::MinMax(const HtmlNode& node) {
    if (!LaysOutAsTable(node) && !IsFloat(node) && (node.IsText() || !StyleOf(node).OwnsFloats())) {
        return ComputeMinMax(node);
    }
    auto cached = minMax_.find(&node);
    if (cached != minMax_.end()) return cached->second;
    std::pair<int, int> result = ComputeMinMax(node);
    minMax_[&node] = result;
    return result;
}

std::pair<int, int> Layouter::ComputeMinMax(const HtmlNode& node) {
    const ComputedStyle& style = StyleOf(node);
    if (!node.IsText() && style.display == Display::None) return {0, 0};
    if (node.IsText()) return TextMinMax(node);
    if (IsPicture(node)) {
        InlinePiece piece;
        ImageSize(node, 0, piece);
        return {piece.width, piece.width};
    }
    int minWidth = 0, maxWidth = 0, line = 0;
    if (LaysOutAsTable(node)) {
        int columns = 0;
        ForEachRow(node, [&](const std::vector<Cell>& cells, int rowColumns) {
            columns = std::max(columns, rowColumns);
            long long rowMin = 0, rowMax = 0;
            for (const Cell& cell : cells) {
                std::pair<int, int> mm = MinMax(*cell.node);
                rowMin += mm.first;
                rowMax += mm.second;
            }
            minWidth = ClampCoordinate(std::max<long long>(minWidth, rowMin));
            maxWidth = ClampCoordinate(std::max<long long>(maxWidth, rowMax));
        });
        long long chrome = 2LL * style.border + static_cast<long long>(Spacing(node)) * (columns + 1);
        minWidth = ClampCoordinate(minWidth + chrome);
        maxWidth = ClampCoordinate(maxWidth + chrome);
    } else {
        for (const HtmlNode* child : node.Children()) {
            if (Folded(node, *child)) continue;
            if (child->tag == L"br") {
                maxWidth = std::max(maxWidth, line);
                line = 0;
                continue;
            }
            std::pair<int, int> mm = MinMax(*child);
            minWidth = std::max(minWidth, mm.first);
            if (IsBlockLevel(*child)) {
                maxWidth = std::max({maxWidth, line, mm.second});
                line = 0;
            } else {
                line = ClampCoordinate(static_cast<long long>(line) + mm.second);
            }
        }
        maxWidth = std::max(maxWidth, line);
    }
    int sides = 0;
    for (int i : {1, 3}) {
        if (style.margin[i].unit == Length::Pixels) sides += std::max(0, style.margin[i].Resolve(0));
        if (style.padding[i].unit == Length::Pixels) sides += std::max(0, style.padding[i].Resolve(0));
    }
    sides += 2 * style.border;
    if (style.width.unit == Length::Pixels && style.display == Display::TableCell) {
        maxWidth = std::max(minWidth, style.width.Resolve(0));
    } else if (style.width.unit == Length::Pixels && (style.display != Display::Inline || IsInlineBlock(node))) {
        int fixed = style.width.Resolve(0);
        minWidth = maxWidth = std::max(minWidth, fixed);
    }
    return {ClampCoordinate(static_cast<long long>(minWidth) + sides),
            ClampCoordinate(static_cast<long long>(std::max(maxWidth, minWidth)) + sides)};
}

}  // namespace html
