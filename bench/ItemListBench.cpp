// Paints a 480 x 640 article list at 192 dpi (200 rows with owned
// thumbnails, half at the drawn size and half stretched; two-line titles,
// subtitles, dates) through CItemListCtrl::PaintList at the positions of a
// glide, and the same visible rows at the same positions with bare GDI calls
// (the floor: the same fills, lines, picture copies, texts with the same
// flags, fonts and bitmaps, one BitBlt). Prints both medians per frame and
// their ratio.
#include "BenchTiming.h"
#include "core/PictureLoading.h"
#include "ui/CssFonts.h"
#include "ui/ControlDpi.h"
#include "ui/ItemList.h"
#include "ui/ScreenMetrics.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// At 192 dpi every 96-dpi length doubles through Px, so a Px(60) row is 120 pixels and a Px(56)
// thumbnail is 112 pixels wide.
constexpr int32_t kDpi = 192;
constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 640;
// With 120-pixel rows the list is 24,000 pixels tall, far past the last glide position of 3,240,
// so every frame has a full screen of rows.
constexpr int32_t kRows = 200;
// Each run times the whole glide once per painter, and the per-frame averages of all runs go to
// Median.
constexpr int kRuns = 21;

// Fills a 32-bit top-down DIB with a pattern that depends on the seed and the pixel position. The
// flat indexing y * width + x works because 32-bit rows are 4 * width bytes and need no padding.
HBITMAP Picture(int32_t width, int32_t height, uint32_t seed) {
    void* bits = nullptr;
    HBITMAP bitmap = CreateTopDownDib(width, height, &bits, 32);
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int32_t y = 0; y < height; ++y) {
        // The arithmetic is unsigned, so the multiply wraps modulo 2^32 without undefined
        // behaviour.
        for (int32_t x = 0; x < width; ++x) pixels[y * width + x] = (seed * 2654435761u) ^ uint32_t(x * 3 + y * 5);
    }
    return bitmap;
}

// Even rows get 112 x 112 pictures, which equal Px(56) and are copied unscaled. Odd rows get 80 x
// 60 pictures, which both painters stretch to 112 x 112. The vector's bitmaps are deleted by main
// at the end.
std::vector<ListRow> MakeRows() {
    std::vector<ListRow> rows;
    for (int32_t i = 0; i < kRows; ++i) {
        ListRow row;
        // Ids start at 1, so the 200 rows carry ids 1 to 200.
        row.id = i + 1;
        row.title = L"Городская дума назначила дату выборов мэра, " + std::to_wstring(i);
        row.subtitle = L"Голосование пройдёт в сентябре";
        row.date = L"17.05.2024 18:40";
        // The 112 width here must stay equal to Px(56), or FloorPainter::Paint stretches the even
        // rows too.
        row.thumbnail = i % 2 == 0 ? Picture(112, 112, i) : Picture(80, 60, i);
        row.ownsThumbnail = 1;
        rows.push_back(row);
    }
    return rows;
}

// The scroll positions and steps of a glide of velocity 80 from the top.
std::vector<std::pair<int32_t, int32_t>> GlideSteps() {
    std::vector<std::pair<int32_t, int32_t>> steps;
    int32_t position = 0;
    // Velocity falls from 80 to 1, giving 80 frames. Positions are 80, 159, 237, and so on, up to
    // 80 * 81 / 2 = 3,240. Each pair carries the position and the step that produced it.
    for (int32_t velocity = 80; velocity > 0; --velocity) {
        position += velocity;
        steps.emplace_back(position, velocity);
    }
    return steps;
}

// Rounds n * 192 / 96, so Px(1) = 2, Px(5) = 10 and Px(56) = 112.
int32_t Px(int32_t n) { return MulDivRound(n, kDpi, 96); }

// The same rows by bare GDI calls into one kept memory bitmap.
class FloorPainter {
public:
    // Creates the offscreen bitmap, the thumbnail source DC, the pens and the brush once, so that
    // Paint times only drawing. The rows are held by reference, so the vector must outlive the
    // painter.
    FloorPainter(HDC target, const std::vector<ListRow>& rows, int32_t rowHeight)
        : rows_(rows), rowHeight_(rowHeight) {
        dc_ = CreateCompatibleDC(target);
        bitmap_ = CreateCompatibleBitmap(target, kWidth, kHeight);
        previous_ = SelectObject(dc_, bitmap_);
        source_ = CreateCompatibleDC(target);
        white_ = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        // The separator pen is Px(1) = 2 pixels wide, so its thickness scales with the dpi.
        separator_ = CreatePen(PS_SOLID, Px(1), 0xC2C2C2);
        barPen_ = CreatePen(PS_SOLID, 1, 0x535353);
        barBrush_ = CreateSolidBrush(0x535353);
    }
    // The original bitmap is selected back first, because GDI will not delete a bitmap that is
    // still selected into a DC. The stock white brush is not deleted.
    ~FloorPainter() {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
        DeleteDC(source_);
        DeleteObject(bitmap_);
        DeleteObject(separator_);
        DeleteObject(barPen_);
        DeleteObject(barBrush_);
    }

    // Clears the whole bitmap, then draws the visible rows from the one the position falls in. It
    // then draws the scroll bar and copies the frame to the target in a single BitBlt.
    void Paint(HDC target, int32_t position) {
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc_, &all, white_);
        SetBkMode(dc_, TRANSPARENT);
        // For example, position 159 with 120-pixel rows gives first = 1 and a starting top of -39,
        // so the first row is partly scrolled off.
        const int32_t first = position / rowHeight_;
        // 10 + 4 + 112 = 126 pixels: the text column starts right of the thumbnail and its
        // borders.
        const int32_t textLeft = Px(5) + 2 * Px(1) + Px(56);
        for (int32_t index = first, top = -(position - first * rowHeight_);
             index < int32_t(rows_.size()) && top < kHeight; ++index, top += rowHeight_) {
            const ListRow& row = rows_[size_t(index)];
            RECT band{0, top, kWidth, top + rowHeight_};
            FillRect(dc_, &band, white_);
            HGDIOBJ oldPen = SelectObject(dc_, separator_);
            // The separator runs along the band's bottom edge, one Px(1) above its end.
            MoveToEx(dc_, 0, band.bottom - Px(1), nullptr);
            LineTo(dc_, kWidth, band.bottom - Px(1));
            SelectObject(dc_, oldPen);
            // The inner box is inset by Px(1) = 2 pixels on the left, top and right, and above the
            // separator.
            const RECT inner{Px(1), top + Px(1), kWidth - Px(1), band.bottom - Px(1)};
            BITMAP info{};
            // Reads the thumbnail's size, which decides between a plain copy and a stretch.
            GetObjectW(row.thumbnail, sizeof(info), &info);
            HGDIOBJ oldBitmap = SelectObject(source_, row.thumbnail);
            // Only the width is compared, so a picture exactly Px(56) wide is copied at its own
            // height.
            if (info.bmWidth == Px(56)) {
                BitBlt(dc_, inner.left, inner.top, info.bmWidth, info.bmHeight, source_, 0, 0, SRCCOPY);
            } else {
                SetStretchBltMode(dc_, HALFTONE);
                // GDI requires the brush origin to be reset after choosing HALFTONE.
                SetBrushOrgEx(dc_, 0, 0, nullptr);
                StretchBlt(dc_, inner.left, inner.top, Px(56), Px(56), source_, 0, 0, info.bmWidth, info.bmHeight,
                           SRCCOPY);
            }
            SelectObject(source_, oldBitmap);
            // The font found here is restored once at the end of the row, after all three texts.
            HGDIOBJ oldFont = SelectObject(dc_, g_ListFonts[LIST_FONT_DATE].font);
            SetTextColor(dc_, 0x949494);
            RECT dateBox{textLeft, inner.top, inner.right, inner.bottom};
            DrawTextW(dc_, row.date.c_str(), int(row.date.size()), &dateBox, DT_SINGLELINE);
            SelectObject(dc_, g_ListFonts[LIST_FONT_TITLE].font);
            SetTextColor(dc_, 0);
            // The title starts one date line below the top of the inner box.
            RECT titleBox{textLeft, inner.top + g_ListFonts[LIST_FONT_DATE].lineHeight, inner.right, inner.bottom};
            // DT_CALCRECT on a copy finds where the wrapped title ends without drawing. The title
            // is then drawn into the untouched box, so it is laid out twice per row.
            RECT measured = titleBox;
            DrawTextW(dc_, row.title.c_str(), int(row.title.size()), &measured,
                      DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            DrawTextW(dc_, row.title.c_str(), int(row.title.size()), &titleBox, DT_WORDBREAK | DT_NOPREFIX);
            // The subtitle is drawn only if a full subtitle line fits between the title's measured
            // bottom and the inner bottom.
            if (measured.bottom + g_ListFonts[LIST_FONT_SUBTITLE].lineHeight < inner.bottom) {
                SelectObject(dc_, g_ListFonts[LIST_FONT_SUBTITLE].font);
                // The "//" prefix string is rebuilt for every row in every frame, so its cost is
                // part of the floor.
                const std::wstring subtitle = L"//" + row.subtitle;
                RECT subtitleBox{textLeft, measured.bottom, inner.right - Px(1), inner.bottom};
                // DT_END_ELLIPSIS together with DT_EDITCONTROL cuts a subtitle that overflows the
                // box at the last visible line, adding an ellipsis.
                DrawTextW(dc_, subtitle.c_str(), int(subtitle.size()), &subtitleBox,
                          DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS);
            }
            SelectObject(dc_, oldFont);
        }
        HGDIOBJ oldPen = SelectObject(dc_, barPen_);
        HGDIOBJ oldBrush = SelectObject(dc_, barBrush_);
        // The top scales the position to the screen height. At 3,240: 640 * 3240 / 24000 = 86. The
        // product is computed in 64 bits so longer lists cannot overflow.
        const int32_t barTop = int32_t(int64_t(kHeight) * position / (int64_t(rows_.size()) * rowHeight_));
        // The bar is 640 * 6 / 200 = 19 pixels tall and runs from 8 to 2 pixels inside the right
        // edge.
        RoundRect(dc_, kWidth - Px(4), barTop, kWidth - Px(1), barTop + kHeight * 6 / int32_t(rows_.size()), 2, 2);
        SelectObject(dc_, oldPen);
        SelectObject(dc_, oldBrush);
        // The frame reaches the target in one copy, like a double-buffered control.
        BitBlt(target, 0, 0, kWidth, kHeight, dc_, 0, 0, SRCCOPY);
    }

private:
    const std::vector<ListRow>& rows_;
    int32_t rowHeight_;
    HDC dc_ = nullptr;
    HDC source_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    // The DC's original bitmap, kept so the destructor can select it back.
    HGDIOBJ previous_ = nullptr;
    HBRUSH white_ = nullptr;
    HPEN separator_ = nullptr;
    HPEN barPen_ = nullptr;
    HBRUSH barBrush_ = nullptr;
};

// The parent window only hosts the list control, so default handling is enough.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
    // The list's dpi is set before the fonts and the control are created.
    ItemListDpi().Set(kDpi, kDpi);
    // Maps n from 192 dpi to the screen's dpi. On a 96-dpi screen, points(11) is "22" and
    // points(10) is "20".
    auto points = [](int32_t n) { return std::to_wstring(MulDivRound(n, kDpi, ScreenDpiY())); };
    // FloorPainter draws with the same g_ListFonts entries, so both painters use identical fonts.
    InitListFonts(L".lsttitle{font-size:" + points(11) + L";}.lstdateout{font-size:" + points(10) +
                  L";}.lstsubtitle{font-size:" + points(10) + L";}");

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ParentProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"NorvalePaintBench";
    RegisterClassW(&windowClass);
    // The popup is sized like the list and is never shown. It exists only as the list's parent.
    HWND parent = CreateWindowExW(0, L"NorvalePaintBench", L"bench", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);

    const std::vector<ListRow> rows = MakeRows();
    auto* list = new CItemListCtrl;
    list->Create(L"ListCtrl", parent, GetModuleHandleW(nullptr), 301, WS_CHILD | WS_VISIBLE);
    // The same Px(60) row height is passed to FloorPainter, so both painters lay out identical
    // bands.
    list->SetRowHeight(Px(60));
    list->Move(0, 0, kWidth, kHeight);
    // The list owns its copies; the floor draws the same bitmaps.
    for (const ListRow& row : rows) {
        ListRow borrowed = row;
        // Cleared so the list never deletes these bitmaps. Main deletes them once, after the list
        // is gone.
        borrowed.ownsThumbnail = 0;
        list->AddRow(-1, borrowed);
    }

    // The screen DC serves only as the format reference for the target and the floor. It is
    // released during cleanup.
    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    HBITMAP targetBitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ previous = SelectObject(target, targetBitmap);
    FloorPainter floor(screen, rows, Px(60));
    const auto glide = GlideSteps();

    std::vector<double> listTimes;
    std::vector<double> floorTimes;
    for (int run = 0; run < kRuns; ++run) {
        Stopwatch listWatch;
        for (const auto& step : glide) {
            // The position is set before painting, and the glide's step is passed along with it.
            list->SetScrollPos(step.first);
            list->PaintList(target, step.second);
        }
        // GdiFlush makes batched GDI calls finish inside the timed span.
        GdiFlush();
        // The run's total divided by the 80 frames of the glide.
        listTimes.push_back(listWatch.Milliseconds() / double(glide.size()));
        Stopwatch floorWatch;
        for (const auto& step : glide) floor.Paint(target, step.first);
        GdiFlush();
        floorTimes.push_back(floorWatch.Milliseconds() / double(glide.size()));
    }
    const double listTime = Median(listTimes);
    const double floorTime = Median(floorTimes);
    std::printf("list %.3f ms per frame, floor %.3f ms per frame (%zu frames of a glide, %d runs)\n", listTime,
                floorTime, glide.size(), kRuns);
    // A ratio above 1 means the list takes longer per frame than the bare GDI floor.
    std::printf("ratio %.2f\n", listTime / floorTime);

    // The target bitmap is selected out before it is deleted.
    SelectObject(target, previous);
    DeleteObject(targetBitmap);
    DeleteDC(target);
    ReleaseDC(nullptr, screen);
    delete list;
    // The thumbnails are deleted only after the list, whose rows still point at them.
    for (const ListRow& row : rows) DeleteObject(row.thumbnail);
    DestroyWindow(parent);
    FreeListFonts();
    return 0;
}
