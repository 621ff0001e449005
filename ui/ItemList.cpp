/*
 * Keeps a vector of rows under lock_ and paints them through a memory bitmap, scrolling them with
 * a scroller that reports back to this list. A worker also paints the list, so rows and scroll
 * state are read and changed under the lock. Pen down starts a press; pen moves and pen up feed
 * the scroller and repaint at once. A pen up that barely moved selects the row under it and may
 * activate it. Keys move the selection or post to the parent. Visible document rows ask the web
 * image manager for pictures, which return as WM_IMAGE_READY with one owning row per bitmap.
 */
#include "ui/ItemList.h"

#include "core/Messages.h"
#include "core/StringTable.h"
#include "service/WebImageMgr.h"
#include "ui/ControlDpi.h"
#include "ui/MemoryDC.h"
#include "ui/ScopedGdiObject.h"
#include "ui/TickClock.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The design row height of a new list.
constexpr int32_t kDefaultRowHeight = 40;
// A pen that moved less than this (design pixels) taps.
constexpr int32_t kTapTravel = 10;
// A tap on another row opens it only after this long a touch.
constexpr uint32_t kOpeningTouchMs = 100;
// On pen move and pen up a y above this is a captured pen above the window.
constexpr int32_t kAboveWindowY = 60000;
// Thumbnails of article rows, design pixels.
constexpr int32_t kThumbnailSize = 56;

// COLORREF is 0x00BBGGRR, so three equal bytes give a grey.
constexpr COLORREF kEmptyNoteColour = 0x909090;
constexpr COLORREF kScrollBarColour = 0x535353;

// Floor division: a tap above row 0 of an overscrolled list is no row.
int32_t RowAt(int32_t offset, int32_t rowHeight) {
    // Offset -1 with 40-pixel rows gives -((1 + 39) / 40) = -1 rather than 0, so a tap just above
    // row 0 finds no row. Offset 85 gives row 2.
    return offset >= 0 ? offset / rowHeight : -((-offset + rowHeight - 1) / rowHeight);
}

LPARAM PackPoint(int32_t x, int32_t y) {
    // x goes in the low 16 bits and y in the high 16, each as two's complement, so a y of -3
    // becomes 0xFFFD in the high word.
    return static_cast<LPARAM>((static_cast<uint32_t>(x) & 0xFFFF) | ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}

}  // namespace

// Only the row height is scaled here. rowsPerPage_ is computed later, from the window height, in
// OnMoved and SetRowHeight.
CItemListCtrl::CItemListCtrl() { rowHeight_ = ItemListDpi().PxY(kDefaultRowHeight); }

CItemListCtrl::~CItemListCtrl() {
    // The worker paints this list: it ends before anything goes.
    scroller_.Stop();
    // Clear frees the thumbnails that rows own. The bitmaps in rowPictures_ are deleted
    // separately, and null entries are skipped.
    Clear();
    for (const auto& picture : rowPictures_) {
        if (picture.second != nullptr) DeleteObject(picture.second);
    }
}

// --- Window -------------------------------------------------------------------

LRESULT CItemListCtrl::OnPaint(HDC dc, PAINTSTRUCT* paint) {
    // Passing motion 0 makes PaintList mark the list as not moving.
    PaintList(dc, 0);
    return 1;
}

LRESULT CItemListCtrl::OnLButtonDown(int32_t x, int32_t y) {
    // OnLButtonUp uses the tick and point of the pen down to decide whether a tap happened and
    // whether it lasted long enough to open a row.
    penDownTick_ = UiTickCount();
    penDownX_ = x;
    penDownY_ = y;
    // Capture keeps pen moves and the pen up coming to this window while the pen is outside it.
    SetCapture(hwnd);
    // Ends a glide; waits for the worker, so the lock is not held here.
    scroller_.Press(y);
    return 1;
}

LRESULT CItemListCtrl::OnMouseMove(int32_t x, int32_t y) {
    // A captured pen above the window is pinned to the top edge.
    if (y > kAboveWindowY) y = 0;
    CLockHolder hold(lock_);
    int32_t step = y;
    // Move takes the pen's y and gives back in step the motion that is passed to PaintNow. A
    // nonzero return means the list moved, so the position is stored and the frame is painted at
    // once instead of waiting for WM_PAINT.
    if (scroller_.Move(&step) != 0) {
        SetScrollPos(scroller_.GetPosition());
        PaintNow(step);
    }
    return 1;
}

LRESULT CItemListCtrl::OnLButtonUp(int32_t x, int32_t y) {
    if (y > kAboveWindowY) y = 0;
    ReleaseCapture();
    bool activate = false;
    {
        CLockHolder hold(lock_);
        int32_t step = y;
        // Release may start a glide. Only when it reports no scroll does a pen that travelled less
        // than kTapTravel scaled pixels vertically count as a tap.
        if (scroller_.Release(&step) != 0) {
            SetScrollPos(scroller_.GetPosition());
            PaintNow(step);
        } else if (std::abs(penDownY_ - y) < ItemListDpi().PxY(kTapTravel)) {
            // Only a real row is tapped: above row 0 of an overscrolled list
            // there is none.
            const int32_t row = RowAt(scrollPos_ + y, rowHeight_);
            if (row >= 0 && row < static_cast<int32_t>(rows_.size())) {
                const bool wasSelected = row == selected_;
                selected_ = row;
                PaintNow(0);
                // A tap opens the row when the row was already selected or the pen stayed down
                // longer than kOpeningTouchMs. A quick tap on another row only selects it.
                activate = wasSelected || UiTickCount() - penDownTick_ > kOpeningTouchMs;
            }
        }
    }
    // Activation happens after the lock block ends; ActivateSelected takes the lock again to read
    // the row.
    if (activate) ActivateSelected();
    return 1;
}

// Returns 1 when the message is handled here, with *result holding its answer. For WM_IMAGE_READY,
// wParam is the picture key, lParam is the bitmap, and the answer is 1 when some row took the
// bitmap.
LRESULT CItemListCtrl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    if (message == WM_IMAGE_READY) {
        *result = SetRowThumbnail(static_cast<uint32_t>(wParam), reinterpret_cast<HBITMAP>(lParam));
        return 1;
    }
    const int32_t key = static_cast<int32_t>(wParam);
    if (message == WM_KEYDOWN) {
        switch (key) {
            case VK_RETURN:
            case VK_LEFT:
            case VK_RIGHT:
                // Enter, Left and Right act only on key up. The press is recorded here so that a
                // key up without a key down seen by this list is ignored.
                pendingKeys_.Press(static_cast<uint32_t>(key));
                return 1;
            case VK_DOWN:
            case VK_UP: {
                // A drag in progress is stopped first; SelectRow then moves the scroller to the
                // new position.
                if (IsDragging()) scroller_.Stop();
                const int32_t selected = SelectedRow();
                if (key == VK_DOWN) {
                    // SelectRow clamps Down past the last row to the last row. Up stops at row 0.
                    // When SelectedRow is -1, Down selects row 0 and Up does nothing.
                    SelectRow(selected + 1);
                } else if (selected > 0) {
                    SelectRow(selected - 1);
                }
                return 1;
            }
            default:
                return 0;
        }
    }
    if (message != WM_KEYUP) return 0;
    switch (key) {
        case VK_RETURN:
        case VK_LEFT:
        case VK_RIGHT:
            // Only the key-up of a key-down that this list saw counts.
            if (!pendingKeys_.Release(static_cast<uint32_t>(key))) return 0;
            if (key == VK_RETURN) {
                ActivateSelected();
            } else {
                // The message is sent rather than posted, so the parent changes section before
                // this returns.
                SendMessageW(parent, key == VK_LEFT ? WM_PREV_SECTION : WM_NEXT_SECTION, 0, 0);
            }
            return 1;
        case VK_BACK:
            // Back is consumed in every row style, but only document-style lists post a back
            // navigation.
            if (rowStyle.load() == ROW_STYLE_DOCUMENT) PostMessageW(parent, WM_NAVIGATE, 0, NAV_BACK);
            return 1;
        case '1':
        case '2':
        case '3':
            // The digit's key code goes to the parent in wParam.
            PostMessageW(parent, WM_HOTKEY_DIGIT, wParam, 0);
            return 1;
        default:
            return 0;
    }
}

void CItemListCtrl::OnMoved() {
    {
        CLockHolder hold(lock_);
        // The ceiling of height over row height, so a partly shown row counts: a 130-pixel list
        // with 40-pixel rows gives 3 + 1 = 4.
        rowsPerPage_ = height / rowHeight_ + (height % rowHeight_ != 0 ? 1 : 0);
        // The limit is the top of the last row. With no rows it is -rowHeight_, and the window
        // height is used instead.
        const int32_t limit = (static_cast<int32_t>(rows_.size()) - 1) * rowHeight_;
        // A move or resize puts the view back at the top.
        scrollPos_ = 0;
        firstVisible_ = 0;
        SetupScroller(limit < 0 ? height : limit);
    }
}

// --- Rows -----------------------------------------------------------------------

int32_t CItemListCtrl::SetRowHeight(int32_t rowHeight) {
    CLockHolder hold(lock_);
    // A height of zero or less, or an unchanged height, leaves everything as it is; the current
    // height is returned either way.
    if (rowHeight > 0 && rowHeight != rowHeight_) {
        rowHeight_ = rowHeight;
        rowsPerPage_ = height / rowHeight_ + (height % rowHeight_ != 0 ? 1 : 0);
    }
    return rowHeight_;
}

int32_t CItemListCtrl::AddRow(int32_t position, const ListRow& row) {
    int32_t count = 0;
    {
        CLockHolder hold(lock_);
        // A position outside 0 to size - 1, such as -1, appends the row.
        if (position >= 0 && position < static_cast<int32_t>(rows_.size())) {
            rows_.insert(rows_.begin() + position, row);
        } else {
            rows_.push_back(row);
        }
        count = static_cast<int32_t>(rows_.size());
        // A new row clears any empty-list note.
        emptyNote = EmptyNote::None;
        // This limit lets the last row end at the bottom edge: 10 rows, 4 per page and 40-pixel
        // rows give (10 - 4 + 1) * 40 = 280. A list shorter than a page gives 0.
        SetupScroller(std::max(0, (count - rowsPerPage_ + 1) * rowHeight_));
        // scrollPos_ takes whatever position the scroller holds after Setup.
        scrollPos_ = scroller_.GetPosition();
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return count;
}

int32_t CItemListCtrl::DeleteRow(int32_t index) {
    int32_t count = 0;
    {
        CLockHolder hold(lock_);
        // An index out of range deletes nothing and returns 0.
        if (index < 0 || index >= static_cast<int32_t>(rows_.size())) return 0;
        // If the row owns its bitmap, the bitmap is deleted before the row is erased.
        DeleteOwnedThumbnail(rows_[size_t(index)]);
        rows_.erase(rows_.begin() + index);
        count = static_cast<int32_t>(rows_.size());
        // Deleting the last row switches on the Empty note.
        if (count == 0) {
            firstVisible_ = 0;
            emptyNote = EmptyNote::Empty;
        }
        // Unlike AddRow, the limit here is the last row's top, and scrollPos_ is left unchanged.
        SetupScroller(std::max(0, (count - 1) * rowHeight_));
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return count;
}

void CItemListCtrl::Clear() {
    CLockHolder hold(lock_);
    for (ListRow& row : rows_) DeleteOwnedThumbnail(row);
    rows_.clear();
    scrollPos_ = 0;
    firstVisible_ = 0;
    SetupScroller(0);
    // No note is set, so an emptied list paints blank instead of showing a note, until DeleteRow
    // or the owner sets emptyNote.
    emptyNote = EmptyNote::None;
}

int32_t CItemListCtrl::FindRow(int32_t id) const {
    CLockHolder hold(lock_);
    // A linear search: when ids repeat, the first match wins. The result is -1 when no row
    // matches.
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == id) return static_cast<int32_t>(i);
    }
    return -1;
}

bool CItemListCtrl::CopyRow(int32_t index, ListRow& row) const {
    CLockHolder hold(lock_);
    if (index < 0 || index >= static_cast<int32_t>(rows_.size())) return false;
    row = rows_[size_t(index)];
    // The copy never owns the bitmap, so deleting through it cannot free the row's picture. The
    // handle stays valid only while the row keeps it.
    row.ownsThumbnail = 0;
    return true;
}

void CItemListCtrl::FreeRowThumbnail(int32_t index) {
    CLockHolder hold(lock_);
    if (index < 0 || index >= static_cast<int32_t>(rows_.size())) return;
    ListRow& row = rows_[size_t(index)];
    // Only an owned picture is deleted; a borrowed one stays in the row.
    if (row.ownsThumbnail != 0) DeleteOwnedThumbnail(row);
}

int32_t CItemListCtrl::SetRowThumbnail(uint32_t key, HBITMAP bitmap) {
    std::vector<int32_t> taken;
    {
        CLockHolder hold(lock_);
        // Rows that share a picture address ask with one key. Each of them
        // still waiting gets the picture, the first this bitmap and the
        // others a copy each (one owner per bitmap): a row left waiting would
        // ask again at every paint.
        int32_t first = -1;
        for (size_t i = 0; i < rows_.size(); ++i) {
            ListRow& row = rows_[i];
            if (row.pictureKey != key) continue;
            if (first < 0) first = static_cast<int32_t>(i);
            if (row.thumbnail != nullptr) continue;
            row.thumbnail = taken.empty() ? bitmap : CopyBitmap(bitmap);
            row.ownsThumbnail = row.thumbnail != nullptr ? 1 : 0;
            taken.push_back(static_cast<int32_t>(i));
        }
        // Example: rows 2 and 5 share the key and both already have pictures, so neither takes the
        // bitmap in the loop. Row 2 then deletes its owned picture and takes this one. A key that
        // no row has leaves taken empty.
        if (taken.empty() && first >= 0) {
            // None waits: the first row that asked takes it in place of its
            // picture.
            ListRow& row = rows_[size_t(first)];
            DeleteOwnedThumbnail(row);
            row.thumbnail = bitmap;
            row.ownsThumbnail = 1;
            taken.push_back(first);
        }
    }
    // Rows are invalidated after the lock block ends; InvalidateRow takes the lock again.
    for (const int32_t index : taken) InvalidateRow(index, false);
    return taken.empty() ? 0 : 1;
}

int32_t CItemListCtrl::SelectRow(int32_t index) {
    int32_t selected = -1;
    bool changed = false;
    {
        CLockHolder hold(lock_);
        const int32_t count = static_cast<int32_t>(rows_.size());
        if (count == 0) return -1;
        // Any index outside the rows, -1 included, selects the last row. An empty list returns -1.
        if (index < 0 || index >= count) index = count - 1;
        changed = index != selected_;
        if (changed) {
            selected_ = index;
            // Whole rows only: a row cut at the bottom is not in view.
            const int32_t wholeRows = height / rowHeight_;
            // A 300-pixel list with 40-pixel rows shows 7 whole rows. Selecting row 9 while
            // firstVisible_ is 0 makes firstVisible_ 3, which puts row 9 at the bottom.
            if (selected_ < firstVisible_) {
                firstVisible_ = selected_;
            } else if (selected_ >= firstVisible_ + wholeRows) {
                firstVisible_ = selected_ - wholeRows + 1;
            }
            // Keyboard selection snaps the scroll to whole rows.
            scrollPos_ = firstVisible_ * rowHeight_;
            // The next drag starts from here, not where the pen left it.
            scroller_.SetPosition(scrollPos_);
        }
        selected = selected_;
    }
    // The background is not erased, since PaintList fills the whole area.
    if (changed) InvalidateRect(hwnd, nullptr, FALSE);
    return selected;
}

void CItemListCtrl::InvalidateRow(int32_t index, bool updateNow) {
    RECT band{};
    {
        CLockHolder hold(lock_);
        // Rows outside the visible range are skipped. Nothing is invalidated during a drag,
        // because PaintNow draws the list then.
        if (index < firstVisible_ || index > firstVisible_ + rowsPerPage_) return;
        if (index > static_cast<int32_t>(rows_.size()) || scroller_.IsDragging()) return;
        // The row's rectangle in window coordinates: row 3 of 40-pixel rows with scrollPos_ 50
        // spans y 70 to 110.
        band = RECT{0, index * rowHeight_ - scrollPos_, width, index * rowHeight_ - scrollPos_ + rowHeight_};
    }
    InvalidateRect(hwnd, &band, TRUE);
    if (updateNow) UpdateWindow(hwnd);
}

void CItemListCtrl::SetupScroller(int32_t limit) {
    CLockHolder hold(lock_);
    // The scroller is set up again, from the current scrollPos_, whenever the limit changes, with
    // this window and this list as its target.
    scroller_.Setup(limit, rowHeight_, true, 10, 1.0, false, 50, scrollPos_, hwnd, this);
}

void CItemListCtrl::ActivateSelected() {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    {
        CLockHolder hold(lock_);
        const int32_t count = static_cast<int32_t>(rows_.size());
        // Nothing is posted for an empty or hidden list, or for a selection out of range.
        if (count == 0 || IsVisible() == 0 || selected_ < 0 || selected_ >= count) return;
        const ListRow& row = rows_[size_t(selected_)];
        if (row.id == -1) {
            // The pen point inside the banner row, wherever the list stands.
            message = WM_CHANGE_PAGE_STATE;
            wParam = static_cast<WPARAM>(-1);
            // y is the pen-down point in list coordinates minus the row's top: pen at y 30,
            // scrollPos_ 70 and row 2 of 40-pixel rows give 30 + 70 - 80 = 20.
            lParam = PackPoint(penDownX_, scrollPos_ + penDownY_ - selected_ * rowHeight_);
        } else if (deleteMode.load()) {
            message = WM_DELETE_ITEM;
            wParam = static_cast<WPARAM>(row.id);
            lParam = selected_;
        } else {
            message = WM_CHANGE_PAGE_STATE;
            wParam = static_cast<WPARAM>(row.id);
            lParam = PS_OPEN;
        }
    }
    // The message is built under the lock and posted outside it.
    PostMessageW(parent, message, wParam, lParam);
}

// --- Scroll target ----------------------------------------------------------------

void CItemListCtrl::SetScrollPos(int32_t position) {
    CLockHolder hold(lock_);
    scrollPos_ = position;
    scroller_.SetPosition(position);
    // A negative position, as when the list is overscrolled above row 0, keeps row 0 first. 130
    // with 40-pixel rows gives row 3.
    firstVisible_ = position > 0 ? position / rowHeight_ : 0;
}

void CItemListCtrl::PaintList(HDC dc, int32_t motion) {
    // A window with no width or height paints nothing.
    if (width <= 0 || height <= 0) return;
    CLockHolder hold(lock_);
    CMemoryDC canvas(dc, width, height);
    if (canvas.dc == nullptr || canvas.bitmap == nullptr) return;
    RECT all{0, 0, width, height};
    FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Any positive motion marks this paint as part of a scroll motion; WM_PAINT passes 0.
    moving_ = motion > 0;
    const int32_t count = static_cast<int32_t>(rows_.size());
    if (count == 0 && emptyNote.load() != EmptyNote::None) {
        DrawEmptyNote(canvas.dc);
    } else {
        // For a non-negative scroll, drawing starts with the row under the top edge, partly above
        // it: 130 with 40-pixel rows starts row 3 at y -10. Two extra rows cover the partly shown
        // ones.
        int32_t first = scrollPos_ / rowHeight_;
        int32_t start = 0;
        int32_t rowsToDraw = 0;
        if (scrollPos_ >= 0) {
            start = -(scrollPos_ - first * rowHeight_);
            rowsToDraw = rowsPerPage_ + 2;
        } else {
            first = 0;
            start = -scrollPos_ % height;
            rowsToDraw = rowsPerPage_ - 1;
        }
        DrawRows(canvas.dc, RECT{0, start, width, height}, first, rowsToDraw);
        DrawScrollBar(canvas.dc);
    }
    // The finished frame is copied in one blit, so a half-drawn list never reaches the window.
    BitBlt(dc, 0, 0, width, height, canvas.dc, 0, 0, SRCCOPY);
}

void CItemListCtrl::PrefetchThumbnails() {
    CLockHolder hold(lock_);
    // Only document-style lists ask for pictures. Each visible row that has no thumbnail, has not
    // asked yet and has an address asks once. The key returned is what SetRowThumbnail later
    // matches.
    if (rowStyle.load() != ROW_STYLE_DOCUMENT) return;
    const int32_t last = std::min(firstVisible_ + rowsPerPage_, static_cast<int32_t>(rows_.size()));
    for (int32_t i = std::max(firstVisible_, 0); i < last; ++i) {
        ListRow& row = rows_[size_t(i)];
        if (row.thumbnail != nullptr || row.prefetched != 0 || row.pictureUrl.empty()) continue;
        row.pictureKey = CWebImageMgr::AddImage(row.pictureUrl, hwnd, ItemListDpi().PxX(kThumbnailSize),
                                                ItemListDpi().PxY(kThumbnailSize), true, false, false, false);
        row.prefetched = 1;
    }
}

// --- State --------------------------------------------------------------------------

int32_t CItemListCtrl::RowCount() const {
    // Each getter reads under the lock, since the worker also paints the list.
    CLockHolder hold(lock_);
    return static_cast<int32_t>(rows_.size());
}

int32_t CItemListCtrl::SelectedRow() const {
    CLockHolder hold(lock_);
    return selected_;
}

int32_t CItemListCtrl::ScrollPos() const {
    CLockHolder hold(lock_);
    return scrollPos_;
}

int32_t CItemListCtrl::FirstVisibleRow() const {
    CLockHolder hold(lock_);
    return firstVisible_;
}

int32_t CItemListCtrl::RowHeight() const {
    CLockHolder hold(lock_);
    return rowHeight_;
}

int32_t CItemListCtrl::RowsPerPage() const {
    CLockHolder hold(lock_);
    return rowsPerPage_;
}

int32_t CItemListCtrl::ScrollLimit() const {
    CLockHolder hold(lock_);
    return scroller_.GetLimit();
}

bool CItemListCtrl::IsDragging() const {
    CLockHolder hold(lock_);
    return scroller_.IsDragging();
}

// --- Private ------------------------------------------------------------------------

void CItemListCtrl::PaintNow(int32_t motion) {
    // Paints straight into the window's DC, without WM_PAINT, so drag motion shows at once.
    HDC dc = GetDC(hwnd);
    if (dc == nullptr) return;
    PaintList(dc, motion);
    ReleaseDC(hwnd, dc);
}

void CItemListCtrl::DrawEmptyNote(HDC dc) const {
    // A negative height asks GDI for a font by character height: 12 design pixels, scaled.
    CScopedFont font(dc, L"Tahoma", -ItemListDpi().PxY(12), FONT_CLEARTYPE | FONT_ITALIC);
    SetTextColor(dc, kEmptyNoteColour);
    SetBkMode(dc, TRANSPARENT);
    const std::wstring text =
        GetStringTable().GetString(emptyNote.load() == EmptyNote::NotLoaded ? L"noinet" : L"no_items_to_draw");
    RECT box{0, 0, width, height};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CENTER | DT_WORDBREAK);
}

void CItemListCtrl::DrawScrollBar(HDC dc) const {
    const int32_t count = static_cast<int32_t>(rows_.size());
    if (count == 0) return;
    // The thumb's top is scrollPos_'s share of the whole list height, mapped onto the window in
    // 64-bit: 20 rows of 40 pixels, height 300 and scrollPos_ 200 give 300 * 200 / 800 = 75. The
    // length is the visible share: 8 of 20 rows gives 120.
    const int64_t total = int64_t(count) * rowHeight_;
    const int32_t top = static_cast<int32_t>(int64_t(height) * scrollPos_ / total);
    const int32_t length = static_cast<int32_t>(int64_t(height) * std::min(count, rowsPerPage_) / count);
    CScopedPen pen(dc, 1, kScrollBarColour);
    CScopedBrush brush(dc, kScrollBarColour);
    // A strip 3 scaled pixels wide, between 4 and 1 scaled pixels in from the right edge.
    RoundRect(dc, width - ItemListDpi().PxX(4), top, width - ItemListDpi().PxX(1), top + length, 2, 2);
}

// The bitmap is deleted and the pointer cleared only when the row owns it. A borrowed bitmap stays
// in the row, and the row owns nothing afterwards either way.
void CItemListCtrl::DeleteOwnedThumbnail(ListRow& row) {
    if (row.ownsThumbnail != 0 && row.thumbnail != nullptr) DeleteObject(row.thumbnail);
    if (row.ownsThumbnail != 0) row.thumbnail = nullptr;
    row.ownsThumbnail = 0;
}
