// The item list painted into memory bitmaps: pixels probed where the row
// styles put their bands, separators, pictures and scroll bar (never
// glyphs), the pictures the list asks for, and the drawn lists saved as
// PNGs at 192 dpi.
#include "ui/ControlDpi.h"
#include "ui/ItemList.h"

#include "DeviceSettingsFile.h"
#include "ItemListTestSupport.h"
#include "PictureFiles.h"
#include "ScratchFolder.h"
#include "ui/banners/AdvView.h"
#include "ui/banners/BannerScreen.h"
#include "core/Options.h"
#include "service/PictureCache.h"
#include "sample/SampleDataSet.h"
#include "sample/SampleService.h"
#include "core/DateTime.h"
#include "core/Globals.h"
#include "core/XmlNode.h"
#include "ui/BitmapCache.h"
#include "ui/CssFonts.h"
#include "ui/MemoryDC.h"
#include "core/Messages.h"
#include "ui/ScreenMetrics.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// 0x00RRGGBB as ReadPixels gives them.
constexpr uint32_t kBand = 0x7D9FBB;
constexpr uint32_t kWhitePixel = 0xFFFFFF;
constexpr uint32_t kSeparatorPixel = 0xC2C2C2;
constexpr uint32_t kBarPixel = 0x535353;

// The list fonts at the given dpi on this screen, for the object's life.
class ListFonts {
public:
    explicit ListFonts(int32_t dpi) {
        auto points = [&](int32_t n) { return std::to_wstring(MulDivRound(n, dpi, ScreenDpiY())); };
        InitListFonts(L".lsttitle{font-size:" + points(11) + L";}\r\n.lstdateout{font-size:" + points(10) +
                      L";}\r\n.lstsubtitle{font-size:" + points(10) + L";}");
    }
    ~ListFonts() { FreeListFonts(); }
};

struct PaintRig : ListRig {
    explicit PaintRig(int32_t dpi = 96) : ListRig(dpi), fonts(dpi) {}
    BitmapPixels Paint() { return PaintToPixels(list); }
    ListFonts fonts;
    BarLanguageTexts texts{L"<no_items_to_draw>Список пуст</no_items_to_draw>"
                           L"<noinet>Нет подключения к интернету.</noinet>"};
};

ListRow Row(int32_t id, const std::wstring& title, HBITMAP thumbnail = nullptr) {
    ListRow row;
    row.id = id;
    row.title = title;
    row.thumbnail = thumbnail;
    row.ownsThumbnail = thumbnail != nullptr ? 1 : 0;
    return row;
}

HBITMAP Solid(int32_t width, int32_t height, uint32_t rgb) {
    return MakeBitmap(width, height, [rgb](int32_t, int32_t) { return rgb; });
}

TEST(ItemListPaintTest, SelectionBandSeparatorsAndScrollBar) {
    PaintRig rig;
    rig.Build(10);  // 60-px rows in 240 x 300
    rig.list.SelectRow(1);
    BitmapPixels pixels = rig.Paint();
    EXPECT_EQ(pixels.At(200, 30), kWhitePixel);
    EXPECT_EQ(pixels.At(200, 90), kBand);
    EXPECT_EQ(pixels.At(200, 59), kSeparatorPixel);   // under row 0
    EXPECT_EQ(pixels.At(200, 119), kBand);            // the selected row has none
    EXPECT_EQ(pixels.At(200, 179), kSeparatorPixel);
    // The thumb: 300 x 5 / 10 rows long, 3 px wide, 1 px from the edge.
    EXPECT_EQ(pixels.At(237, 50), kBarPixel);
    EXPECT_EQ(pixels.At(237, 140), kBarPixel);
    EXPECT_EQ(pixels.At(237, 200), kWhitePixel);
    EXPECT_NE(pixels.At(239, 50), kBarPixel);
    EXPECT_NE(pixels.At(235, 50), kBarPixel);
    rig.list.SetScrollPos(300);  // half way: the thumb starts at 150
    pixels = rig.Paint();
    EXPECT_NE(pixels.At(237, 140), kBarPixel);
    EXPECT_EQ(pixels.At(237, 200), kBarPixel);
    EXPECT_EQ(pixels.At(237, 295), kBarPixel);
}

TEST(ItemListPaintTest, IssueRowsDrawTheirPicturesHalfBottomAligned) {
    PaintRig rig;
    rig.Build(0, 240, 300, 50, ROW_STYLE_ISSUE);
    // 51 columns: 0-24 red, 25-49 blue, 50 green; the top-left pixel is the
    // transparent key.
    auto picture = [] {
        return MakeBitmap(51, 40, [](int32_t x, int32_t y) -> uint32_t {
            if (x == 0 && y == 0) return 0xFF00FF;
            return x < 25 ? 0xFF0000 : x < 50 ? 0x0000FF : 0x00FF00;
        });
    };
    for (int32_t i = 0; i < 3; ++i) {
        ListRow row = Row(i, L"2024-05-17T00:00:00", picture());
        row.number = 20 + i;
        rig.list.AddRow(-1, row);
    }
    const BitmapPixels pixels = rig.Paint();
    // Row 0, selected: the left half, from y 10 (50 - 40) down.
    EXPECT_EQ(pixels.At(5, 30), 0xFF0000u);
    EXPECT_EQ(pixels.At(24, 49), 0xFF0000u);
    EXPECT_EQ(pixels.At(0, 10), kBand);  // the key pixel
    EXPECT_EQ(pixels.At(5, 5), kBand);   // above the picture
    EXPECT_EQ(pixels.At(25, 30), kBand);
    // Row 1: the right half.
    EXPECT_EQ(pixels.At(5, 80), 0x0000FFu);
    EXPECT_EQ(pixels.At(24, 99 - 1), 0x0000FFu);
    EXPECT_EQ(pixels.At(25, 80), kWhitePixel);
    EXPECT_EQ(pixels.At(5, 55), kWhitePixel);
}

TEST(ItemListPaintTest, ThumbnailsOfTheBoxWidthAreCopiedOthersStretched) {
    PaintRig rig;
    rig.Build(0);
    rig.list.AddRow(-1, Row(1, L"a", Solid(56, 30, 0xFF0000)));
    rig.list.AddRow(-1, Row(2, L"b", Solid(28, 28, 0x00FF00)));
    rig.list.AddRow(-1, Row(3, L"c", Solid(80, 20, 0x0000FF)));
    rig.list.SelectRow(2);
    const BitmapPixels pixels = rig.Paint();
    // Copied at its own height from the inner box's corner (1, 1).
    EXPECT_EQ(pixels.At(1, 1), 0xFF0000u);
    EXPECT_EQ(pixels.At(56, 30), 0xFF0000u);
    EXPECT_EQ(pixels.At(20, 45), kWhitePixel);
    // Stretched to 56 x 56.
    EXPECT_EQ(pixels.At(30, 61 + 30), 0x00FF00u);
    EXPECT_EQ(pixels.At(54, 61 + 54), 0x00FF00u);
    EXPECT_EQ(pixels.At(58, 61 + 30), kWhitePixel);
    EXPECT_EQ(pixels.At(30, 121 + 50), 0x0000FFu);
    EXPECT_EQ(pixels.At(58, 121 + 30), kBand);
}

TEST(ItemListPaintTest, TheBannerRowStaysWhiteInArticleListsAndTakesTheSelectionInGalleries) {
    for (int32_t style : {ROW_STYLE_DOCUMENT, ROW_STYLE_GALLERY}) {
        PaintRig rig;
        rig.Build(0, 240, 300, 60, style);
        rig.list.AddRow(-1, Row(-1, L"", Solid(100, 20, 0x0000FF)));
        rig.list.AddRow(-1, Row(2, L"b"));
        const BitmapPixels pixels = rig.Paint();
        EXPECT_EQ(pixels.At(5, 5), 0x0000FFu) << style;
        EXPECT_EQ(pixels.At(5, 25), style == ROW_STYLE_DOCUMENT ? kWhitePixel : kBand) << style;
        EXPECT_EQ(pixels.At(200, 40), style == ROW_STYLE_DOCUMENT ? kWhitePixel : kBand) << style;
    }
}

TEST(ItemListPaintTest, DeleteModeMarksThePicturesBottomLeftCorner) {
    PaintRig rig;
    rig.Build(0);
    rig.list.AddRow(-1, Row(1, L"a", Solid(56, 56, 0x00FF00)));
    rig.list.AddRow(-1, Row(2, L"b", Solid(56, 56, 0x00FF00)));
    const BitmapPixels before = rig.Paint();
    rig.list.deleteMode = true;
    const BitmapPixels after = rig.Paint();
    // The mark (26 x 26) sits on the inner box's bottom (row 1: y 61 + 58 = 119).
    int32_t changed = 0;
    for (int32_t y = 119 - 26; y < 119; ++y) {
        for (int32_t x = 1; x < 27; ++x) changed += after.At(x, y) != before.At(x, y) ? 1 : 0;
    }
    EXPECT_GT(changed, 26 * 26 / 4);
    EXPECT_EQ(after.At(50, 61 + 5), 0x00FF00u);  // the rest of the picture stays
}

TEST(ItemListPaintTest, ARowWithoutThumbnailShowsItsRubricsPictureElseThePlaceholder) {
    RubricRecord sport;
    sport.id = 8;
    sport.image = Solid(56, 56, 0x00C000);
    RubricRecord bare;
    bare.id = 9;
    g_RubricList.Replace({sport, bare});
    for (int32_t style : {ROW_STYLE_DOCUMENT, ROW_STYLE_CATALOGUE, ROW_STYLE_GALLERY}) {
        PaintRig rig;
        rig.Build(0, 240, 300, 60, style);
        for (int32_t rubric : {8, 9}) {
            ListRow row = Row(rubric, L"t");
            row.number = rubric;
            rig.list.AddRow(-1, row);
        }
        const BitmapPixels pixels = rig.Paint();
        // Gallery rows always show the placeholder: their number counts photos.
        EXPECT_EQ(pixels.At(20, 20) == 0x00C000u, style != ROW_STYLE_GALLERY) << style;
        EXPECT_NE(pixels.At(20, 80), 0x00C000u) << style;
        EXPECT_NE(pixels.At(20, 80), kWhitePixel) << style;  // the placeholder
    }
    g_RubricList.Clear();
}

TEST(ItemListPaintTest, RowPicturesShowWhileAnotherDrawerHoldsTheCachedOnes) {
    // The UI thread painting another list has the cached placeholder and
    // delete mark selected in its context at the moment this list's scroller
    // paints: a bitmap goes into one context at a time, so a list drawing the
    // cached ones would show black boxes.
    PaintRig rig;
    rig.Build(0);
    rig.list.AddRow(-1, Row(1, L"a"));
    rig.list.deleteMode = true;
    const BitmapPixels alone = rig.Paint();
    HDC screen = GetDC(nullptr);
    BitmapPixels meanwhile;
    {
        CMemoryDC placeholder(screen, GetBitmapCache().GetBitmap(329, 1));
        CMemoryDC mark(screen, GetBitmapCache().GetBitmap(116, 1));
        ASSERT_NE(placeholder.width, 0);
        ASSERT_NE(mark.width, 0);
        meanwhile = rig.Paint();
    }
    ReleaseDC(nullptr, screen);
    int32_t differing = 0;
    for (int32_t y = 1; y < 57; ++y) {
        for (int32_t x = 1; x < 57; ++x) differing += meanwhile.At(x, y) != alone.At(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_NE(alone.At(20, 20), 0u);
}

TEST(ItemListPaintTest, TheEmptyNoteOnlyWhenAsked) {
    PaintRig rig;
    rig.Build(0);
    auto inked = [](const BitmapPixels& pixels) {
        return std::count_if(pixels.rgb.begin(), pixels.rgb.end(), [](uint32_t p) { return p != kWhitePixel; });
    };
    EXPECT_EQ(inked(rig.Paint()), 0);
    rig.list.emptyNote = EmptyNote::Empty;
    const BitmapPixels empty = rig.Paint();
    EXPECT_GT(inked(empty), 20);
    // A list that could not be loaded says so instead.
    rig.list.emptyNote = EmptyNote::NotLoaded;
    const BitmapPixels notLoaded = rig.Paint();
    EXPECT_GT(inked(notLoaded), 20);
    EXPECT_NE(notLoaded.rgb, empty.rgb);
}

// --- Pictures asked for ---------------------------------------------------------

std::wstring Url(int32_t i) { return L"http://127.0.0.1:1/p" + std::to_wstring(i) + L".jpg"; }

std::vector<std::wstring> Urls(const std::vector<ImageRequest>& requests) {
    std::vector<std::wstring> urls;
    for (const ImageRequest& request : requests) urls.push_back(request.url);
    return urls;
}

std::vector<std::wstring> UrlsOf(std::initializer_list<int32_t> rows) {
    std::vector<std::wstring> urls;
    for (int32_t i : rows) urls.push_back(Url(i));
    return urls;
}

struct RequestRig : PaintRig {
    explicit RequestRig(int32_t rows) {
        Build(0);
        for (int32_t i = 0; i < rows; ++i) {
            ListRow row = Row(i, L"t");
            row.pictureUrl = Url(i);
            list.AddRow(-1, row);
        }
    }
    void PaintWithMotion(int32_t motion) {
        HDC screen = GetDC(nullptr);
        list.PaintList(screen, motion);
        ReleaseDC(nullptr, screen);
    }
    HeldPictureQueue queue;
};

TEST(ItemListPictureTest, APaintAsksForTheVisibleRowsOnlyAndNoneWhileMovingOn) {
    RequestRig rig(12);
    std::vector<ImageRequest> asked = rig.queue.Hold([&] { rig.PaintWithMotion(0); });
    EXPECT_EQ(Urls(asked), UrlsOf({0, 1, 2, 3, 4}));  // row 5 would start at the bottom
    for (const ImageRequest& request : asked) {
        EXPECT_EQ(request.window, rig.list.GetHwnd());
        EXPECT_EQ(request.width, 56);
        EXPECT_EQ(request.height, 56);
    }
    ListRow row;
    ASSERT_TRUE(rig.list.CopyRow(2, row));
    EXPECT_EQ(row.pictureKey, asked[2].key);
    rig.list.SetScrollPos(30);
    EXPECT_EQ(Urls(rig.queue.Hold([&] { rig.PaintWithMotion(-5); })), UrlsOf({0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(rig.queue.Hold([&] { rig.PaintWithMotion(5); }).empty());
    // Dragged towards the top: the list follows the pen and asks for nothing.
    EXPECT_TRUE(rig.queue.Hold([&] {
                   SendMessageW(rig.list.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 50));
                   SendMessageW(rig.list.GetHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 150));
               }).empty());
    EXPECT_EQ(rig.list.ScrollPos(), 30 - 100);
    rig.list.Scroller().Stop();
}

TEST(ItemListPictureTest, ThePrefetchAsksOnceForTheVisibleRowsLackingPictures) {
    RequestRig rig(10);
    HBITMAP borrowed = Solid(56, 56, 0x808080);
    rig.list.FreeRowThumbnail(3);
    rig.list.Clear();
    for (int32_t i = 0; i < 10; ++i) {
        ListRow row = Row(i, L"t");
        if (i != 5) row.pictureUrl = Url(i);
        if (i == 3) row.thumbnail = borrowed;
        rig.list.AddRow(-1, row);
    }
    rig.list.SetScrollPos(120);  // rows 2 to 6 in view
    const std::vector<ImageRequest> asked = rig.queue.Hold([&] { rig.list.PrefetchThumbnails(); });
    // Each at the front of the queue.
    EXPECT_EQ(Urls(asked), UrlsOf({6, 4, 2}));
    EXPECT_TRUE(rig.queue.Hold([&] { rig.list.PrefetchThumbnails(); }).empty());
    rig.list.rowStyle = ROW_STYLE_CATALOGUE;
    rig.list.SetScrollPos(300);
    EXPECT_TRUE(rig.queue.Hold([&] { rig.list.PrefetchThumbnails(); }).empty());
    DeleteObject(borrowed);
}

TEST(ItemListPictureTest, RowsSharingAnAddressEachTakeTheOnePicture) {
    PaintRig rig;
    HeldPictureQueue queue;
    rig.Build(0);
    for (int32_t i : {7, 8, 7}) {
        ListRow row = Row(i, L"t");
        row.pictureUrl = Url(i);
        rig.list.AddRow(-1, row);
    }
    auto paint = [&] {
        HDC screen = GetDC(nullptr);
        rig.list.PaintList(screen, 0);
        ReleaseDC(nullptr, screen);
    };
    const std::vector<ImageRequest> asked = queue.Hold(paint);
    ASSERT_EQ(Urls(asked), UrlsOf({7, 8}));  // one request for the shared address
    HBITMAP picture = Solid(56, 56, 0xFF0000);
    EXPECT_EQ(SendMessageW(rig.list.GetHwnd(), WM_IMAGE_READY, asked[0].key, LPARAM(picture)), 1);
    ListRow first;
    ListRow third;
    ASSERT_TRUE(rig.list.CopyRow(0, first));
    ASSERT_TRUE(rig.list.CopyRow(2, third));
    EXPECT_EQ(first.thumbnail, picture);
    ASSERT_NE(third.thumbnail, nullptr);
    EXPECT_NE(third.thumbnail, picture);  // a copy of its own
    const BitmapPixels pixels = rig.Paint();
    EXPECT_EQ(pixels.At(20, 20), 0xFF0000u);
    EXPECT_EQ(pixels.At(20, 120 + 20), 0xFF0000u);
    // Only the row still waiting asks again: the shared picture is not
    // fetched and decoded once more.
    EXPECT_EQ(Urls(queue.Hold(paint)), UrlsOf({8}));
    rig.list.Clear();
    EXPECT_FALSE(BitmapAlive(picture));
    EXPECT_FALSE(BitmapAlive(third.thumbnail));
}

// --- The drawn lists at 192 dpi -----------------------------------------------------

struct HighResolutionPictures {
    HighResolutionPictures() { GetBitmapCache().SetModule(NorresPath().c_str()); }
    ~HighResolutionPictures() { DestroyBitmapCache(); }
};

// A picture with a diagonal gradient and a disc, colours from the seed.
HBITMAP SamplePicture(int32_t width, int32_t height, uint32_t seed) {
    const uint32_t r = 60 + (seed * 53) % 150;
    const uint32_t g = 60 + (seed * 97) % 150;
    const uint32_t b = 60 + (seed * 31) % 150;
    return MakeBitmap(width, height, [=](int32_t x, int32_t y) -> uint32_t {
        const int32_t dx = x - width / 2;
        const int32_t dy = y - height / 2;
        if (dx * dx + dy * dy < height * height / 9) return 0xF0E0A0;
        const uint32_t shade = uint32_t(x + y) * 60 / uint32_t(width + height);
        return ((r + shade) << 16) | ((g + shade / 2) << 8) | (b + shade);
    });
}

std::wstring ChildText(const XmlNodeHandle& node, const wchar_t* path) {
    const XmlNodeHandle child = node.ChildByPath(path);
    const wchar_t* text = child.Text(0);
    return text != nullptr ? text : L"";
}

// The sample service's news list, as the content page would fill it.
std::vector<ListRow> SampleNewsRows() {
    SampleDataSet data({DefaultSampleDataFolder(), L"", L"127.0.0.1:8080"});
    std::wstring reply;
    EXPECT_TRUE(data.Reply(L"GetNewsAllShort/3", reply));
    const XmlNodeHandle root = XmlNodeHandle::ParseText(reply);
    // A reply without a declaration comes back as its own top element.
    XmlNodeHandle documents = root.ChildByPath(L"Body/Document");
    std::vector<ListRow> rows;
    for (int32_t i = 0; i < documents.ChildCount(); ++i) {
        const XmlNodeHandle doc = documents.ChildAt(i);
        ListRow row;
        row.id = _wtoi(ChildText(doc, L"ID").c_str());
        row.title = ChildText(doc, L"Title");
        row.subtitle = ChildText(doc, L"SubTitle");
        row.date = FormatServerDate(ChildText(doc, L"PubDate"));
        // Every third title runs on into the description, to show a title
        // that needs more lines than the row has.
        if (rows.size() % 3 == 1) row.title += L": " + ChildText(doc, L"Description");
        rows.push_back(row);
    }
    return rows;
}

BitmapPixels DrawHighResolution(int32_t style, const std::vector<ListRow>& rows, int32_t rowHeight,
                                int32_t selected) {
    PaintRig rig(192);
    HighResolutionPictures pictures;
    rig.Build(0, 480, 640, ItemListDpi().PxY(rowHeight), style);
    for (const ListRow& row : rows) rig.list.AddRow(-1, row);
    rig.list.SelectRow(selected);
    return rig.Paint();
}

TEST(ItemListDrawnTest, TheSampleNewsListAt192Dpi) {
    std::vector<ListRow> rows = SampleNewsRows();
    ASSERT_GE(rows.size(), 8u);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Half at the drawn size, half stretched from pictures of another shape.
        rows[i].thumbnail = i % 2 == 0 ? SamplePicture(112, 112, rows[i].id) : SamplePicture(80, 60, rows[i].id);
        rows[i].ownsThumbnail = 1;
    }
    const BitmapPixels pixels = DrawHighResolution(ROW_STYLE_DOCUMENT, rows, 60, 2);
    EXPECT_TRUE(SaveDrawnPng(pixels, L"list_articles_192dpi"));
    // 120-px rows: row 2 selected, separators 2 px thick, the thumb 2 px from
    // the right edge.
    EXPECT_EQ(pixels.At(470, 300), kBand);
    int32_t separatorRows = 0;
    for (int32_t y = 100; y < 121; ++y) separatorRows += pixels.At(470, y) == kSeparatorPixel ? 1 : 0;
    EXPECT_EQ(separatorRows, 2);
    EXPECT_EQ(pixels.At(470, 118), kSeparatorPixel);
    EXPECT_EQ(pixels.At(474, 20), kBarPixel);
    // The grey of the dates and the white of the selected row's title.
    const auto has = [&](uint32_t colour, int32_t top, int32_t bottom) {
        for (int32_t y = top; y < bottom; ++y) {
            for (int32_t x = 126; x < 460; ++x) {
                if (pixels.At(x, y) == colour) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has(0x949494, 0, 40));
    EXPECT_TRUE(has(0xFFFFFF, 280, 350));
}

TEST(ItemListDrawnTest, TheOtherRowStylesAt192Dpi) {
    const wchar_t* const names[] = {L"Политика", L"Экономика", L"Общество", L"Культура",
                                    L"Спорт", L"Происшествия и очень длинное имя рубрики, которое не помещается"};
    std::vector<ListRow> catalogue;
    for (int32_t i = 0; i < 6; ++i) {
        ListRow row = Row(i + 1, names[i], i % 2 == 0 ? SamplePicture(74, 74, i) : nullptr);
        catalogue.push_back(row);
    }
    EXPECT_TRUE(SaveDrawnPng(DrawHighResolution(ROW_STYLE_CATALOGUE, catalogue, 40, 1), L"list_catalogue_192dpi"));

    std::vector<ListRow> galleries;
    for (int32_t i = 0; i < 6; ++i) {
        ListRow row = Row(500 + i, L"Фоторепортаж: весенний марафон в Вологде, день " + std::to_wstring(i + 1),
                          SamplePicture(112, 112, 40 + i));
        row.subtitle = L"Снимки участников и болельщиков";
        row.date = L"17.05.2024 12:0" + std::to_wstring(i);
        row.number = 12 + i * 7;
        galleries.push_back(row);
    }
    EXPECT_TRUE(SaveDrawnPng(DrawHighResolution(ROW_STYLE_GALLERY, galleries, 60, 0), L"list_galleries_192dpi"));

    std::vector<ListRow> issues;
    for (int32_t i = 0; i < 6; ++i) {
        ListRow row = Row(100 + i, L"2024-05-" + std::to_wstring(10 + i) + L"T00:00:00",
                          MakeBitmap(200, 90, [](int32_t x, int32_t y) -> uint32_t {
                              if (x == 0 && y == 0) return 0xFF00FF;
                              if (y < 10) return 0xFF00FF;
                              return x < 100 ? 0xE08020 : 0x406080;
                          }));
        row.number = 118 - i;
        issues.push_back(row);
    }
    EXPECT_TRUE(SaveDrawnPng(DrawHighResolution(ROW_STYLE_ISSUE, issues, 50, 1), L"list_issues_192dpi"));
}

// An HTML list banner on a 480 x 640 screen at 192 dpi, as the main page
// renders it and the news list draws it: its picture (corners in the key
// colour, as picture banners have them) sized in CSS pixels for the slot.
TEST(ItemListDrawnTest, AnHtmlListBannerAt192DpiSpansItsSlotWithoutTheKeyColour) {
    ScratchFolder program;
    program.MakeFolder(L"stat");
    const std::wstring keptFolder = GetOptions().ProgramFolder();
    GetOptions().SetProgramFolder(program.Path());
    const wchar_t kUrl[] = L"http://ads.example/banner.png";
    TestPixels picture = SolidPixels(240, 60, 0xFF2040C0);
    for (uint32_t y = 0; y < 6; ++y) {
        for (uint32_t x = 0; x + y < 6; ++x) {
            picture.Set(x, y, 0xFFFF00FF);
            picture.Set(239 - x, 59 - y, 0xFFFF00FF);
        }
    }
    ASSERT_TRUE(WritePicture(BannerPicturePath(kUrl, L"\\stat\\"), picture, PictureFormat::Png));

    DeviceSettingsFile device(L"dpi = 192");
    BannerScreen().SetSize(480, 640);
    BannerScreen().Dpi().Set(192, 192);
    PaintRig rig(192);
    CAdvView view;
    view.Create(L"advview", rig.parent.Get(), GetModuleHandleW(nullptr), 314, WS_CHILD);
    ASSERT_EQ(view.RenderHtml(std::wstring(L"<a href=\"tel:+74951234567\"><img src=\"") + kUrl +
                                  L"\" width=\"240\" height=\"60\"></a>",
                              1),
              1);
    rig.Build(0, 480, 640, ItemListDpi().PxY(60), ROW_STYLE_DOCUMENT);
    ListRow banner = Row(-1, L"", view.CopyBitmap());
    rig.list.AddRow(-1, Row(11, L"before"));
    rig.list.AddRow(-1, banner);
    rig.list.SelectRow(0);
    const BitmapPixels pixels = rig.Paint();
    EXPECT_TRUE(SaveDrawnPng(pixels, L"list_html_banner_192dpi"));
    BannerScreen().SetSize(0, 0);
    BannerScreen().Dpi().Set(0, 0);
    GetOptions().SetProgramFolder(keptFolder);

    const int32_t top = ItemListDpi().PxY(60);
    const int32_t barLeft = 480 - ItemListDpi().PxX(4);
    for (const int32_t y : {top + 20, top + 60, top + 100}) {
        for (const int32_t x : {0, 240, barLeft - 1}) {
            EXPECT_EQ(pixels.At(x, y), 0x2040C0u) << x << ", " << y;
        }
    }
    size_t keyed = 0;
    for (const uint32_t rgb : pixels.rgb) keyed += rgb == 0xFF00FFu;
    EXPECT_EQ(keyed, 0u);
}

}  // namespace
