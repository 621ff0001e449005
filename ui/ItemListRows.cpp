// The item list's four row styles: article rows (0), catalogue rows (1),
// gallery rows (2) and issue rows (3). Every painter draws into the list's
// memory bitmap with the list fonts and the list's own copies of the
// resource pictures; none makes a font or loads a bitmap per row.
#include "ui/ItemList.h"

#include "core/DateTime.h"
#include "platform/coredll/coredll.h"
#include "service/UpdateDispatcher.h"
#include "service/WebImageMgr.h"
#include "ui/BitmapCache.h"
#include "ui/ControlDpi.h"
#include "ui/CssFonts.h"
#include "ui/MemoryDC.h"
#include "ui/ScopedGdiObject.h"

#include <algorithm>
#include <cwchar>

namespace {

constexpr COLORREF kSelectedBand = 0xBB9F7D;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kSeparator = 0xC2C2C2;
constexpr COLORREF kDate = 0x949494;
constexpr COLORREF kSelectedDate = 0xD5D5D5;
constexpr COLORREF kSelectedIssueText = 0x976600;

// Resource bitmaps: the thumbnail placeholder (56 x 56), the delete mark
// (26 x 26, magenta keyed) and the camera of gallery rows (16 x 12, white
// keyed).
constexpr int32_t kPlaceholderBitmap = 329;
constexpr int32_t kDeleteMarkBitmap = 116;
constexpr int32_t kCameraBitmap = 123;

// Picture boxes, design pixels: article and gallery rows, catalogue rows.
constexpr int32_t kArticlePicture = 56;
constexpr int32_t kCataloguePicture = 37;
// The device's bilinear stretch mode.
constexpr int kBilinear = 5;
// The issue line's text is cut here.
constexpr size_t kIssueTextLimit = 199;

constexpr UINT kTitleFlags = DT_WORDBREAK | DT_NOPREFIX;
constexpr UINT kEllipsisFlags = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS;

int32_t PxX(int32_t n) { return ItemListDpi().PxX(n); }
int32_t PxY(int32_t n) { return ItemListDpi().PxY(n); }

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) == 0) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

// A list font selected for the length of one drawing step; the font stays
// g_ListFonts' (a missing font leaves the context's current one).
class CListFontSelection {
public:
    CListFontSelection(HDC dc, int32_t index) : dc_(dc) {
        HFONT font = g_ListFonts[size_t(index)].font;
        if (font != nullptr) previous_ = SelectObject(dc, font);
    }
    ~CListFontSelection() {
        if (previous_ != nullptr) SelectObject(dc_, previous_);
    }
    CListFontSelection(const CListFontSelection&) = delete;
    CListFontSelection& operator=(const CListFontSelection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_ = nullptr;
};

int32_t LineHeight(int32_t index) { return g_ListFonts[size_t(index)].lineHeight; }

void FillBand(HDC dc, const RECT& band, COLORREF colour) {
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &band, nullptr, 0, nullptr);
}

void DrawSeparator(HDC dc, const RECT& band) {
    CScopedPen pen(dc, PxY(1), kSeparator);
    const int32_t y = band.bottom - PxY(1);
    MoveToEx(dc, band.left, y, nullptr);
    LineTo(dc, band.right, y);
}

// The row's band by selection, and the separator under a row not selected.
void DrawBand(HDC dc, const RECT& band, bool selected) {
    FillBand(dc, band, selected ? kSelectedBand : kWhite);
    if (!selected) DrawSeparator(dc, band);
}

RECT InnerBox(const RECT& band) {
    return RECT{band.left + PxX(1), band.top + PxY(1), band.right - PxX(1), band.bottom - PxY(1)};
}

void DrawText(HDC dc, const std::wstring& text, RECT box, UINT flags) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, flags);
}

RECT MeasureText(HDC dc, const std::wstring& text, RECT box, UINT flags) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, flags | DT_CALCRECT);
    return box;
}

// The picture at (x, y): copied at its own size when it is box pixels wide,
// else stretched to box x box (with the device's bilinear mode when asked).
void DrawPicture(HDC dc, int32_t x, int32_t y, HBITMAP picture, int32_t boxWidth, int32_t boxHeight,
                 bool bilinear) {
    if (picture == nullptr) return;
    CMemoryDC source(dc, picture);
    if (source.dc == nullptr || source.width <= 0 || source.height <= 0) return;
    if (source.width == boxWidth) {
        BitBlt(dc, x, y, source.width, source.height, source.dc, 0, 0, SRCCOPY);
        return;
    }
    if (bilinear) {
        SetStretchBltMode(dc, DesktopStretchMode(kBilinear));
        // The desktop's halftone stretch needs the brush origin set after
        // the mode.
        SetBrushOrgEx(dc, 0, 0, nullptr);
    }
    StretchBlt(dc, x, y, boxWidth, boxHeight, source.dc, 0, 0, source.width, source.height, SRCCOPY);
}

// The banner unscaled at (x, y), at most height rows of it. Its parts in the
// key colour (a picture banner's background or corners, an HTML banner's
// keyed pictures) show the band, as every keyed picture does.
void DrawBannerPicture(HDC dc, int32_t x, int32_t y, HBITMAP picture, int32_t height) {
    if (picture == nullptr) return;
    CMemoryDC source(dc, picture);
    if (source.dc == nullptr || source.width <= 0) return;
    const int32_t rows = std::min(source.height, height);
    if (rows <= 0) return;
    TransparentBlt(dc, x, y, source.width, rows, source.dc, 0, 0, source.width, rows, kTransparentKey);
}

// The row's thumbnail, else the picture of its rubric (drawn while the rubric
// list holds it), else the placeholder.
void DrawRowPicture(HDC dc, const ListRow& row, int32_t x, int32_t y, int32_t box, bool withRubric,
                    bool bilinear, HBITMAP placeholder) {
    const int32_t boxWidth = PxX(box);
    const int32_t boxHeight = PxY(box);
    if (row.thumbnail != nullptr) {
        DrawPicture(dc, x, y, row.thumbnail, boxWidth, boxHeight, bilinear);
        return;
    }
    if (withRubric && row.number != 0 &&
        FindRubricImage(row.number, [&](HBITMAP rubric) {
            DrawPicture(dc, x, y, rubric, boxWidth, boxHeight, bilinear);
        })) {
        return;
    }
    DrawPicture(dc, x, y, placeholder, boxWidth, boxHeight, bilinear);
}

int32_t TextLeft(const RECT& band, int32_t pictureBox) { return band.left + PxX(5) + 2 * PxX(1) + PxX(pictureBox); }

}  // namespace

HBITMAP CItemListCtrl::RowPicture(int32_t id) {
    HBITMAP& picture = rowPictures_[id];
    if (picture == nullptr) picture = GetBitmapCache().GetBitmap(id, 0);
    return picture;
}

template <typename Draw>
void CItemListCtrl::ForEachRow(const RECT& band, int32_t first, int32_t count, Draw draw) {
    const int32_t total = static_cast<int32_t>(rows_.size());
    for (int32_t n = 0, index = first; n < count && index < total; ++n, ++index) {
        const int32_t top = band.top + n * rowHeight_;
        // A row that starts at the bottom or below it is not drawn at all.
        if (top >= height) break;
        draw(rows_[size_t(index)], RECT{band.left, top, band.right, top + rowHeight_}, index == selected_);
    }
}

void CItemListCtrl::DrawRows(HDC dc, const RECT& band, int32_t first, int32_t count) {
    FillBand(dc, band, kWhite);
    if (rows_.empty() || first < 0 || first >= static_cast<int32_t>(rows_.size())) return;
    SetBkMode(dc, TRANSPARENT);
    switch (rowStyle.load()) {
        case ROW_STYLE_DOCUMENT:
            DrawDocumentRows(dc, band, first, count);
            break;
        case ROW_STYLE_CATALOGUE:
            DrawCatalogueRows(dc, band, first, count);
            break;
        case ROW_STYLE_GALLERY:
            DrawGalleryRows(dc, band, first, count);
            break;
        case ROW_STYLE_ISSUE:
            DrawIssueRows(dc, band, first, count);
            break;
        default:
            break;
    }
}

void CItemListCtrl::DrawDocumentRows(HDC dc, const RECT& band, int32_t first, int32_t count) {
    DrawArticleRows(dc, band, first, count, false);
}

void CItemListCtrl::DrawGalleryRows(HDC dc, const RECT& band, int32_t first, int32_t count) {
    DrawArticleRows(dc, band, first, count, true);
}

void CItemListCtrl::DrawArticleRows(HDC dc, const RECT& band, int32_t first, int32_t count, bool gallery) {
    const int32_t textLeft = TextLeft(band, kArticlePicture);
    const bool mayRequest = !gallery && !scroller_.IsDragging() && !moving_;
    ForEachRow(band, first, count, [&](ListRow& row, const RECT& rowBand, bool selected) {
        if (row.id == -1) {
            // The banner row: white in article lists, selectable in gallery
            // lists; its picture is the list's own copy.
            FillBand(dc, rowBand, gallery && selected ? kSelectedBand : kWhite);
            if (!selected) DrawSeparator(dc, rowBand);
            DrawBannerPicture(dc, rowBand.left, rowBand.top, row.thumbnail, gallery ? INT32_MAX : height - rowBand.top);
            return;
        }
        DrawBand(dc, rowBand, selected);
        const RECT inner = InnerBox(rowBand);
        if (mayRequest && row.thumbnail == nullptr && !row.pictureUrl.empty()) {
            row.pictureKey = CWebImageMgr::AddImage(row.pictureUrl, hwnd, PxX(kArticlePicture),
                                                    PxY(kArticlePicture), false, false, false, false);
        }
        DrawRowPicture(dc, row, inner.left, inner.top, kArticlePicture, !gallery, !gallery,
                       RowPicture(kPlaceholderBitmap));
        if (deleteMode.load()) {
            HBITMAP mark = RowPicture(kDeleteMarkBitmap);
            DrawTransparent(dc, inner.left, inner.bottom - BitmapSize(mark).cy, mark, kTransparentKey);
        }
        const COLORREF textColour = selected ? kWhite : kBlack;
        RECT dateBox{textLeft, inner.top, inner.right, inner.bottom};
        {
            CListFontSelection font(dc, LIST_FONT_DATE);
            SetTextColor(dc, selected ? kSelectedDate : kDate);
            DrawText(dc, row.date, dateBox, DT_SINGLELINE);
            if (gallery) {
                // The number of photos right-aligned, the camera left of it.
                wchar_t number[16];
                swprintf(number, 16, L"%d", row.number);
                RECT numberBox{textLeft, inner.top, inner.right - PxX(6), inner.bottom};
                DrawText(dc, number, numberBox, DT_SINGLELINE | DT_RIGHT);
                const RECT measured = MeasureText(dc, number, numberBox, DT_SINGLELINE);
                HBITMAP camera = RowPicture(kCameraBitmap);
                const int32_t x = numberBox.right - (measured.right - measured.left) - PxX(2) - BitmapSize(camera).cx;
                DrawTransparent(dc, x, inner.top + PxY(1), camera, kWhite);
            }
        }
        CListFontSelection titleFont(dc, LIST_FONT_TITLE);
        SetTextColor(dc, textColour);
        RECT titleBox{textLeft, inner.top + LineHeight(LIST_FONT_DATE), inner.right, inner.bottom};
        const RECT measured = MeasureText(dc, row.title, titleBox, kTitleFlags);
        const bool overflows = measured.bottom > inner.bottom;
        if (overflows) titleBox.right -= PxX(1);
        DrawText(dc, row.title, titleBox, overflows ? kEllipsisFlags : kTitleFlags);
        if (row.subtitle.empty()) return;
        // Article rows show the subtitle only when its whole line fits.
        const int32_t needed = gallery ? 0 : LineHeight(LIST_FONT_SUBTITLE);
        if (measured.bottom + needed >= inner.bottom) return;
        CListFontSelection subtitleFont(dc, LIST_FONT_SUBTITLE);
        const RECT subtitleBox{textLeft, measured.bottom, titleBox.right - PxX(1), inner.bottom};
        DrawText(dc, gallery ? row.subtitle : L"//" + row.subtitle, subtitleBox, kEllipsisFlags);
    });
}

void CItemListCtrl::DrawCatalogueRows(HDC dc, const RECT& band, int32_t first, int32_t count) {
    const int32_t textLeft = TextLeft(band, kCataloguePicture);
    CListFontSelection font(dc, LIST_FONT_TITLE);
    ForEachRow(band, first, count, [&](const ListRow& row, const RECT& rowBand, bool selected) {
        DrawBand(dc, rowBand, selected);
        const RECT inner = InnerBox(rowBand);
        DrawRowPicture(dc, row, inner.left, inner.top, kCataloguePicture, true, true, RowPicture(kPlaceholderBitmap));
        SetTextColor(dc, selected ? kWhite : kBlack);
        const RECT box{textLeft, inner.top, inner.right - PxX(1), inner.bottom};
        const RECT oneLine = MeasureText(dc, row.title, box, DT_NOPREFIX);
        const bool tooWide = oneLine.right - oneLine.left > box.right - box.left;
        DrawText(dc, row.title, box, tooWide ? kEllipsisFlags : DT_VCENTER | kTitleFlags);
    });
}

void CItemListCtrl::DrawIssueRows(HDC dc, const RECT& band, int32_t first, int32_t count) {
    CListFontSelection font(dc, LIST_FONT_DATE);
    ForEachRow(band, first, count, [&](const ListRow& row, const RECT& rowBand, bool selected) {
        DrawBand(dc, rowBand, selected);
        if (row.thumbnail != nullptr) {
            // Two states side by side: the left half for the selected row,
            // the right half otherwise, keyed by the picture's top-left pixel.
            CMemoryDC source(dc, row.thumbnail);
            if (source.dc != nullptr && source.width >= 2) {
                const int32_t half = source.width / 2;
                const int32_t pictureHeight = std::min(source.height, rowHeight_);
                TransparentBlt(dc, rowBand.left, rowBand.bottom - pictureHeight, half, pictureHeight, source.dc,
                               selected ? 0 : half, 0, half, pictureHeight, GetPixel(source.dc, 0, 0));
            }
        }
        SetTextColor(dc, selected ? kSelectedIssueText : kBlack);
        std::wstring text = L"\x2116" + std::to_wstring(row.number) + L" " + FormatServerDate(row.title);
        if (text.size() > kIssueTextLimit) text.resize(kIssueTextLimit);
        const RECT box{rowBand.left, rowBand.top, rowBand.right - PxX(1) - PxX(5), rowBand.bottom};
        DrawText(dc, text, box, DT_RIGHT);
    });
}
