// The owner-drawn, finger-scrolled list of every list screen: article and
// gallery lists, the catalogues, the archive's lists and search results.
// ItemList.cpp holds the rows, keys, pen and painting of the whole list;
// ItemListRows.cpp the four row styles.
//
// Threads: the UI thread owns the control; the scroller's worker also sets
// the scroll position, paints through GetDC and runs the prefetch. The
// list's lock guards the rows, the position and the selection for both, and
// is never held while a message is sent or while the worker is waited for.
//
// Thumbnails: only a row inside the list deletes its thumbnail, and only when
// its owns flag is set (a row handed to AddRow with the flag hands its bitmap
// over; copies read out of the list never own). A row may borrow only a
// bitmap whose owner outlives it, such as one the bitmap cache keeps.
#pragma once

#include "core/Lock.h"
#include "core/Sections.h"
#include "ui/HeldKeys.h"
#include "ui/KineticScroller.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ListRow {
    int32_t id = 0;  // -1: the banner row of an article or gallery list
    std::wstring title;     // issue rows: the issue's date in the service's format
    std::wstring subtitle;
    std::wstring date;      // drawn as it stands
    // Article and catalogue rows: the rubric whose picture stands in for a
    // missing thumbnail (0 none); gallery rows: the number of photos; issue
    // rows: the issue number.
    int32_t number = 0;
    HBITMAP thumbnail = nullptr;
    uint32_t pictureKey = 0;  // of the last picture request for this row
    std::wstring pictureUrl;  // empty: never requested
    uint8_t prefetched = 0;
    uint8_t ownsThumbnail = 0;
};

// Row styles.
constexpr int32_t ROW_STYLE_DOCUMENT = 0;
constexpr int32_t ROW_STYLE_CATALOGUE = 1;
constexpr int32_t ROW_STYLE_GALLERY = 2;
constexpr int32_t ROW_STYLE_ISSUE = 3;

// What a list without rows says: nothing (not filled yet), that it is empty,
// or that it could not be loaded (the no-connection text).
enum class EmptyNote { None, Empty, NotLoaded };

class CItemListCtrl : public CCustomControl, public CScrollTarget {
public:
    CItemListCtrl();
    // Stops the scroller's worker first, then deletes the owned thumbnails.
    ~CItemListCtrl() override;

    // --- Window ---------------------------------------------------------------
    LRESULT OnPaint(HDC dc, PAINTSTRUCT* paint) override;
    LRESULT OnLButtonDown(int32_t x, int32_t y) override;
    LRESULT OnLButtonUp(int32_t x, int32_t y) override;
    LRESULT OnMouseMove(int32_t x, int32_t y) override;
    LRESULT OnEraseBkgnd(HDC dc) override { return 1; }
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // After every move or resize: rows per page, the scroller's limit of
    // (count - 1) rows, position 0.
    void OnMoved() override;

    // --- Rows -------------------------------------------------------------------
    // Stores a height above 0; answers the row height.
    int32_t SetRowHeight(int32_t rowHeight);
    // Inserts the row before position (appends when it is not a row's
    // index); the scroll limit becomes (count - rows per page + 1) rows.
    // Answers the row count.
    int32_t AddRow(int32_t position, const ListRow& row);
    // Answers the new count, 0 for an index that is not a row; the scroll
    // limit becomes (count - 1) rows.
    int32_t DeleteRow(int32_t index);
    void Clear();
    // The first row with the id, -1 when none.
    int32_t FindRow(int32_t id) const;
    // A copy of the row (never owning its thumbnail); false for no row.
    bool CopyRow(int32_t index, ListRow& row) const;
    void FreeRowThumbnail(int32_t index);
    // The first row that asked for the picture key takes the bitmap and owns
    // it: 1; 0 when no row asked (the sender keeps the bitmap).
    int32_t SetRowThumbnail(uint32_t key, HBITMAP bitmap);
    // Selects the row (-1 or past the end: the last one) and brings it into
    // view; -1 when there are no rows.
    int32_t SelectRow(int32_t index);
    void InvalidateRow(int32_t index, bool updateNow);
    void SetupScroller(int32_t limit);
    // Posts what the selected row stands for to the parent.
    void ActivateSelected();

    // --- CScrollTarget --------------------------------------------------------
    CLock& ScrollLock() override { return lock_; }
    // The control's and the scroller's position; the first visible row.
    void SetScrollPos(int32_t position) override;
    // The visible rows into a memory bitmap, copied out in one BitBlt. A
    // motion above 0 (towards later rows) asks for no pictures.
    void PaintList(HDC dc, int32_t motion) override;
    // Article rows in view that lack a picture ask for it, once, at the front
    // of the picture queue.
    void PrefetchThumbnails() override;

    // --- State ------------------------------------------------------------------
    int32_t RowCount() const;
    int32_t SelectedRow() const;
    int32_t ScrollPos() const;
    int32_t FirstVisibleRow() const;
    int32_t RowHeight() const;
    int32_t RowsPerPage() const;
    int32_t ScrollLimit() const;
    bool IsDragging() const;
    CBounceScroller& Scroller() { return scroller_; }

    // Set by the owner: the row style before filling, delete mode (archive
    // lists) and the note drawn when there are no rows.
    std::atomic<int32_t> rowStyle{ROW_STYLE_DOCUMENT};
    std::atomic<bool> deleteMode{false};
    std::atomic<EmptyNote> emptyNote{EmptyNote::None};

private:
    void PaintNow(int32_t motion);
    void DrawEmptyNote(HDC dc) const;
    void DrawScrollBar(HDC dc) const;
    void DeleteOwnedThumbnail(ListRow& row);

    // ItemListRows.cpp: the band filled white, then at most count rows from
    // first in the row style, the first with its top at the band's top.
    void DrawRows(HDC dc, const RECT& band, int32_t first, int32_t count);
    void DrawDocumentRows(HDC dc, const RECT& band, int32_t first, int32_t count);
    void DrawCatalogueRows(HDC dc, const RECT& band, int32_t first, int32_t count);
    void DrawGalleryRows(HDC dc, const RECT& band, int32_t first, int32_t count);
    void DrawIssueRows(HDC dc, const RECT& band, int32_t first, int32_t count);
    // draw(row, row band, selected) for at most count rows from first, one
    // row height apart from the band's top, up to the control's bottom.
    template <typename Draw>
    void ForEachRow(const RECT& band, int32_t first, int32_t count, Draw draw);
    // The list's own copy of a resource picture (placeholder, delete mark,
    // camera), loaded on first use; 0 when there is none. A bitmap can be
    // selected into one device context at a time, and the scroller's worker
    // paints this list while the UI thread may paint another: a bitmap
    // shared between lists would draw black for one of them.
    HBITMAP RowPicture(int32_t id);
    // Styles 0 and 2 differ in a few steps only.
    void DrawArticleRows(HDC dc, const RECT& band, int32_t first, int32_t count, bool gallery);

    // Declared before the scroller, which uses it until it is gone.
    mutable CLock lock_;
    CBounceScroller scroller_;
    int32_t scrollPos_ = 0;
    // Enter and the arrows act at their key-up, when their key-down was the list's.
    HeldKeys pendingKeys_;
    uint32_t penDownTick_ = 0;
    int32_t penDownX_ = 0;
    int32_t penDownY_ = 0;
    bool moving_ = false;
    int32_t firstVisible_ = 0;
    int32_t rowHeight_ = 0;
    int32_t selected_ = 0;
    int32_t rowsPerPage_ = 0;
    std::vector<ListRow> rows_;
    std::map<int32_t, HBITMAP> rowPictures_;  // owned
};
