// The boxes, pictures, floats and tables of news pages and banners, laid out
// and painted as a browser shows them: small pages with checks of where the
// engine put each element and, where painting is the point, of the pixels.
#include "PaintedScreen.h"

#include "platform/html/HtmlDocument.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using html::HtmlDocument;
using html::PaintItem;

constexpr int kWidth = 480;

// A page laid out at a width on a 96-dpi screen, body margins off.
struct NewsPage {
    HtmlDocument document;
    explicit NewsPage(const std::wstring& body, int width = kWidth) {
        document.Load(L"<style>body{margin:0}</style>" + body, 96);
        document.Layout(width, 640, 0);
    }
    // The box of the element with this id (the union of its line pieces for
    // an inline element); empty when it was not laid out.
    RECT Box(const std::wstring& id) const {
        RECT box = {};
        for (const auto& laid : document.Display().boxes) {
            const std::wstring* name = laid.element->Attribute(L"id");
            if (name && *name == id) UnionRect(&box, &box, &laid.rect);
        }
        return box;
    }
    const PaintItem* Text(const std::wstring& text) const {
        for (const auto& item : document.Display().items) {
            if (item.kind == PaintItem::Text && document.Display().TextOf(item) == text) return &item;
        }
        return nullptr;
    }
    // The text of each line, top to bottom.
    std::vector<std::wstring> Lines() const {
        std::map<LONG, std::wstring> lines;
        for (const auto& item : document.Display().items) {
            if (item.kind == PaintItem::Text) lines[item.rect.top] += document.Display().TextOf(item);
        }
        std::vector<std::wstring> out;
        for (const auto& line : lines) out.push_back(line.second);
        return out;
    }
    // The top of each line of text, top to bottom.
    std::vector<LONG> LineTops() const {
        std::map<LONG, int> tops;
        for (const auto& item : document.Display().items) {
            if (item.kind == PaintItem::Text) tops[item.rect.top] = 0;
        }
        std::vector<LONG> out;
        for (const auto& top : tops) out.push_back(top.first);
        return out;
    }
    // The marker texts of ordered lists ("1. "), top to bottom.
    std::vector<std::wstring> Markers() const {
        std::map<LONG, std::wstring> markers;
        for (const auto& item : document.Display().items) {
            const std::wstring_view text = document.Display().TextOf(item);
            if (item.kind == PaintItem::Text && text.size() > 2 && text.substr(text.size() - 2) == L". ") {
                markers[item.rect.top] = std::wstring(text);
            }
        }
        std::vector<std::wstring> out;
        for (const auto& marker : markers) out.push_back(marker.second);
        return out;
    }
    // The pictures drawn, in painting order.
    std::vector<RECT> Pictures() const {
        std::vector<RECT> pictures;
        for (const auto& item : document.Display().items) {
            if (item.kind == PaintItem::Picture && !item.tiled) pictures.push_back(item.rect);
        }
        return pictures;
    }
};

// The page painted at the top of a screen of the width.
struct PaintedPage {
    Screen screen;
    explicit PaintedPage(const NewsPage& page, int width = kWidth, int height = 200) : screen(width, height) {
        page.document.Paint(screen.dc, {0, 0, width, height}, 0);
    }
    uint32_t At(int x, int y) const { return screen.At(x, y); }
};

// A picture of one colour, of the screen's depth; the caller deletes it.
HBITMAP SolidPicture(int width, int height, COLORREF color) {
    Screen screen(1, 1);
    HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, width, height);
    HDC dc = CreateCompatibleDC(screen.dc);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SetBkColor(dc, color);
    RECT all = {0, 0, width, height};
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

// A page whose every picture is answered with one red picture of the size.
struct PicturedPage : NewsPage {
    HBITMAP picture;
    PicturedPage(const std::wstring& body, int pictureWidth, int pictureHeight, int width = kWidth)
        : NewsPage(body, width), picture(SolidPicture(pictureWidth, pictureHeight, RGB(255, 0, 0))) {
        for (size_t i = 0; i < document.Pictures().size(); ++i) document.SetPicture(i, picture, pictureWidth, pictureHeight);
        document.Layout(width, 640, 0);
    }
    ~PicturedPage() { DeleteObject(picture); }
    PicturedPage(const PicturedPage&) = delete;
    PicturedPage& operator=(const PicturedPage&) = delete;
};

constexpr uint32_t kRed = 0x00FF0000;    // as the screen reads RGB(255, 0, 0)
constexpr uint32_t kBlack = 0x00000000;
constexpr uint32_t kWhite = 0x00FFFFFF;

TEST(HtmlNewsPageTest, SectioningElementsAreBlocks) {
    for (const wchar_t* tag : {L"header", L"footer", L"nav", L"section", L"article", L"aside", L"figure",
                               L"figcaption", L"main"}) {
        SCOPED_TRACE(tag);
        const std::wstring open = std::wstring(L"<") + tag + L" id=b style=\"margin:0;background:#000;color:#fff\">";
        NewsPage page(L"<p style=\"margin:0\">before" + open + L"Site</" + tag + L">after");
        EXPECT_EQ(page.Lines(), (std::vector<std::wstring>{L"before", L"Site", L"after"}));
        const RECT box = page.Box(L"b");
        EXPECT_EQ(box.left, 0);
        EXPECT_EQ(box.right, kWidth);
        // The dark band goes right across the view, the white text on it.
        PaintedPage painted(page);
        EXPECT_EQ(painted.At(kWidth - 2, box.top + 1), kBlack);
    }
}

TEST(HtmlNewsPageTest, TableAlignCentresTheTableNotItsText) {
    NewsPage page(L"<table align=center id=t cellspacing=0><tr><td id=c style=\"width:200px;padding:0\">x</td></tr></table>");
    const RECT table = page.Box(L"t");
    EXPECT_EQ(table.right - table.left, 200);
    EXPECT_EQ(table.left, (kWidth - 200) / 2);
    const PaintItem* x = page.Text(L"x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->rect.left, table.left);
}

TEST(HtmlNewsPageTest, AReversedListCountsDown) {
    struct Case {
        const wchar_t* body;
        std::vector<std::wstring> markers;
    } cases[] = {
        {L"<ol reversed><li>a<li>b<li>c</ol>", {L"3. ", L"2. ", L"1. "}},
        {L"<ol reversed start=10><li>a<li>b</ol>", {L"10. ", L"9. "}},
        {L"<ol reversed><li>a<li style=\"display:none\">x<li>b</ol>", {L"2. ", L"1. "}},
        {L"<ol reversed><li>a<li value=7>b<li>c</ol>", {L"3. ", L"7. ", L"6. "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(NewsPage(c.body).Markers(), c.markers);
    }
}

TEST(HtmlNewsPageTest, AUnitlessLineHeightIsAFactorOfEachElementsOwnFont) {
    // The factor set on a small-type block reaches the large heading inside
    // as a factor: its wrapped lines stand 1.5 of its own size apart.
    NewsPage page(L"<div style=\"line-height:1.5;font-size:10px\"><h1 style=\"font-size:40px;margin:0\">"
                  L"Wrapped heading words</h1>small</div>",
                  200);
    std::vector<LONG> tops = page.LineTops();
    ASSERT_EQ(tops.size(), 4u);
    EXPECT_EQ(tops[1] - tops[0], 60);
    EXPECT_EQ(tops[2] - tops[1], 60);
    // A length is inherited as it stands.
    NewsPage fixed(L"<div style=\"line-height:50px;font-size:10px\"><h1 style=\"font-size:40px;margin:0\">"
                   L"Wrapped heading words</h1></div>",
                   200);
    tops = fixed.LineTops();
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(tops[1] - tops[0], 50);
}

TEST(HtmlNewsPageTest, TheChildCombinatorSelectsOnlyChildren) {
    struct Case {
        const wchar_t* css;
        const wchar_t* body;
        COLORREF color;
    } cases[] = {
        {L"div>p{color:#f00}", L"<div><p>x</p></div>", RGB(255, 0, 0)},
        {L"div > p{color:#f00}", L"<div><p>x</p></div>", RGB(255, 0, 0)},
        {L"div>span{color:#f00}", L"<div><b><span>x</span></b></div>", RGB(0, 0, 0)},
        {L".a > .b span{color:#f00}", L"<div class=b><div class=a><div class=b><i><span>x</span></i></div></div></div>",
         RGB(255, 0, 0)},
        // The nearest .b has no .a parent; a farther one has.
        {L".a > .b span{color:#f00}", L"<div class=a><div class=b><div class=b><span>x</span></div></div></div>",
         RGB(255, 0, 0)},
        {L".a > .b > span{color:#f00}", L"<div class=a><div class=b><div class=b><span>x</span></div></div></div>",
         RGB(0, 0, 0)},
        {L"ul li > a{color:#f00}", L"<ul><li><b><a>x</a></b></li></ul>", RGB(0, 0, 0)},
        // A stray ">" drops only its own rule.
        {L"> p{color:#f00} p{color:#00f} p >{color:#f00}", L"<p>x</p>", RGB(0, 0, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.css);
        NewsPage page(std::wstring(L"<style>") + c.css + L"</style>" + c.body);
        ASSERT_NE(page.Text(L"x"), nullptr);
        EXPECT_EQ(page.Text(L"x")->color, c.color);
    }
}

TEST(HtmlNewsPageTest, ABlockPictureIsLaidOutAndDrawn) {
    struct Case {
        const wchar_t* body;
        int pictureWidth, pictureHeight;
        RECT rect;
    } cases[] = {
        // The lead photo of a news page: as wide as its figure.
        {L"<style>figure img{display:block;width:100%}</style><figure style=\"margin:0\"><img src=a.png></figure>", 200,
         100, {0, 0, 480, 240}},
        {L"<img src=a.png style=\"display:block;width:150px\">text", 200, 100, {0, 0, 150, 75}},
        {L"<img src=a.png style=\"display:block;max-width:50%\">", 400, 200, {0, 0, 240, 120}},
        {L"<img src=a.png style=\"display:block;max-width:50%\">", 200, 100, {0, 0, 200, 100}},
        {L"<img src=a.png style=\"display:block;width:200px;max-width:100px\">", 200, 100, {0, 0, 100, 50}},
        {L"<img src=a.png style=\"display:block;margin:10px 20px\">", 600, 300, {20, 10, 460, 230}},
        // Inline, max-width holds as well.
        {L"<img src=a.png style=\"max-width:100px\">", 200, 100, {0, 0, 100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        PicturedPage page(c.body, c.pictureWidth, c.pictureHeight);
        ASSERT_EQ(page.Pictures().size(), 1u);
        const RECT r = page.Pictures()[0];
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
        PaintedPage painted(page, kWidth, 300);
        EXPECT_EQ(painted.At((r.left + r.right) / 2, (r.top + r.bottom) / 2), kRed);
    }
    // What follows the block picture starts below it, and a link round it
    // answers over the picture.
    PicturedPage linked(L"<a href=\"doc://7\"><img src=a.png style=\"display:block\"></a>after", 100, 50);
    ASSERT_NE(linked.Text(L"after"), nullptr);
    EXPECT_GE(linked.Text(L"after")->rect.top, 50);
    const std::wstring* link = linked.document.LinkAt(50, 25);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(*link, L"doc://7");
}

TEST(HtmlNewsPageTest, InlineBackgroundsAndFramesArePainted) {
    // The "LIVE" badge: white text on red, kept off its sides by padding.
    NewsPage page(L"x <span id=s style=\"background:#f00;color:#fff;padding:2px 5px;border:1px solid #000\">LIVE</span> y");
    const PaintItem* live = page.Text(L"LIVE");
    const PaintItem* x = page.Text(L"x ");
    ASSERT_TRUE(live && x);
    PaintedPage painted(page);
    const int middle = (live->rect.top + live->rect.bottom) / 2;
    EXPECT_EQ(painted.At(live->rect.left - 2, middle), kRed);
    EXPECT_EQ(painted.At(live->rect.right + 2, middle), kRed);
    EXPECT_EQ(painted.At(live->rect.left - 6, middle), kBlack);  // the frame, outside the padding
    EXPECT_EQ(painted.At(live->rect.left + 1, live->rect.top), kRed);
    EXPECT_EQ(painted.At(live->rect.left - 7, middle), kWhite);
    EXPECT_EQ(live->rect.left, x->rect.right + 6);
    EXPECT_EQ(live->color, RGB(255, 255, 255));
    // A background reaches over every line the element takes, and no further.
    NewsPage wrapped(L"<span style=\"background:#f00\">one two</span> three", 40);
    EXPECT_EQ(wrapped.Lines(), (std::vector<std::wstring>{L"one", L"two", L"three"}));
    PaintedPage two(wrapped);
    const PaintItem* one = wrapped.Text(L"one");
    const PaintItem* second = wrapped.Text(L"two");
    const PaintItem* three = wrapped.Text(L"three");
    ASSERT_TRUE(one && second && three);
    EXPECT_EQ(two.At(one->rect.left + 1, one->rect.top + 1), kRed);
    EXPECT_EQ(two.At(second->rect.left + 1, second->rect.top + 1), kRed);
    EXPECT_EQ(two.At(three->rect.left + 1, three->rect.top + 1), kWhite);
}

TEST(HtmlNewsPageTest, CssBordersFrameBlocksTablesAndCells) {
    struct Case {
        const wchar_t* body;
        POINT at;
        uint32_t color;
    } cases[] = {
        {L"<div style=\"border:3px solid #f00\">text</div>", {240, 1}, kRed},
        {L"<div style=\"border:3px solid #f00\">text</div>", {240, 3}, kWhite},
        {L"<div style=\"border:3px #f00\">text</div>", {240, 1}, kWhite},  // no style, no border
        {L"<div style=\"border-style:solid;border-color:#f00\">text</div>", {1, 10}, kRed},  // medium
        {L"<div style=\"color:#000;border:solid 2px\">text</div>", {1, 10}, kBlack},  // the text's colour
        {L"<table style=\"border:2px solid #000\" cellspacing=0><tr><td>cell</td></tr></table>", {1, 5}, kBlack},
        // A table's CSS border frames the table, not its cells.
        {L"<table style=\"border:2px solid #f00\" cellspacing=0><tr><td>cell</td></tr></table>", {2, 5}, kWhite},
        {L"<table cellspacing=0><tr><td style=\"border:1px solid #f00\">cell</td></tr></table>", {0, 5}, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        NewsPage page(c.body);
        PaintedPage painted(page);
        EXPECT_EQ(painted.At(c.at.x, c.at.y), c.color);
    }
    // The frame keeps the content off the sides.
    NewsPage framed(L"<div style=\"border:4px solid #f00\">text</div>");
    ASSERT_NE(framed.Text(L"text"), nullptr);
    EXPECT_EQ(framed.Text(L"text")->rect.left, 4);
    EXPECT_EQ(framed.Text(L"text")->rect.top, 4);
}

// Whether every text item whose top lies in [top, bottom) stays within
// [left, right).
bool TextWithin(const NewsPage& page, LONG top, LONG bottom, LONG left, LONG right) {
    for (const auto& item : page.document.Display().items) {
        if (item.kind != PaintItem::Text || item.rect.top < top || item.rect.top >= bottom) continue;
        if (item.rect.left < left || item.rect.right > right) return false;
    }
    return true;
}

TEST(HtmlNewsPageTest, FloatsStandAtTheirSideAndTextFlowsBeside) {
    std::wstring words;
    for (int i = 0; i < 40; ++i) words += L"word ";
    struct Case {
        std::wstring body;
        RECT picture;  // the 100x50 picture's place in a 300-pixel view
        RECT beside;   // the text beside it stays in [left, right)
    } cases[] = {
        {L"<img src=a.png align=left>" + words, {0, 0, 100, 50}, {100, 0, 300, 50}},
        {L"<img src=a.png style=\"float:right\">" + words, {200, 0, 300, 50}, {0, 0, 200, 50}},
        {L"<p style=\"margin:0\"><a href=\"doc://1\"><img src=a.png align=right></a>" + words + L"</p>", {200, 0, 300, 50},
         {0, 0, 200, 50}},
        {L"<img src=a.png style=\"float:left;margin-right:10px\">" + words, {0, 0, 100, 50}, {110, 0, 300, 50}},
        // Met in the middle of a line that has room for it: at that line's top.
        {L"lead <img src=a.png align=right>" + words, {200, 0, 300, 50}, {0, 0, 200, 50}},
        // Two on one side stand side by side.
        {L"<img src=a.png align=left><img src=b.png align=left>" + words, {100, 0, 200, 50}, {200, 0, 300, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 80));
        PicturedPage page(c.body, 100, 50, 300);
        const std::vector<RECT> pictures = page.Pictures();
        ASSERT_FALSE(pictures.empty());
        const RECT& r = pictures.back();
        EXPECT_EQ(r.left, c.picture.left);
        EXPECT_EQ(r.top, c.picture.top);
        EXPECT_EQ(r.right, c.picture.right);
        EXPECT_EQ(r.bottom, c.picture.bottom);
        EXPECT_TRUE(TextWithin(page, c.beside.top, c.beside.bottom, c.beside.left, c.beside.right));
        // Below the float the lines have the whole width again.
        bool wide = false;
        for (const auto& item : page.document.Display().items) {
            wide = wide || (item.kind == PaintItem::Text && item.rect.top >= 50 && item.rect.left == 0 && item.rect.right > 200);
        }
        EXPECT_TRUE(wide);
        EXPECT_EQ(PaintedPage(page, 300).At((r.left + r.right) / 2, (r.top + r.bottom) / 2), kRed);
    }
}

TEST(HtmlNewsPageTest, FloatsAreClearedAndHeldByTheirContainers) {
    struct Case {
        const wchar_t* body;
        LONG afterTop;  // the least top of the text "after"
    } cases[] = {
        {L"<img src=a.png align=left>short<p id=c style=\"clear:both;margin:0\">after</p>", 50},
        {L"<img src=a.png align=left>short<div style=\"clear:left\">after</div>", 50},
        {L"<div style=\"float:left;width:100px;height:60px\"></div>short<div style=\"clear:both\">after</div>", 60},
        // A cell holds its floats.
        {L"<table cellspacing=0><tr><td style=\"padding:0\"><img src=a.png align=left>x</td></tr></table>after", 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        PicturedPage page(c.body, 100, 50, 300);
        ASSERT_NE(page.Text(L"after"), nullptr);
        EXPECT_GE(page.Text(L"after")->rect.top, c.afterTop);
    }
    // The right float that does not clear leaves the lines beside the left one.
    PicturedPage notCleared(L"<img src=a.png align=left>short<div style=\"clear:right\">after</div>", 100, 50, 300);
    ASSERT_NE(notCleared.Text(L"after"), nullptr);
    EXPECT_LT(notCleared.Text(L"after")->rect.top, 50);
    EXPECT_GE(notCleared.Text(L"after")->rect.left, 100);
    // The document is as high as its floats.
    PicturedPage tall(L"<img src=a.png align=left>x", 100, 50, 300);
    EXPECT_EQ(tall.document.Height(), 50);
    // A block float as wide as it says, its content beside the text.
    NewsPage box(L"<div id=f style=\"float:right;width:100px;background:#f00\">side</div>text", 300);
    const RECT f = box.Box(L"f");
    EXPECT_EQ(f.left, 200);
    EXPECT_EQ(f.right, 300);
    ASSERT_TRUE(box.Text(L"side") && box.Text(L"text"));
    EXPECT_EQ(box.Text(L"side")->rect.left, 200);
    EXPECT_EQ(box.Text(L"text")->rect.left, 0);
    EXPECT_EQ(box.Text(L"side")->rect.top, box.Text(L"text")->rect.top);
}

// The width of a text on one line of the default font.
int TextWidth(const std::wstring& text) {
    NewsPage page(text, 100000);
    const PaintItem* item = page.Text(text);
    return item ? item->rect.right - item->rect.left : 0;
}

// The lines of a page, each without the spaces it ends with.
std::vector<std::wstring> TrimmedLines(const NewsPage& page) {
    std::vector<std::wstring> lines = page.Lines();
    for (std::wstring& line : lines) line.erase(line.find_last_not_of(L' ') + 1);
    return lines;
}

TEST(HtmlNewsPageTest, NoLineBreaksWhereATagCutsAWord) {
    struct Case {
        const wchar_t* body;
        const wchar_t* fitting;  // the view is as wide as this text, and a pixel more
        std::vector<std::wstring> lines;
    } cases[] = {
        {L"<a href=\"doc://1\">Сделка компании Промес</a>.", L"Сделка компании Промес", {L"Сделка компании", L"Промес."}},
        {L"aaa <span>word</span>, text", L"aaa word", {L"aaa", L"word,", L"text"}},
        {L"aaa <span>ab</span><a href=\"doc://1\">cd</a>ef", L"aaa abcd", {L"aaa", L"abcdef"}},
        {L"aaa <span style=\"padding:0 2px;background:#f00\">LIVE</span>!", L"aaa LIVE", {L"aaa", L"LIVE!"}},
        // A space before the tag or after it still lets the line end there.
        {L"aaa <span>bbb</span> ccc", L"aaa bbb", {L"aaa bbb", L"ccc"}},
        {L"aaa<b> bbb</b>", L"aaa", {L"aaa", L"bbb"}},
        // A word too long for any line stays whole on its own.
        {L"<span>abc</span>def", L"abc", {L"abcdef"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        NewsPage page(c.body, TextWidth(c.fitting) + 1);
        EXPECT_EQ(TrimmedLines(page), c.lines);
    }
}

TEST(HtmlNewsPageTest, AFullWidthTableFitsTheView) {
    std::wstring words;
    for (int i = 0; i < 60; ++i) words += L"figure ";
    const std::wstring cells = L"<tr><td>" + words + L"</td><td>" + words + L"</td><td>12,5</td></tr>";
    const std::wstring tables[] = {
        L"<table id=t width=\"100%\" border=1>" + cells + L"</table>",
        L"<table id=t width=\"100%\" border=3 cellspacing=4 cellpadding=6>" + cells + L"</table>",
        L"<table id=t style=\"width:100%;border:2px solid #000\">" + cells + L"</table>",
        L"<table id=t style=\"width:100%;border-collapse:collapse\" border=1>" + cells + L"</table>",
        L"<table id=t style=\"width:100%;margin:0 10px;padding:5px\" border=1>" + cells + L"</table>",
        L"<div style=\"padding:0 8px\"><table id=t width=\"100%\" border=1>" + cells + L"</table></div>",
        // Widths the cells ask for that add up to more than the view.
        L"<table id=t width=\"100%\"><tr><td width=300>a b</td><td width=300>c d</td></tr></table>",
        L"<table id=t width=\"100%\"><tr><td style=\"width:400px\">a b</td><td width=\"60%\">c d</td></tr></table>",
        L"<table id=t style=\"width:100%\"><tr><td><img width=600 height=10 style=\"max-width:100%\"></td></tr></table>",
    };
    for (const std::wstring& table : tables) {
        SCOPED_TRACE(table.substr(0, 90));
        NewsPage page(table);
        const RECT box = page.Box(L"t");
        EXPECT_GE(box.left, 0);
        EXPECT_LE(box.right, kWidth);
        EXPECT_LE(page.document.ContentSize().cx, kWidth);
    }
}

TEST(HtmlNewsPageTest, RowspanCellsTakeTheirColumnInTheRowsBelow) {
    NewsPage page(L"<style>td{padding:0}</style><table cellspacing=0>"
                  L"<tr><td id=a rowspan=2><img width=10 height=100></td><td id=b>B</td><td id=c>C</td></tr>"
                  L"<tr><td id=d>D</td><td id=e>E</td></tr>"
                  L"<tr><td id=f>F</td><td id=g rowspan=5>G</td><td id=h>H</td></tr></table>after");
    const RECT a = page.Box(L"a"), b = page.Box(L"b"), c = page.Box(L"c"), d = page.Box(L"d"), e = page.Box(L"e");
    const RECT f = page.Box(L"f"), g = page.Box(L"g"), h = page.Box(L"h");
    // The second row's cells go in the columns the first left free.
    EXPECT_EQ(d.left, b.left);
    EXPECT_EQ(e.left, c.left);
    // The spanning cell is as high as its rows, and they as high as it needs.
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.bottom, d.bottom);
    EXPECT_EQ(a.bottom, 100);
    EXPECT_EQ(d.bottom, e.bottom);
    // A row after the span has every column again; a span past the last row ends with it.
    EXPECT_EQ(f.left, a.left);
    EXPECT_EQ(g.left, b.left);
    EXPECT_EQ(h.left, c.left);
    EXPECT_EQ(g.bottom, h.bottom);
    ASSERT_NE(page.Text(L"after"), nullptr);
    EXPECT_GE(page.Text(L"after")->rect.top, h.bottom);
}

TEST(HtmlNewsPageTest, ACaptionStandsCentredAboveItsTable) {
    NewsPage page(L"<table id=t border=1 align=center><caption>Results</caption><tr><td id=c>figures of the year</td></tr></table>");
    const PaintItem* caption = page.Text(L"Results");
    ASSERT_NE(caption, nullptr);
    const RECT table = page.Box(L"t"), cell = page.Box(L"c");
    EXPECT_LE(caption->rect.bottom, cell.top);
    EXPECT_EQ(table.top, 0);
    const int centre = (table.left + table.right) / 2;
    EXPECT_NEAR((caption->rect.left + caption->rect.right) / 2, centre, 1);
    // The table's frame is round the cells, not the caption.
    PaintedPage painted(page);
    EXPECT_NE(painted.At(table.left, cell.top), kWhite);
    EXPECT_EQ(painted.At(table.left, caption->rect.top + 2), kWhite);
}

// The runs of non-white pixels along a row (or a column) of the painted
// page: each run's start and length.
std::vector<std::pair<int, int>> DarkRuns(const PaintedPage& painted, int at, int from, int to, bool column = false) {
    std::vector<std::pair<int, int>> runs;
    for (int i = from; i < to; ++i) {
        if ((column ? painted.At(at, i) : painted.At(i, at)) == kWhite) continue;
        if (!runs.empty() && runs.back().first + runs.back().second == i) ++runs.back().second;
        else runs.push_back({i, 1});
    }
    return runs;
}

TEST(HtmlNewsPageTest, CollapsedBordersAreOneLineBetweenCells) {
    struct Case {
        const wchar_t* table;
        int line;  // the width of each line
    } cases[] = {
        {L"<table id=t style=\"border-collapse:collapse\" border=1 cellspacing=5>", 1},
        {L"<style>td{border:2px solid #000}</style><table id=t style=\"border-collapse:collapse;border:2px solid #000\">", 2},
        {L"<style>td{border:1px solid #000}</style><table id=t style=\"border-collapse:collapse\">", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        NewsPage page(std::wstring(c.table) + L"<tr><td id=a style=\"padding:3px\"> </td><td id=b style=\"padding:3px\"> </td>"
                      L"</tr><tr><td>&nbsp;</td><td>&nbsp;</td></tr></table>");
        const RECT a = page.Box(L"a"), table = page.Box(L"t");
        PaintedPage painted(page);
        const std::vector<std::pair<int, int>> across = DarkRuns(painted, (a.top + a.bottom) / 2, 0, table.right + 5);
        ASSERT_EQ(across.size(), 3u);
        for (const auto& run : across) EXPECT_EQ(run.second, c.line);
        EXPECT_EQ(across[0].first, table.left);
        EXPECT_EQ(across[2].first + across[2].second, table.right);
        const std::vector<std::pair<int, int>> down = DarkRuns(painted, a.left + 2, 0, 150, true);
        ASSERT_EQ(down.size(), 3u);
        for (const auto& run : down) EXPECT_EQ(run.second, c.line);
    }
}

TEST(HtmlNewsPageTest, ADivStyledAsATableKeepsItsContent) {
    NewsPage plain(L"<div id=t style=\"display:table\">kept <b>text</b><p>and a paragraph</p></div>after");
    EXPECT_EQ(TrimmedLines(plain), (std::vector<std::wstring>{L"kept text", L"and a paragraph", L"after"}));
    EXPECT_GT(plain.Box(L"t").bottom, plain.Box(L"t").top);
    // Cells and rows styled as such stand side by side.
    for (const wchar_t* body :
         {L"<div style=\"display:table\"><div id=a style=\"display:table-cell\">left</div>"
          L"<div id=b style=\"display:table-cell\">right</div></div>",
          L"<div style=\"display:table\"><div style=\"display:table-row\"><div id=a style=\"display:table-cell\">left</div>"
          L"<div id=b style=\"display:table-cell\">right</div></div></div>"}) {
        SCOPED_TRACE(body);
        NewsPage cells(body);
        const RECT a = cells.Box(L"a"), b = cells.Box(L"b");
        EXPECT_EQ(a.top, b.top);
        EXPECT_GE(b.left, a.right);
        EXPECT_EQ(TrimmedLines(cells), (std::vector<std::wstring>{L"leftright"}));
    }
}

}  // namespace
