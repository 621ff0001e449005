// Markup that news pages and banners carry, laid out and painted as a
// browser shows it: character references, soft hyphens and hyphenated
// words, preformatted text, struck, raised and lowered text, list markers
// and anchors; sectioning blocks, block pictures, inline backgrounds and
// frames, floats, tables of figures and the selectors that style them.
#include "PaintedScreen.h"

#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlParser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using html::HtmlDocument;
using html::PaintItem;

constexpr int kViewWidth = 480;

// A fragment laid out at a width on a 96-dpi screen, body margins off.
struct Page {
    HtmlDocument document;
    explicit Page(const std::wstring& body, int width = kViewWidth) {
        document.Load(L"<style>body{margin:0}</style>" + body, 96);
        document.Layout(width, 640, 0);
    }
    std::vector<const PaintItem*> Texts() const {
        std::vector<const PaintItem*> texts;
        for (const auto& item : document.Display().items) {
            if (item.kind == PaintItem::Text) texts.push_back(&item);
        }
        return texts;
    }
    std::wstring TextOf(const PaintItem* item) const { return std::wstring(document.Display().TextOf(*item)); }
    // The text item that shows exactly this text (null when none does).
    const PaintItem* Text(const std::wstring& text) const {
        for (const PaintItem* item : Texts()) {
            if (TextOf(item) == text && !IsRectEmpty(&item->rect)) return item;
        }
        return nullptr;
    }
    // The text of each line, top to bottom.
    std::vector<std::wstring> Lines() const {
        std::map<LONG, std::wstring> lines;
        for (const PaintItem* item : Texts()) lines[item->rect.top] += TextOf(item);
        std::vector<std::wstring> out;
        for (const auto& line : lines) out.push_back(line.second);
        return out;
    }
    // The marker texts of ordered lists ("1. "), top to bottom.
    std::vector<std::wstring> Markers() const {
        std::map<LONG, std::wstring> markers;
        for (const PaintItem* item : Texts()) {
            const std::wstring text = TextOf(item);
            if (text.size() > 2 && text.compare(text.size() - 2, 2, L". ") == 0) {
                markers[item->rect.top] = text;
            }
        }
        std::vector<std::wstring> out;
        for (const auto& marker : markers) out.push_back(marker.second);
        return out;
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
    // The top of each line of text, top to bottom.
    std::vector<LONG> LineTops() const {
        std::map<LONG, int> tops;
        for (const PaintItem* item : Texts()) tops[item->rect.top] = 0;
        std::vector<LONG> out;
        for (const auto& top : tops) out.push_back(top.first);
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

int TextWidth(const std::wstring& text) {
    Page page(text, 100000);
    const PaintItem* item = page.Text(text);
    return item ? item->rect.right - item->rect.left : 0;
}

TEST(HtmlMarkupTest, CharacterReferencesGiveTheCharactersBrowsersShow) {
    struct Case {
        const wchar_t* source;
        const wchar_t* text;
    } cases[] = {
        // Numbers 128 to 159 are Windows-1252's characters; its five gaps stay.
        {L"&#150;&#151;&#133;&#128;&#x96;&#153;&#159;", L"\u2013\u2014\u2026\u20AC\u2013\u2122\u0178"},
        {L"&#129;&#x8D;&#160;", L"\u0081\u008D\u00A0"},
        // Names that came after HTML 4.
        {L"It&apos;s &numero;&nbsp;5 &hyphen;&laquo;&Acy;&IOcy;&raquo;&lang;&mldr;&half;",
         L"It's \u2116\u00A05 \u2010\u00AB\u0410\u0401\u00BB\u27E8\u2026\u00BD"},
        // Legacy names without their semicolon, the longest that fits.
        {L"&amp &lt &gt &quot &nbsp &copy", L"& < > \" \u00A0 \u00A9"},
        {L"&copy2024 &ampx &notit; &AMP;&COPY &frac12 &Amp; &amp;amp; &hellip", L"\u00A92024 &x \u00ACit; &\u00A9 \u00BD &Amp; &amp; &hellip"},
    };
    for (const auto& c : cases) {
        html::HtmlTree tree = html::ParseHtml(c.source);
        EXPECT_EQ(tree.body->InnerText(), c.text) << c.source;
    }
}

TEST(HtmlMarkupTest, AnAttributeKeepsALegacyNameThatLettersDigitsOrEqualsFollow) {
    html::HtmlTree tree = html::ParseHtml(
        L"<a href=\"?a=1&copy=2&amp=3&lt5&gt;&nbsp x&copy\" title='&notit; &not &#151;'>x</a>");
    ASSERT_NE(tree.body->firstChild, nullptr);
    ASSERT_EQ(tree.body->firstChild->nextSibling, nullptr);
    const html::HtmlNode& a = *tree.body->firstChild;
    ASSERT_NE(a.Attribute(L"href"), nullptr);
    EXPECT_EQ(*a.Attribute(L"href"), L"?a=1&copy=2&amp=3&lt5>\u00A0 x\u00A9");
    EXPECT_EQ(*a.Attribute(L"title"), L"&notit; \u00AC \u2014");
}

TEST(HtmlMarkupTest, SoftHyphensHyphensAndSlashesAreWhereLinesMayEnd) {
    struct Case {
        const wchar_t* body;
        const wchar_t* fitting;  // the width is this text's, and a pixel more
        std::vector<std::wstring> lines;
    } cases[] = {
        // Soft hyphens never show unless a line ends at one.
        {L"Пере&shy;ход&shy;ный путь", L"Переходный путь", {L"Переходный путь"}},
        {L"Пере&shy;ход&shy;ный", L"Переход-", {L"Переход-", L"ный"}},
        {L"Пере&shy;ход&shy;ный", L"Пере-", {L"Пере-", L"ход-", L"ный"}},
        {L"северо-западный ветер", L"северо-", {L"северо-", L"западный", L"ветер"}},
        {L"раз/два", L"раз/", {L"раз/", L"два"}},
        // A hyphen before a digit, and one that starts a word, hold on.
        {L"2010-2011", L"2010", {L"2010-2011"}},
        {L"-минус", L"-", {L"-минус"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Page page(c.body, TextWidth(c.fitting) + 1);
        EXPECT_EQ(page.Lines(), c.lines);
    }
    // In a table a hyphenated word lets its column be as narrow as its parts.
    Page table(L"<table cellspacing=0 width=1><tr><td style=\"padding:0\">северо-западный</td></tr></table>");
    EXPECT_EQ(table.Lines(), (std::vector<std::wstring>{L"северо-", L"западный"}));
}

TEST(HtmlMarkupTest, PreKeepsItsSpacesAndLinesAndNeverWraps) {
    // The line break right after the start tag is not a line of its own.
    Page page(L"<pre>\n  indented\nnext</pre>");
    Page same(L"<pre>  indented\nnext</pre>");
    EXPECT_EQ(page.Lines(), (std::vector<std::wstring>{L"  indented", L"next"}));
    EXPECT_EQ(same.Lines(), page.Lines());
    EXPECT_EQ(page.document.Height(), same.document.Height());
    const PaintItem* first = page.Text(L"  indented");
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->rect.right - first->rect.left, TextWidth(L"indented"));

    std::wstring words;
    for (int i = 0; i < 40; ++i) words += L"word ";
    Page wide(L"<pre style=\"margin:0\">" + words + L"</pre>", 200);
    ASSERT_EQ(wide.Texts().size(), 1u);
    EXPECT_GT(wide.Texts()[0]->rect.right, 200);
    EXPECT_EQ(wide.document.ContentSize().cx, wide.Texts()[0]->rect.right);
}

TEST(HtmlMarkupTest, MonospaceFamiliesFallBackToAFixedPitchFace) {
    struct Case {
        const wchar_t* open;
        const wchar_t* close;
        bool fixed;
    } cases[] = {
        {L"<pre>", L"</pre>", true},
        {L"<code>", L"</code>", true},
        {L"<span style=\"font-family:'No Such Mono', monospace\">", L"</span>", true},
        {L"<font face=\"Courier New\">", L"</font>", true},
        {L"<span style=\"font-family:Tahoma\">", L"</span>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        Page page(std::wstring(c.open) + L"iiii" + c.close + L"<br>" + c.open + L"WWWW" + c.close);
        const PaintItem* narrow = page.Text(L"iiii");
        const PaintItem* wide = page.Text(L"WWWW");
        ASSERT_NE(narrow, nullptr);
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(narrow->rect.right - narrow->rect.left == wide->rect.right - wide->rect.left, c.fixed);
    }
}

// A missing face is drawn in the first installed family of its list.
TEST(HtmlMarkupTest, AMissingFaceFoldsOntoTheFirstInstalledFamilyOfItsList) {
    const std::wstring text = L"Wide Words Of Text";
    auto width = [&](const std::wstring& families) {
        Page page(L"<span style=\"font-family:" + families + L"\">" + text + L"</span>");
        const PaintItem* item = page.Text(text);
        return item ? item->rect.right - item->rect.left : -1;
    };
    const int serif = width(L"'Liberation Serif'");
    const int standIn = width(L"NoSuchFace");
    ASSERT_GT(serif, 0);
    ASSERT_NE(serif, standIn);
    EXPECT_EQ(width(L"NoSuchFace, 'Liberation Serif', serif"), serif);
    EXPECT_EQ(width(L"NoSuchFace, AnotherMissing, 'Liberation Serif'"), serif);
    // However far down the list, as a system-font stack names its faces.
    EXPECT_EQ(width(L"-apple-system, BlinkMacSystemFont, 'Segoe UI', Roboto, 'Helvetica Neue', 'Liberation Serif', serif"),
              serif);
    EXPECT_EQ(width(L"NoSuchFace, serif"), standIn);
    EXPECT_EQ(width(L"Tahoma, 'Liberation Serif'"), width(L"Tahoma"));
}

// Whether some row of the item's upper three quarters (above any underline) is
// dark all across it, as a line through the text is.
bool StruckThrough(const Page& page, const PaintItem& item) {
    Screen screen(480, 100);
    page.document.Paint(screen.dc, {0, 0, 480, 100}, 0);
    for (int y = item.rect.top; y < item.rect.top + (item.rect.bottom - item.rect.top) * 3 / 4; ++y) {
        bool dark = true;
        for (int x = item.rect.left; x < item.rect.right - 1 && dark; ++x) dark = screen.At(x, y) != 0xFFFFFFu;
        if (dark) return true;
    }
    return false;
}

TEST(HtmlMarkupTest, StrikeTagsDrawALineThroughTheirText) {
    struct Case {
        const wchar_t* body;
        bool struck;
    } cases[] = {
        {L"<s>i i i</s>", true},
        {L"<strike>i i i</strike>", true},
        {L"<del>i i i</del>", true},
        {L"<span style=\"text-decoration:line-through\">i i i</span>", true},
        {L"<s><a href=\"doc://1\" style=\"text-decoration:none\">i i i</a></s>", true},  // reaches the link
        {L"<span>i i i</span>", false},
        {L"<a href=\"doc://1\">i i i</a>", false},  // underlined only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Page page(c.body);
        const PaintItem* item = page.Text(L"i i i");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(StruckThrough(page, *item), c.struck);
    }
}

TEST(HtmlMarkupTest, SupAndSubAreRaisedOrLoweredAndSmaller) {
    Page page(L"x<sup>2</sup>y<sub>3</sub>z<sup><b>4</b></sup>");
    const PaintItem* x = page.Text(L"x");
    const PaintItem* sup = page.Text(L"2");
    const PaintItem* sub = page.Text(L"3");
    const PaintItem* nested = page.Text(L"4");
    ASSERT_TRUE(x && sup && sub && nested);
    auto height = [](const PaintItem* item) { return item->rect.bottom - item->rect.top; };
    EXPECT_LT(height(sup), height(x));
    EXPECT_LT(height(sub), height(x));
    // The bottom of a run is its baseline plus its font's descent.
    EXPECT_LT(sup->rect.bottom, x->rect.bottom - (height(x) - height(sup)));
    EXPECT_GT(sub->rect.bottom, x->rect.bottom);
    EXPECT_GT(sub->rect.top, x->rect.top);
    EXPECT_LT(nested->rect.bottom, x->rect.bottom - (height(x) - height(nested)));
}

TEST(HtmlMarkupTest, OnlyAnAnchorWithAnAddressLooksLikeALink) {
    Page page(L"<a name=\"top\">anchor</a> <a href=\"doc://1\">link</a>");
    const PaintItem* anchor = page.Text(L"anchor");
    const PaintItem* link = page.Text(L"link");
    ASSERT_TRUE(anchor && link);
    EXPECT_EQ(anchor->color, RGB(0, 0, 0));
    EXPECT_EQ(link->color, RGB(0, 0, 0xEE));
    EXPECT_EQ(page.document.LinkAt(anchor->rect.left + 2, anchor->rect.top + 2), nullptr);
    Page styled(L"<style>a{color:#ff0000}</style><a href=\"doc://1\">link</a>");
    ASSERT_NE(styled.Text(L"link"), nullptr);
    EXPECT_EQ(styled.Text(L"link")->color, RGB(0xFF, 0, 0));  // the page's own rule wins
}

TEST(HtmlMarkupTest, OrderedListsNumberTheirItemsAsTheMarkupSays) {
    struct Case {
        const wchar_t* body;
        std::vector<std::wstring> markers;
    } cases[] = {
        {L"<ol><li>a<li>b<li>c</ol>", {L"1. ", L"2. ", L"3. "}},
        {L"<ol start=3 type=i><li>a<li>b</ol>", {L"iii. ", L"iv. "}},
        {L"<ol type=A start=26><li>a<li>b</ol>", {L"Z. ", L"AA. "}},
        {L"<ol type=I start=3999><li>a<li>b</ol>", {L"MMMCMXCIX. ", L"4000. "}},
        {L"<ol style=\"list-style-type:lower-alpha\"><li>a<li>b</ol>", {L"a. ", L"b. "}},
        {L"<ol start=\"-1\"><li>a<li>b<li>c</ol>", {L"-1. ", L"0. ", L"1. "}},
        {L"<ol><li>a<li value=10>b<li>c<li type=a>d</ol>", {L"1. ", L"10. ", L"11. ", L"l. "}},
        // Each list counts its own items; a hidden item is not counted.
        {L"<ol><li>a<ol><li>b<li>c</ol><li style=\"display:none\">x<li>d</ol>", {L"1. ", L"1. ", L"2. ", L"2. "}},
        {L"<ol><li>a<ul><li>b</ul><li>c</ol>", {L"1. ", L"2. "}},
        {L"<ol style=\"list-style:none\"><li>a<li>b</ol>", {}},
        // A reversed list counts down from its item count or its start.
        {L"<ol reversed><li>a<li>b<li>c</ol>", {L"3. ", L"2. ", L"1. "}},
        {L"<ol reversed start=10><li>a<li>b</ol>", {L"10. ", L"9. "}},
        {L"<ol reversed><li>a<li style=\"display:none\">x<li>b</ol>", {L"2. ", L"1. "}},
        {L"<ol reversed><li>a<li value=7>b<li>c</ol>", {L"3. ", L"7. ", L"6. "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Page(c.body).Markers(), c.markers);
    }
}

int Bullets(const Page& page) {
    int bullets = 0;
    for (const auto& item : page.document.Display().items) bullets += item.kind == PaintItem::Fill;
    return bullets;
}

TEST(HtmlMarkupTest, ListStyleNoneDrawsNoBullets) {
    EXPECT_EQ(Bullets(Page(L"<ul><li>a<li>b</ul>")), 2);
    EXPECT_EQ(Bullets(Page(L"<ul style=\"list-style: none\"><li>a<li>b</ul>")), 0);
    EXPECT_EQ(Bullets(Page(L"<ul><li style=\"list-style-type:none\">a<li>b</ul>")), 1);
}

TEST(HtmlMarkupTest, AListItemsMarkerStandsOnItsFirstLine) {
    Page ordered(L"<ol><li><p>text</p></ol>");
    const PaintItem* marker = ordered.Text(L"1. ");
    const PaintItem* text = ordered.Text(L"text");
    ASSERT_TRUE(marker && text);
    EXPECT_EQ(marker->rect.top, text->rect.top);
    EXPECT_EQ(marker->rect.bottom, text->rect.bottom);

    Page bulleted(L"<ul><li><p>text</p></ul>");
    const PaintItem* line = bulleted.Text(L"text");
    ASSERT_NE(line, nullptr);
    for (const auto& item : bulleted.document.Display().items) {
        if (item.kind != PaintItem::Fill) continue;
        EXPECT_GE(item.rect.top, line->rect.top);
        EXPECT_LE(item.rect.bottom, line->rect.bottom);
    }
    EXPECT_EQ(Bullets(bulleted), 1);
}

// The page painted at the top of a screen of the width.
struct PaintedPage {
    Screen screen;
    explicit PaintedPage(const Page& page, int width = kViewWidth, int height = 200) : screen(width, height) {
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
struct PicturedPage : Page {
    HBITMAP picture;
    PicturedPage(const std::wstring& body, int pictureWidth, int pictureHeight, int width = kViewWidth)
        : Page(body, width), picture(SolidPicture(pictureWidth, pictureHeight, RGB(255, 0, 0))) {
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

TEST(HtmlMarkupTest, SectioningElementsAreBlocks) {
    for (const wchar_t* tag : {L"header", L"footer", L"nav", L"section", L"article", L"aside", L"figure",
                               L"figcaption", L"main"}) {
        SCOPED_TRACE(tag);
        const std::wstring open = std::wstring(L"<") + tag + L" id=b style=\"margin:0;background:#000;color:#fff\">";
        Page page(L"<p style=\"margin:0\">before" + open + L"Site</" + tag + L">after");
        EXPECT_EQ(page.Lines(), (std::vector<std::wstring>{L"before", L"Site", L"after"}));
        const RECT box = page.Box(L"b");
        EXPECT_EQ(box.left, 0);
        EXPECT_EQ(box.right, kViewWidth);
        // The dark band goes right across the view, the white text on it.
        PaintedPage painted(page);
        EXPECT_EQ(painted.At(kViewWidth - 2, box.top + 1), kBlack);
    }
}

TEST(HtmlMarkupTest, TableAlignCentresTheTableNotItsText) {
    Page page(L"<table align=center id=t cellspacing=0><tr><td id=c style=\"width:200px;padding:0\">x</td></tr></table>");
    const RECT table = page.Box(L"t");
    EXPECT_EQ(table.right - table.left, 200);
    EXPECT_EQ(table.left, (kViewWidth - 200) / 2);
    const PaintItem* x = page.Text(L"x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->rect.left, table.left);
}

TEST(HtmlMarkupTest, AUnitlessLineHeightIsAFactorOfEachElementsOwnFont) {
    // The factor set on a small-type block reaches the large heading inside
    // as a factor: its wrapped lines stand 1.5 of its own size apart.
    Page page(L"<div style=\"line-height:1.5;font-size:10px\"><h1 style=\"font-size:40px;margin:0\">"
                  L"Wrapped heading words</h1>small</div>",
                  200);
    std::vector<LONG> tops = page.LineTops();
    ASSERT_EQ(tops.size(), 4u);
    EXPECT_EQ(tops[1] - tops[0], 60);
    EXPECT_EQ(tops[2] - tops[1], 60);
    // A length is inherited as it stands.
    Page fixed(L"<div style=\"line-height:50px;font-size:10px\"><h1 style=\"font-size:40px;margin:0\">"
                   L"Wrapped heading words</h1></div>",
                   200);
    tops = fixed.LineTops();
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(tops[1] - tops[0], 50);
}

TEST(HtmlMarkupTest, TheChildCombinatorSelectsOnlyChildren) {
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
        Page page(std::wstring(L"<style>") + c.css + L"</style>" + c.body);
        ASSERT_NE(page.Text(L"x"), nullptr);
        EXPECT_EQ(page.Text(L"x")->color, c.color);
    }
}

TEST(HtmlMarkupTest, ABlockPictureIsLaidOutAndDrawn) {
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
        PaintedPage painted(page, kViewWidth, 300);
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

TEST(HtmlMarkupTest, InlineBackgroundsAndFramesArePainted) {
    // The "LIVE" badge: white text on red, kept off its sides by padding.
    Page page(L"x <span id=s style=\"background:#f00;color:#fff;padding:2px 5px;border:1px solid #000\">LIVE</span> y");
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
    Page wrapped(L"<span style=\"background:#f00\">one two</span> three", 40);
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

TEST(HtmlMarkupTest, CssBordersFrameBlocksTablesAndCells) {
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
        Page page(c.body);
        PaintedPage painted(page);
        EXPECT_EQ(painted.At(c.at.x, c.at.y), c.color);
    }
    // The frame keeps the content off the sides.
    Page framed(L"<div style=\"border:4px solid #f00\">text</div>");
    ASSERT_NE(framed.Text(L"text"), nullptr);
    EXPECT_EQ(framed.Text(L"text")->rect.left, 4);
    EXPECT_EQ(framed.Text(L"text")->rect.top, 4);
}

// Whether every text item whose top lies in [top, bottom) stays within
// [left, right).
bool TextWithin(const Page& page, LONG top, LONG bottom, LONG left, LONG right) {
    for (const auto& item : page.document.Display().items) {
        if (item.kind != PaintItem::Text || item.rect.top < top || item.rect.top >= bottom) continue;
        if (item.rect.left < left || item.rect.right > right) return false;
    }
    return true;
}

TEST(HtmlMarkupTest, FloatsStandAtTheirSideAndTextFlowsBeside) {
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

// Many floats in one context: each paragraph's text still stands beside
// its own float and a clear goes below the last, while a run of floats
// beside one line stops at a thousand: the page ends there with the mark
// of a cut page, as a page past its budget does.
TEST(HtmlMarkupTest, ManyFloatsStandBesideTheirLinesAndARunOfThemIsBounded) {
    std::wstring body;
    for (int i = 0; i < 200; ++i) {
        body += L"<p style=\"margin:0\"><img align=left width=20 height=10>w" + std::to_wstring(i) + L"</p>";
    }
    Page page(body + L"<p style=\"clear:left;margin:0\">end</p>");
    const PaintItem* last = page.Text(L"w199");
    ASSERT_NE(last, nullptr);
    for (int i = 0; i < 200; ++i) {
        const PaintItem* word = page.Text(L"w" + std::to_wstring(i));
        ASSERT_NE(word, nullptr) << i;
        EXPECT_GE(word->rect.left, 20) << i;
    }
    ASSERT_NE(page.Text(L"end"), nullptr);
    EXPECT_GE(page.Text(L"end")->rect.top, last->rect.top + 10);

    // 3,000 floats 1 pixel wide beside one line 5,000 pixels wide: the
    // first thousand stop the run, and the page.
    std::wstring run = L"<p style=\"margin:0;width:5000px\">";
    for (int i = 0; i < 3000; ++i) run += L"<img align=left width=1 height=1>";
    Page bounded(run + L"after</p>");
    EXPECT_EQ(bounded.Text(L"after"), nullptr);
    EXPECT_TRUE(bounded.document.Truncated());
    ASSERT_NE(bounded.Text(L"\u2026"), nullptr);
}

TEST(HtmlMarkupTest, FloatsAreClearedAndHeldByTheirContainers) {
    struct Case {
        const wchar_t* body;
        LONG afterTop;  // the least top of the text "after"
    } cases[] = {
        {L"<img src=a.png align=left>short<p id=c style=\"clear:both;margin:0\">after</p>", 50},
        {L"<img src=a.png align=left>short<div style=\"clear:left\">after</div>", 50},
        {L"<img src=a.png align=left>short<br clear=all>after", 50},
        {L"<img src=a.png align=right>short<br style=\"clear:right\">after", 50},
        {L"<div style=\"float:left;width:100px;height:60px\"></div>short<div style=\"clear:both\">after</div>", 60},
        // A clearing box that holds nothing, or nothing to see, still clears.
        {L"<div style=\"float:left;width:100px;height:60px\"></div>short<div style=\"clear:both;height:0\"></div>after", 60},
        {L"<div style=\"float:left;width:100px;height:60px\"></div>short"
         L"<div style=\"clear:both;height:1px;overflow:hidden\"></div>after", 60},
        // The clearfix: a box generated after the content clears its floats.
        {L"<style>.cf::after{content:\"\";display:block;clear:both}</style><div class=cf>"
         L"<div style=\"float:left;width:100px;height:60px\"></div></div>after", 60},
        {L"<style>.cf:after{content:' ';display:table;clear:both}</style><div class=cf>"
         L"<img src=a.png align=left></div>after", 50},
        // A cell holds its floats.
        {L"<table cellspacing=0><tr><td style=\"padding:0\"><img src=a.png align=left>x</td></tr></table>after", 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        PicturedPage page(c.body, 100, 50, 300);
        ASSERT_NE(page.Text(L"after"), nullptr);
        EXPECT_GE(page.Text(L"after")->rect.top, c.afterTop);
    }
    // A dark bar that a clearfix holds keeps its floated text on the dark.
    Page bar(L"<style>.cf::after{content:'';display:block;clear:both}</style><div id=bar class=cf style=\"background:#000\">"
             L"<div style=\"float:left;color:#fff;height:40px\">white</div></div>", 300);
    EXPECT_GE(bar.Box(L"bar").bottom, 40);
    // A generated box without content is none.
    PicturedPage none(L"<style>.cf::after{display:block;clear:both}</style><div class=cf><img src=a.png align=left></div>"
                      L"after", 100, 50, 300);
    ASSERT_NE(none.Text(L"after"), nullptr);
    EXPECT_LT(none.Text(L"after")->rect.top, 50);
    // The right float that does not clear leaves the lines beside the left one.
    PicturedPage notCleared(L"<img src=a.png align=left>short<div style=\"clear:right\">after</div>", 100, 50, 300);
    ASSERT_NE(notCleared.Text(L"after"), nullptr);
    EXPECT_LT(notCleared.Text(L"after")->rect.top, 50);
    EXPECT_GE(notCleared.Text(L"after")->rect.left, 100);
    // A float between two paragraphs leaves their margins collapsed.
    Page between(L"<p style=\"margin:10px 0\">a</p><div style=\"float:left;width:50px;height:20px\"></div>"
                 L"<p style=\"margin:10px 0\">b</p>", 300);
    ASSERT_TRUE(between.Text(L"a") && between.Text(L"b"));
    EXPECT_EQ(between.Text(L"b")->rect.top - between.Text(L"a")->rect.bottom, 10);
    // Floats nested as deep as elements go are each measured once.
    std::wstring nested;
    for (int i = 0; i < 400; ++i) nested += L"<div style=\"float:left\">";
    nested += L"deepest";
    Page deep(nested + L"</div>");
    ASSERT_NE(deep.Text(L"deepest"), nullptr);
    EXPECT_GT(deep.document.Height(), 0);
    // The document is as high as its floats.
    PicturedPage tall(L"<img src=a.png align=left>x", 100, 50, 300);
    EXPECT_EQ(tall.document.Height(), 50);
    // A block float as wide as it says, its content beside the text.
    Page box(L"<div id=f style=\"float:right;width:100px;background:#f00\">side</div>text", 300);
    const RECT f = box.Box(L"f");
    EXPECT_EQ(f.left, 200);
    EXPECT_EQ(f.right, 300);
    ASSERT_TRUE(box.Text(L"side") && box.Text(L"text"));
    EXPECT_EQ(box.Text(L"side")->rect.left, 200);
    EXPECT_EQ(box.Text(L"text")->rect.left, 0);
    EXPECT_EQ(box.Text(L"side")->rect.top, box.Text(L"text")->rect.top);
}

// The lines of a page, each without the spaces it ends with.
std::vector<std::wstring> TrimmedLines(const Page& page) {
    std::vector<std::wstring> lines = page.Lines();
    for (std::wstring& line : lines) line.erase(line.find_last_not_of(L' ') + 1);
    return lines;
}

TEST(HtmlMarkupTest, NoLineBreaksWhereATagCutsAWord) {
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
        Page page(c.body, TextWidth(c.fitting) + 1);
        EXPECT_EQ(TrimmedLines(page), c.lines);
    }
}

TEST(HtmlMarkupTest, AFullWidthTableFitsTheView) {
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
        Page page(table);
        const RECT box = page.Box(L"t");
        EXPECT_GE(box.left, 0);
        EXPECT_LE(box.right, kViewWidth);
        EXPECT_LE(page.document.ContentSize().cx, kViewWidth);
    }
}

TEST(HtmlMarkupTest, RowspanCellsTakeTheirColumnInTheRowsBelow) {
    Page page(L"<style>td{padding:0}</style><table cellspacing=0>"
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

TEST(HtmlMarkupTest, ACaptionStandsCentredAboveItsTable) {
    Page page(L"<table id=t border=1 align=center><caption>Results</caption><tr><td id=c>figures of the year</td></tr></table>");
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

TEST(HtmlMarkupTest, CollapsedBordersAreOneLineBetweenCells) {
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
        Page page(std::wstring(c.table) + L"<tr><td id=a style=\"padding:3px\"> </td><td id=b style=\"padding:3px\"> </td>"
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

TEST(HtmlMarkupTest, ADivStyledAsATableKeepsItsContent) {
    Page plain(L"<div id=t style=\"display:table\">kept <b>text</b><p>and a paragraph</p></div>after");
    EXPECT_EQ(TrimmedLines(plain), (std::vector<std::wstring>{L"kept text", L"and a paragraph", L"after"}));
    EXPECT_GT(plain.Box(L"t").bottom, plain.Box(L"t").top);
    // Cells and rows styled as such stand side by side.
    for (const wchar_t* body :
         {L"<div style=\"display:table\"><div id=a style=\"display:table-cell\">left</div>"
          L"<div id=b style=\"display:table-cell\">right</div></div>",
          L"<div style=\"display:table\"><div style=\"display:table-row\"><div id=a style=\"display:table-cell\">left</div>"
          L"<div id=b style=\"display:table-cell\">right</div></div></div>"}) {
        SCOPED_TRACE(body);
        Page cells(body);
        const RECT a = cells.Box(L"a"), b = cells.Box(L"b");
        EXPECT_EQ(a.top, b.top);
        EXPECT_GE(b.left, a.right);
        EXPECT_EQ(TrimmedLines(cells), (std::vector<std::wstring>{L"leftright"}));
    }
}

// Whether any text drawn holds the word.
bool Draws(const Page& page, const std::wstring& word) {
    for (const PaintItem* item : page.Texts()) {
        if (page.TextOf(item).find(word) != std::wstring::npos) return true;
    }
    return false;
}

TEST(HtmlMarkupTest, HiddenContentIsNotDrawn) {
    const wchar_t* pages[] = {
        L"<p hidden>Secret</p><p>Shown</p>",
        L"<template><p>Secret</p></template><p>Shown</p>",
        L"<details><summary>Shown</summary>Secret<p>Secret</p></details>",
        L"<details><p>Secret</p><summary>Shown</summary><summary>Secret</summary></details>",
        L"<iframe src=\"x\">Secret <b>fallback</b></iframe><p>Shown</p>",
        L"<style>.sr-only{position:absolute;width:1px;height:1px;padding:0;margin:-1px;overflow:hidden;"
        L"clip:rect(0,0,0,0);border:0}</style><p>Shown<span class=sr-only>Secret</span></p>",
        L"<style>.vh{clip:rect(0 0 0 0);clip-path:inset(50%);position:absolute;white-space:nowrap}</style>"
        L"<p>Shown</p><div class=vh>Secret</div>",
        L"<div style=\"height:0;overflow:hidden\">Secret</div><p>Shown</p>",
    };
    for (const wchar_t* body : pages) {
        SCOPED_TRACE(body);
        Page page(body);
        EXPECT_TRUE(Draws(page, L"Shown"));
        EXPECT_FALSE(Draws(page, L"Secret"));
    }
    // What keeps content in view: an open <details>, an author's display
    // over hidden, a box that padding opens (an embedded player's frame).
    const wchar_t* shown[] = {
        L"<details open><summary>Shown</summary>Shown</details>",
        L"<style>p{display:block}</style><p hidden>Shown</p>",
        L"<div style=\"height:0;padding-bottom:56%;overflow:hidden;position:relative\">Shown</div>",
        L"<div style=\"position:absolute;overflow:hidden\">Shown</div>",
    };
    for (const wchar_t* body : shown) {
        SCOPED_TRACE(body);
        EXPECT_TRUE(Draws(Page(body), L"Shown"));
    }
    // A clipped box of a pixel with a background of its own is a rule to see.
    EXPECT_EQ(PaintedPage(Page(L"<div style=\"height:1px;overflow:hidden;background:#f00\"></div>")).At(5, 0), kRed);
}


// Whether each of the screen's channels lies within two of the colour's.
bool Near(uint32_t painted, uint32_t wanted) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((painted >> shift) & 255) - static_cast<int>((wanted >> shift) & 255)) > 2) return false;
    }
    return true;
}

TEST(HtmlMarkupTest, ColoursAreReadInEveryFormAndBlendedOverWhatIsBehind) {
    struct Case {
        const wchar_t* style;  // of the page; the block painted is <div id=c>
        uint32_t painted;      // as the screen reads it
    } cases[] = {
        {L"#c{background:rgba(255,0,0,0.5)}", 0xFF7F7F},
        {L"#c{background:rgb(0 0 255 / 50%)}", 0x7F7FFF},
        {L"#c{background:hsl(120,100%,25%)}", 0x008000},
        {L"#c{background:hsla(240,100%,50%,.5)}", 0x7F7FFF},
        {L"#c{background-color:#f008}", 0xFF7777},
        {L"#c{background-color:#0000FF80}", 0x7F7FFF},
        {L"#c{background:rebeccapurple}", 0x663399},
        {L"#c{background:Crimson}", 0xDC143C},
        {L"#c{background:darkslategray}", 0x2F4F4F},
        {L"body{--brand:#123456}#c{background:var(--brand)}", 0x123456},
        {L"#c{background:var(--missing, teal)}", 0x008080},
        {L"body{--a:var(--b);--b:navy}#c{background:var(--a)}", 0x000080},
        {L"body{--a:var(--a)}#c{background:var(--a, olive)}", 0x808000},
        {L"#c{--own:maroon;background-color:var(--own)}", 0x800000},
        {L"#c{background:linear-gradient(to bottom, #336699 0%, #ffffff 100%)}", 0x336699},
        {L"#c{background:#fff -webkit-linear-gradient(top, rgba(0,0,0,.5), transparent)}", 0x7F7F7F},
        {L"#o{background:#000}#c{background:rgba(255,255,255,.25)}", 0x404040},
        {L"#o{background:navy}#c{background:transparent}", 0x000080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Page page(std::wstring(L"<style>") + c.style + L"#c{height:20px}</style><div id=o><div id=c></div></div>");
        PaintedPage painted(page);
        EXPECT_TRUE(Near(painted.At(5, 5), c.painted)) << std::hex << painted.At(5, 5);
    }
    // References that double at each step are cut off, not followed a
    // billion times: the fallback stands in.
    std::wstring doubling = L"body{--a0:#000";
    for (int i = 1; i <= 40; ++i) {
        doubling += L";--a" + std::to_wstring(i) + L":var(--a" + std::to_wstring(i - 1) + L") var(--a" +
                    std::to_wstring(i - 1) + L")";
    }
    Page bounded(L"<style>" + doubling + L"}#c{height:20px;background:var(--a40, red)}</style><div id=c></div>");
    EXPECT_EQ(PaintedPage(bounded).At(5, 5), kRed);
    // Translucent text is blended over the background it stands on, so
    // that light text stays light on a dark block.
    Page light(L"<div style=\"background:#000;color:rgba(255,255,255,.5)\">Light <span "
               L"style=\"background:#fff\">dark</span></div><p style=\"color:var(--c, hsl(0,100%,50%))\">Red</p>");
    ASSERT_NE(light.Text(L"Light "), nullptr);
    EXPECT_EQ(light.Text(L"Light ")->color, RGB(128, 128, 128));
    EXPECT_EQ(light.Text(L"dark")->color, RGB(255, 255, 255));
    EXPECT_EQ(light.Text(L"Red")->color, RGB(255, 0, 0));
}


TEST(HtmlMarkupTest, PreWrapAndPreLineKeepTheirLinesAndWrap) {
    const std::wstring poem = L"\n  Roses are   red,\n    violets blue.\r\nThe end";
    struct Case {
        const wchar_t* whiteSpace;
        std::vector<std::wstring> lines;
    } cases[] = {
        {L"pre-wrap", {L"  Roses are   red,", L"    violets blue.", L"The end"}},
        {L"pre-line", {L"Roses are red,", L"violets blue.", L"The end"}},
        {L"normal", {L"Roses are red, violets blue. The end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.whiteSpace);
        // The line break after the start tag is kept (only <pre> drops it);
        // a line of no text draws nothing.
        Page page(std::wstring(L"<p style=\"white-space:") + c.whiteSpace + L"\">" + poem + L"</p>");
        EXPECT_EQ(TrimmedLines(page), c.lines);
        // Both wrap a long line at the width, as normal text does.
        std::wstring words;
        for (int i = 0; i < 40; ++i) words += L"word ";
        Page narrow(std::wstring(L"<p style=\"white-space:") + c.whiteSpace + L"\">" + words + L"</p>", 200);
        EXPECT_GT(narrow.Lines().size(), 3u);
        for (const PaintItem* item : narrow.Texts()) EXPECT_LE(item->rect.right, 200 + TextWidth(L" "));
    }
}


TEST(HtmlMarkupTest, WhatStandsBetweenTableRowsIsMovedBeforeTheTable) {
    struct Case {
        std::wstring body;
        std::vector<std::wstring> lines;
    } cases[] = {
        {L"<p>before</p><table><tr><td>cell</td></tr>stray <b>bold</b><tr><td>next</td></tr></table>after",
         {L"before", L"stray bold", L"cell", L"next", L"after"}},
        {L"<table><tbody>in body<tr><td>cell</td></tr></tbody></table>", {L"in body", L"cell"}},
        // What was moved is closed by the next row: the row stays in the table.
        {L"<table><tr><td>one</td></tr><p>para<tr><td>two</td><td>three</td></tr></table>",
         {L"para", L"one", L"twothree"}},
        // A table where a row belongs ends the open table.
        {L"<table><tr><td>one</td></tr><table><tr><td>two</td></tr></table>", {L"one", L"two"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(TrimmedLines(Page(c.body)), c.lines);
    }
    // Past the nesting cap the cells are no longer elements of their own:
    // their text stands directly in the table, and is moved out of it too.
    std::wstring deep;
    for (size_t i = 0; i < html::kMaxNesting - 3; ++i) deep += L"<div>";
    Page capped(deep + L"<table><tr><td>deep cell</td></tr></table>");
    EXPECT_TRUE(Draws(capped, L"deep cell"));
}

TEST(HtmlMarkupTest, ARowspanOverAnEmptyRowEndsThere) {
    Page page(L"<style>td{padding:0}</style><table cellspacing=0>"
              L"<tr><td id=a rowspan=2>A</td><td id=b>B</td></tr><tr></tr>"
              L"<tr><td id=c>C</td><td id=d>D</td></tr></table>");
    const RECT a = page.Box(L"a"), b = page.Box(L"b"), c = page.Box(L"c"), d = page.Box(L"d");
    // The row after the empty one has every column again; no cell covers another.
    EXPECT_EQ(c.left, a.left);
    EXPECT_EQ(d.left, b.left);
    EXPECT_GE(c.top, a.bottom);
    EXPECT_EQ(TrimmedLines(page), (std::vector<std::wstring>{L"AB", L"CD"}));
}


// A span ends with its row group: the next group's first row has every
// column again.
TEST(HtmlMarkupTest, ARowspanEndsWithItsRowGroup) {
    const wchar_t* tables[] = {
        L"<tbody><tr><td id=a rowspan=3>A</td><td id=b>B</td></tr></tbody>"
        L"<tbody><tr><td id=c>C</td><td id=d>D</td></tr></tbody>",
        L"<thead><tr><td id=a rowspan=2>A</td><td id=b>B</td></tr></thead>"
        L"<tr><td id=c>C</td><td id=d>D</td></tr>",
        L"<tr><td id=a rowspan=5>A</td><td id=b>B</td></tr><tbody><tr><td id=c>C</td><td id=d>D</td></tr></tbody>",
    };
    for (const wchar_t* rows : tables) {
        SCOPED_TRACE(rows);
        Page page(std::wstring(L"<style>td{padding:0}</style><table cellspacing=0>") + rows + L"</table>");
        const RECT a = page.Box(L"a"), b = page.Box(L"b"), c = page.Box(L"c"), d = page.Box(L"d");
        EXPECT_EQ(c.left, a.left);
        EXPECT_EQ(d.left, b.left);
        EXPECT_GE(c.top, a.bottom);
        EXPECT_EQ(TrimmedLines(page), (std::vector<std::wstring>{L"AB", L"CD"}));
    }
}

TEST(HtmlMarkupTest, ABoxOfItsOwnFormattingContextHoldsItsFloats) {
    const wchar_t* boxes[] = {
        L"<div id=box style=\"overflow:hidden\">",
        L"<div id=box style=\"overflow:auto\">",
        L"<div id=box style=\"display:flow-root\">",
        L"<span id=box style=\"display:inline-block\">",
    };
    for (const wchar_t* open : boxes) {
        SCOPED_TRACE(open);
        const std::wstring close = std::wstring(open).find(L"<span") == 0 ? L"</span>" : L"</div>";
        Page page(std::wstring(open) + L"<div style=\"float:left;width:50px;height:100px\"></div>short" + close +
                  L"<p id=after style=\"margin:0\">after</p>");
        EXPECT_GE(page.Box(L"box").bottom, 100);
        const PaintItem* after = page.Text(L"after");
        ASSERT_NE(after, nullptr);
        EXPECT_GE(after->rect.top, 100);
        EXPECT_EQ(after->rect.left, 0);
    }
    // Such a box stands beside a float around it, not over it.
    Page beside(L"<div style=\"float:left;width:50px;height:100px\"></div>"
                L"<div id=box style=\"overflow:hidden;background:#eee\"><p style=\"margin:0\">text</p></div>");
    EXPECT_GE(beside.Box(L"box").left, 50);
    EXPECT_GE(beside.Text(L"text")->rect.left, 50);
    // Where the floats leave it no room it goes below them, at full width.
    const wchar_t* noRoom[] = {
        L"<div style=\"float:left;width:100%;height:100px\"></div>",
        L"<div style=\"float:left;width:300px;height:100px\"></div><div style=\"float:right;width:180px;height:100px\"></div>",
        L"<div style=\"float:left;width:240px;height:100px\"></div><div style=\"float:right;width:238px;height:100px\"></div>",
    };
    for (const wchar_t* floats : noRoom) {
        SCOPED_TRACE(floats);
        Page below(std::wstring(floats) + L"<div id=box style=\"overflow:hidden\">two words</div>");
        const RECT box = below.Box(L"box");
        EXPECT_EQ(box.left, 0);
        EXPECT_EQ(box.right, kViewWidth);
        EXPECT_GE(box.top, 100);
        EXPECT_EQ(TrimmedLines(below), std::vector<std::wstring>{L"two words"});
    }
    // One that asks for more than the room beside a float goes below it too.
    Page wide(L"<div style=\"float:left;width:200px;height:100px\"></div><div id=box style=\"overflow:hidden;width:300px\">x</div>");
    EXPECT_GE(wide.Box(L"box").top, 100);
    EXPECT_EQ(wide.Box(L"box").left, 0);
}

// An inline-block is a block standing in its line as a unit: as wide and
// high as it says or its content needs, its padding within the line's
// height, and wrapped whole to the next line.
TEST(HtmlMarkupTest, AnInlineBlockIsABlockInsideItsLine) {
    Page button(L"<p style=\"margin:0\">line above</p><p style=\"margin:0\">before "
                L"<span id=b style=\"display:inline-block;padding:10px;background:#00f;color:#fff\">Button</span> after</p>");
    const PaintItem* above = button.Text(L"line above");
    const PaintItem* label = button.Text(L"Button");
    ASSERT_TRUE(above && label);
    const RECT b = button.Box(L"b");
    EXPECT_GE(b.top, above->rect.bottom);
    EXPECT_EQ(label->rect.top, b.top + 10);
    EXPECT_EQ(label->rect.left, b.left + 10);
    EXPECT_EQ(b.right - b.left, label->rect.right - label->rect.left + 20);
    // Its background is painted where its box is, behind its label.
    EXPECT_EQ(PaintedPage(button).At(b.left + 2, b.top + 2), 0x0000FFu);

    std::wstring chips;
    for (int i = 0; i < 30; ++i) {
        chips += L"<span id=c" + std::to_wstring(i) + L" style=\"display:inline-block;width:100px;height:20px\">chip</span> ";
    }
    Page row(chips);
    std::map<LONG, int> perRow;
    for (int i = 0; i < 30; ++i) {
        const RECT chip = row.Box(L"c" + std::to_wstring(i));
        EXPECT_EQ(chip.right - chip.left, 100) << i;
        EXPECT_EQ(chip.bottom - chip.top, 20) << i;
        EXPECT_LE(chip.right, kViewWidth) << i;
        ++perRow[chip.top];
    }
    EXPECT_EQ(perRow.size(), 8u);  // four 100-pixel chips and their spaces to a 480-pixel line
    EXPECT_EQ(perRow.begin()->second, 4);
}

// An inline-block stands on its line's baseline by the baseline of its own
// last line, as a padded button's label stands beside the words round it;
// one without lines, or that clips what it holds, by its bottom margin edge.
// A picture of the line marks the baseline.
TEST(HtmlMarkupTest, AnInlineBlockStandsOnItsLastLinesBaseline) {
    struct Case {
        const wchar_t* block;  // with the text "label" on its last line, or no "label" at all
        int boxBottom;         // without a label: where its box ends below the baseline
    } cases[] = {
        {L"<span id=b style=\"display:inline-block;padding:10px;background:#00f\">label</span>", 0},
        {L"<span id=b style=\"display:inline-block;border:3px solid #000;padding:8px 12px\">label</span>", 0},
        {L"<span id=b style=\"display:inline-block\">first<br><b>label</b></span>", 0},
        {L"<span id=b style=\"display:inline-block\"><div>first</div><div style=\"padding-bottom:9px\">label</div></span>", 0},
        {L"<span id=b style=\"display:inline-block;width:40px;height:30px\"></span>", 0},
        {L"<span id=b style=\"display:inline-block;overflow:hidden;padding:4px\">x</span>", 0},
        {L"<span id=b style=\"display:inline-block;overflow:hidden;margin-bottom:6px\">x</span>", -6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        Page page(std::wstring(L"<div>words <img width=4 height=4>") + c.block + L"</div>");
        const PaintItem* words = page.Text(L"words ");
        ASSERT_NE(words, nullptr);
        ASSERT_EQ(page.Pictures().size(), 1u);
        const LONG baseline = page.Pictures()[0].bottom;
        const RECT box = page.Box(L"b");
        if (const PaintItem* label = page.Text(L"label")) {
            EXPECT_EQ(label->rect.bottom, words->rect.bottom);
            EXPECT_LE(box.top, words->rect.top);  // the line makes room above and below it
        } else {
            EXPECT_EQ(box.bottom, baseline + c.boxBottom);
        }
    }
}

// The inline elements round an inline-block decorate and raise the part
// of their line that it takes, not the lines inside it.
TEST(HtmlMarkupTest, AnInlineBlocksOwnLinesAreNotDecoratedByTheElementsRoundIt) {
    Page page(L"<b style=\"background:#f00\">bold <span id=i style=\"display:inline-block\">one<br>two<br>three</span></b>");
    const PaintItem* bold = page.Text(L"bold ");
    const PaintItem* one = page.Text(L"one");
    ASSERT_TRUE(bold && one);
    PaintedPage painted(page);
    EXPECT_EQ(painted.At(bold->rect.left, bold->rect.top + 1), kRed);
    EXPECT_EQ(painted.At(one->rect.left, one->rect.top + 1), kWhite);
    // On its line it is drawn over their background, as its last line's text.
    const PaintItem* three = page.Text(L"three");
    ASSERT_NE(three, nullptr);
    bool inked = false;
    for (int x = three->rect.left; x < three->rect.right; ++x) {
        for (int y = three->rect.top; y < three->rect.bottom; ++y) inked = inked || painted.At(x, y) != kRed;
    }
    EXPECT_TRUE(inked);
    // Raised by a <sup> round it once, as its text would be without it.
    Page plain(L"x<sup>up</sup>");
    Page boxed(L"x<sup><span style=\"display:inline-block\">up</span></sup>");
    ASSERT_TRUE(plain.Text(L"up") && boxed.Text(L"up") && plain.Text(L"x") && boxed.Text(L"x"));
    EXPECT_EQ(boxed.Text(L"up")->rect.top - boxed.Text(L"x")->rect.top, plain.Text(L"up")->rect.top - plain.Text(L"x")->rect.top);
}

TEST(HtmlMarkupTest, ALineKeepsClearOfFloatsOverItsWholeHeight) {
    // The right float starts below the first line's top, within the second line.
    std::wstring words;
    for (int i = 0; i < 60; ++i) words += L"word ";
    Page page(L"<div id=l style=\"float:left;width:100px;height:20px\"></div>"
              L"<div id=r style=\"float:right;clear:left;width:100px;height:60px\"></div>" + words);
    const RECT l = page.Box(L"l"), r = page.Box(L"r");
    ASSERT_EQ(r.top, 20);
    for (const PaintItem* item : page.Texts()) {
        RECT overlap;
        EXPECT_FALSE(IntersectRect(&overlap, &item->rect, &l)) << page.TextOf(item);
        EXPECT_FALSE(IntersectRect(&overlap, &item->rect, &r)) << page.TextOf(item);
    }
}


TEST(HtmlMarkupTest, AVideoShowsItsPosterOrAQuietPlaceholder) {
    const std::wstring video = L"<video id=v poster=\"still.jpg\" controls>Your browser cannot <b>play</b> it</video>";
    Page page(video + L"<p>after</p>");
    EXPECT_FALSE(Draws(page, L"browser"));
    const auto& pictures = page.document.Pictures();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].source, L"still.jpg");
    // Until the poster comes, a grey box of a browser's video size.
    ASSERT_EQ(page.Pictures().size(), 1u);
    EXPECT_EQ(page.Pictures()[0].right - page.Pictures()[0].left, 300);
    EXPECT_EQ(page.Pictures()[0].bottom - page.Pictures()[0].top, 150);
    EXPECT_EQ(PaintedPage(page).At(150, 75), 0xC8C8C8u);
    // The poster answered is drawn at its size; a width given keeps its proportions.
    const HBITMAP poster = SolidPicture(40, 20, RGB(255, 0, 0));
    page.document.SetPicture(0, poster, 40, 20);
    page.document.Layout(kViewWidth, 640, 0);
    EXPECT_EQ(PaintedPage(page).At(20, 10), kRed);
    Page sized(L"<video width=200 poster=p.jpg></video><video width=200></video>");
    sized.document.SetPicture(0, poster, 40, 20);
    sized.document.Layout(kViewWidth, 640, 0);
    ASSERT_EQ(sized.Pictures().size(), 2u);
    EXPECT_EQ(sized.Pictures()[0].bottom - sized.Pictures()[0].top, 100);
    EXPECT_EQ(sized.Pictures()[1].bottom - sized.Pictures()[1].top, 100);
    DeleteObject(poster);
}

TEST(HtmlMarkupTest, FontShorthandRemTransformSpacingAndQuotes) {
    auto height = [](const std::wstring& style) {
        Page page(L"<style>" + style + L"</style><p>Xy</p>");
        const PaintItem* text = page.Text(L"Xy");
        return text ? text->rect.bottom - text->rect.top : 0;
    };
    const int plain = height(L"");
    const int big = height(L"p{font-size:32px}");
    EXPECT_GT(big, plain);
    // The font shorthand sets the size (and the rest); rem is of the root's font.
    EXPECT_EQ(height(L"p{font:italic bold 32px/40px Tahoma, serif}"), height(L"p{font-size:32px;font-weight:bold;font-style:italic}"));
    EXPECT_EQ(height(L"p{font:32px Tahoma}"), big);
    EXPECT_EQ(height(L"p{font:32px}"), plain);  // no family: not a font
    EXPECT_EQ(height(L"html{font-size:16px}p{font-size:2rem}"), big);
    EXPECT_EQ(height(L":root{font-size:200%}body{font-size:13px}p{font-size:1rem}"), height(L"p{font-size:26px}"));
    Page bold(L"<p style=\"font:bold 13px Tahoma\">Xy</p>");
    Page regular(L"<p>Xy</p>");
    EXPECT_GT(bold.Text(L"Xy")->rect.right, regular.Text(L"Xy")->rect.right);

    Page transformed(L"<p style=\"text-transform:uppercase\">news of the day</p>"
                     L"<p style=\"text-transform:capitalize\">news <b>of</b> the d\u0430y</p>"
                     L"<p style=\"text-transform:lowercase\">LOUD \u0413\u0420\u041e\u041c\u041a\u041e</p>");
    EXPECT_EQ(TrimmedLines(transformed),
              (std::vector<std::wstring>{L"NEWS OF THE DAY", L"News Of The D\u0430y", L"loud \u0433\u0440\u043e\u043c\u043a\u043e"}));

    // Letter spacing widens the run as it is measured and as it is drawn.
    Page spaced(L"<p style=\"letter-spacing:5px\">IIII</p>");
    Page tight(L"<p>IIII</p>");
    const PaintItem* wide = spaced.Text(L"IIII");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->rect.right - wide->rect.left, tight.Text(L"IIII")->rect.right - tight.Text(L"IIII")->rect.left + 20);
    PaintedPage drawn(spaced);
    int lastInk = 0;
    for (int x = 0; x < 200; ++x) {
        for (int y = wide->rect.top; y < wide->rect.bottom; ++y) {
            if (drawn.At(x, y) != kWhite) lastInk = x;
        }
    }
    EXPECT_GE(lastInk, wide->rect.right - 8);

    // A quotation gets its marks, single ones inside another.
    Page quoted(L"<p>He said <q>never <q>again</q></q>.</p>");
    EXPECT_EQ(TrimmedLines(quoted), (std::vector<std::wstring>{L"He said \u201Cnever \u2018again\u2019\u201D."}));
}

// A cell shows the backgrounds of its table, column group, column, row
// group, row and its own, each over the one before, as a browser paints
// them; the spacing between cells shows only the table's.
TEST(HtmlMarkupTest, TableBackgroundsAreLaidInTheBrowsersOrder) {
    constexpr uint32_t kBlue = 0x000000FF;
    struct Case {
        const wchar_t* table;  // its cell a has no background of its own
        uint32_t cell;         // in a's box
        uint32_t spacing;      // just right of a's box
    } cases[] = {
        {L"<table><thead style=\"background:#f00\"><tr><th id=a>a</th><th>b</th></tr></thead></table>", kRed, kWhite},
        {L"<table style=\"background:#00f\"><tbody style=\"background:#f00\"><tr><td id=a>a</td><td>b</td></tr></tbody></table>",
         kRed, kBlue},
        {L"<table><tfoot style=\"background:#f00\"><tr style=\"background:#000\"><td id=a>a</td></tr></tfoot></table>", kBlack,
         kWhite},
        {L"<table><tr style=\"background:#f00\"><td id=a>a</td><td style=\"background:#000\">b</td></tr></table>", kRed, kWhite},
        {L"<table><tr bgcolor=\"#ff0000\"><td id=a>a</td></tr></table>", kRed, kWhite},
        {L"<table><col style=\"background:#f00\"><tr><td id=a>a</td><td>b</td></tr></table>", kRed, kWhite},
        {L"<table><colgroup style=\"background:#f00\"><col style=\"background:#000\"></colgroup><tr><td id=a>a</td></tr></table>",
         kBlack, kWhite},
        {L"<table><colgroup span=2 style=\"background:#f00\"></colgroup><tr><td>x</td><td id=a>a</td></tr></table>", kRed, kWhite},
        {L"<table><col span=2><col style=\"background:#f00\"><tr><td>x</td><td>y</td><td id=a>a</td></tr></table>", kRed, kWhite},
        {L"<table><col style=\"background:#000\"><tbody style=\"background:#f00\"><tr><td id=a>a</td></tr></tbody></table>", kRed,
         kWhite},
        {L"<table><col style=\"background:#00f\"><col style=\"background:#f00\"><tr><td id=a colspan=2>a</td></tr></table>", kBlue,
         kWhite},
        {L"<table style=\"background:#000\"><tr><td id=a>a</td></tr></table>", kBlack, kBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        Page page(c.table);
        const RECT a = page.Box(L"a");
        ASSERT_FALSE(IsRectEmpty(&a));
        PaintedPage painted(page);
        EXPECT_EQ(painted.At(a.right - 1, a.bottom - 1), c.cell);
        EXPECT_EQ(painted.At(a.right, a.bottom - 1), c.spacing);
    }
}

}  // namespace
