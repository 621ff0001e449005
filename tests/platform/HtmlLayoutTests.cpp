// The layout engine on its own: heights, hits and paint of small fixtures,
// at the screen densities the program meets.
#include "CrashExit.h"
#include "PaintedScreen.h"

#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlParser.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using html::HtmlDocument;

// The view that most tests lay out into, in device pixels: 480 wide and 640 tall. Because the
// width is less than the height, orientation queries see portrait, and a percentage height in a
// table resolves against the 640.
constexpr int kWidth = 480;
constexpr int kViewHeight = 640;

// A document laid out at the width, body margins off unless the text sets them.
struct LaidOut {
    HtmlDocument document;
    // Load comes before Layout, and the dpi is fixed by Load. The prepended rule zeroes the body's
    // margin, so an expected height counts only the boxes that the markup itself makes.
    LaidOut(const std::wstring& body, int dpi, int width = kWidth) {
        document.Load(L"<style>body{margin:0}</style>" + body, dpi);
        document.Layout(width, kViewHeight, 0);
    }
    int Height() const { return document.Height(); }
};

// Builds a fresh document for each call, so no case can see state left over from an earlier one.
int HeightOf(const std::wstring& body, int dpi = 96) { return LaidOut(body, dpi).Height(); }

// Tahoma of the size in device pixels, as GDI measures it.
TEXTMETRICW TahomaMetrics(int pixels) {
    // A negative lfHeight asks GDI for a character height of that many pixels rather than a cell
    // height. The old object is selected back before the font is deleted, so the font is never
    // deleted while it is still selected into the DC.
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW lf = {};
    lf.lfHeight = -pixels;
    lf.lfCharSet = RUSSIAN_CHARSET;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return tm;
}

// A line of the default font (Tahoma, 13 CSS pixels).
int LineHeight(int dpi) { return TahomaMetrics(13 * dpi / 96).tmHeight; }

// Checks that layout heights match the markup: empty and head-only pages are 0 tall, each break
// adds one line, a hidden element adds nothing, and table cells, margins and explicit heights give
// the sizes listed.
TEST(HtmlLayoutTest, HeightsFollowTheMarkup) {
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        // Line heights differ by density, so they are taken from GDI for each dpi instead of being
        // written into the cases.
        const int line = LineHeight(dpi);
        // This is 1 at 96 dpi and 2 at 192 dpi. Some cases are not scaled by it. The wide picture
        // is 960 CSS px, which is 1920 device pixels at 192 dpi; shrunk to 480 it keeps 100 * 2 *
        // 480 / 1920 = 50, which is also 50 at 96 dpi. The 50% cell takes half of the 640-pixel
        // view at either density. The two margins collapse to the larger one: 30 + 10 + 10 = 50
        // CSS px.
        const int px = dpi / 96;  // CSS pixels to device pixels
        struct Case {
            const wchar_t* body;
            int height;
        } cases[] = {
            {L"", 0},
            {L"<html><head><title>t</title><meta name=x><style>p{color:red}</style></head></html>", 0},
            {L"   \n  ", 0},
            {L"<br>", line},
            {L"<br><br>", 2 * line},
            {L"text<br>", line},  // a break that ends a line adds none
            {L"a<br><br>b", 3 * line},
            {L"<div>a</div><br><div>b</div>", 3 * line},
            {L"<img width=200 height=150>", 150 * px},
            {L"<img width=960 height=100>", 50},  // shrunk to the line's width
            {L"<img src=\"x.png\" width=\"200\" height=\"150\"><img width=10 height=20>", 150 * px},
            {L"<div style=\"display:none\">hidden<img width=10 height=99></div>", 0},
            {L"<p style=\"display:none\">x</p><br>", line},
            {L"<table cellspacing=0><tr><td style=\"padding:0\"><img width=10 height=40></td>"
             L"<td style=\"padding:0\"><img width=10 height=90></td></tr></table>",
             90 * px},
            {L"<table cellspacing=0><tr><td height=\"50%\" style=\"padding:0\"></td></tr></table>",
             kViewHeight / 2},
            {L"<div style=\"margin-bottom:20px\"><img width=5 height=10></div>"
             L"<div style=\"margin-top:30px\"><img width=5 height=10></div>",
             50 * px},
            {L"<div style=\"height:40px\"></div>", 40 * px},
            {L"<hr style=\"margin:0\">", 2 * px},
            {L"<pre style=\"margin:0;font-family:Tahoma\">a\n  b\nc</pre>", 3 * line},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(HeightOf(c.body, dpi), c.height) << std::wstring(c.body).c_str();
        }
    }
}

// 200 Cyrillic words wrap into more than five lines at 480 pixels. At a width of 100,000 they fit
// on exactly one line, so no break is made before the width is reached.
TEST(HtmlLayoutTest, TextWrapsAtTheWidthAndNotBefore) {
    const int line = LineHeight(96);
    std::wstring words;
    for (int i = 0; i < 200; ++i) words += L"слово ";
    EXPECT_GT(HeightOf(words), 5 * line);
    EXPECT_EQ(LaidOut(words, 96, 100000).Height(), line);
}

// Checks that a link is found at the place where its text or picture is drawn, and that a plain
// text or picture spot gives none.
TEST(HtmlLayoutTest, LinksAreFoundWhereTheyAreDrawn) {
    LaidOut page(L"<div style=\"height:300px\">top</div>"
                 L"<a href=\"doc://7\">link text</a> plain text "
                 L"<a href=\"gal:5\"><img src=\"img:x\" width=\"100\" height=\"50\"></a>"
                 L"<br><a href=\"the:3|A &quot;B&quot; &amp; C\">theme</a>",
                 96);
    const auto& items = page.document.Display().items;
    ASSERT_FALSE(items.empty());
    // The first div is 300 CSS px tall at 96 dpi, so the first link's line starts at y = 300, and
    // (5, 305) lies on its text.
    const std::wstring* link = page.document.LinkAt(5, 305);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(*link, L"doc://7");
    EXPECT_EQ(page.document.LinkAt(5, 100), nullptr);  // plain block text
    // The picture link: somewhere on the picture's rectangle.
    bool foundPicture = false;
    for (const auto& item : items) {
        if (item.kind != html::PaintItem::Picture) continue;
        foundPicture = true;
        // 50 and 25 are half the picture's 100 x 50, so the probe hits the picture's centre.
        const std::wstring* hit = page.document.LinkAt(item.rect.left + 50, item.rect.top + 25);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(*hit, L"gal:5");
    }
    EXPECT_TRUE(foundPicture);
    const auto& links = page.document.Display().links;
    // The href keeps no entity references: &quot; and &amp; have become the characters they name.
    EXPECT_EQ(links.back(), L"the:3|A \"B\" & C");
}

// Checks the order in which pictures are listed and how their sources are written. The .box div
// comes before its own img, so its style-sheet background is listed second. A CSS url keeps its
// quotes and spaces, while an img src has its entities decoded. The picture inside display:none is
// not listed, and neither is the img without a source, which leaves four.
TEST(HtmlLayoutTest, PicturesAreListedInDocumentOrderWithCssUrlsAsWritten) {
    HtmlDocument document;
    document.Load(L"<style>.box{background-image:url('advhtml:a b.png')}</style>"
                  L"<img src=\"first&amp;.png\"><div class=\"box\"><img src=second.png></div>"
                  L"<span style=\"background:#fff url( third.gif ) repeat\">x</span>"
                  L"<div style=\"display:none\"><img src=\"hidden.png\"></div><img>",
                  96);
    const auto& pictures = document.Pictures();
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(pictures[0].source, L"first&.png");
    EXPECT_EQ(pictures[1].source, L"'advhtml:a b.png'");
    EXPECT_EQ(pictures[2].source, L"second.png");
    EXPECT_EQ(pictures[3].source, L" third.gif ");
}

// Each case compares the body's inner text after parsing. Script content and unclosed comments are
// dropped, unknown or empty references stay literal, code points 0 and 99999999 become U+FFFD, and
// an attribute quote that is never closed swallows the rest of the page.
TEST(HtmlLayoutTest, ParserForgivesBrokenMarkup) {
    struct Case {
        const wchar_t* source;
        const wchar_t* text;  // the body's text
    } cases[] = {
        {L"<p>one<p>two</b></i>three", L"onetwothree"},
        {L"a &lt;b&gt; &amp;amp; &#1046;&#x416; &laquo;x&raquo; &nbsp;&unknown; &#; &", L"a <b> &amp; ЖЖ «x» \u00a0&unknown; &#; &"},
        {L"<!DOCTYPE html><!-- c --><script>document.write('no')</script>ok", L"ok"},
        {L"x<!-- never closed <b>bold</b>", L"x"},
        {L"<ul><li>a<li>b</ul>c", L"abc"},
        {L"<table><tr><td>1<td>2<tr><td>3</table>4", L"1234"},
        {L"<a href=\"x>y", L""},
        {L"a < b and c<", L"a < b and c<"},
        {L"&#128512;&#0;&#99999999;", L"\U0001F600\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        html::HtmlTree tree = html::ParseHtml(c.source);
        EXPECT_EQ(tree.body->InnerText(), c.text) << c.source;
    }
}

// Every part of a table standing outside any table, as broken pages and
// banners carry them: each page is parsed, laid out and painted in a child
// process, so that a crash fails the case instead of the run, and the child
// ends well only when the page's texts are drawn in order.
TEST(HtmlLayoutDeathTest, TablePartsOutsideATableAreLaidOutWithTheirText) {
    // With the "threadsafe" style, gtest runs each child by re-executing the test binary, so every
    // case starts from a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::wstring source;
        std::vector<std::wstring> texts;
    } cases[] = {
        {L"<tr>news</tr>", {L"news"}},
        {L"<tbody>text", {L"text"}},
        {L"<thead>head</thead><tfoot>foot</tfoot>", {L"head", L"foot"}},
        {L"<tr><b>bold</b></tr>", {L"bold"}},
        {L"<tr><table><tr><td>x</td></tr></table>", {L"x"}},
        {L"<td>cell</td><th>head</th>", {L"cell", L"head"}},
        {L"<caption>caption</caption>after", {L"caption", L"after"}},
        {L"<colgroup><col>after", {L"after"}},
        {L"<p>one<tbody><tr><td>two</td></tr></tbody><tr><table>three</table>", {L"one", L"two", L"three"}},
        // A table part within a cell is outside the table's own rows.
        {L"<table><tr><td><tbody>in cell</td></tr></table>last", {L"in cell", L"last"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EXIT(
            {
                EndProcessOnCrash();
                HtmlDocument document;
                document.Load(c.source, 96);
                document.Layout(kWidth, kViewHeight, 0);
                Screen screen(kWidth, kViewHeight);
                document.Paint(screen.dc, {0, 0, kWidth, kViewHeight}, 0);
                std::vector<std::wstring> texts;
                for (const auto& item : document.Display().items) {
                    // Trailing spaces are trimmed and runs that become empty are skipped, so only
                    // the words are compared with the expected list.
                    if (item.kind != html::PaintItem::Text) continue;
                    std::wstring text(document.Display().TextOf(item));
                    while (!text.empty() && text.back() == L' ') text.pop_back();
                    if (!text.empty()) texts.push_back(text);
                }
                std::exit(texts == c.texts ? 0 : 3);
            },
            testing::ExitedWithCode(0), "");
    }
}

// The tree as "tag(children)" with texts as "#text".
std::wstring Shape(const html::HtmlNode& node) {
    // Text becomes '#' plus the text. Children are separated by one space, and none is written
    // right after '('. For example, "<p>one<b>two</b></p>" gives "p(#one b(#two))".
    if (node.IsText()) return L"#" + std::wstring(node.Text());
    std::wstring shape = node.tag.str() + L"(";
    for (const html::HtmlNode* child : node.Children()) {
        if (shape.back() != L'(') shape += L' ';
        shape += Shape(*child);
    }
    return shape + L")";
}

// Checks the tree's shape. In the second case the comment and the title drop out, so "a", "b" and
// "c" merge into one text node. In the fourth case the two 70,000-character runs around the empty
// comment become one node of 140,000 characters.
TEST(HtmlLayoutTest, TheTreeKeepsChildrenInOrderAndEachTextWhole) {
    // Long enough to outgrow a block of the tree's text store mid-node.
    const std::wstring longText(70000, L'x');
    struct Case {
        std::wstring source;
        std::wstring shape;
    } cases[] = {
        {L"<p>one<b>two</b>three</p><p>four", L"body(p(#one b(#two) #three) p(#four))"},
        {L"a<!-- c -->b<title>t</title>c<br>d", L"body(#abc br() #d)"},
        {L"<table><tr><td>1<td>2<tr><td>3</table>", L"body(table(tr(td(#1) td(#2)) tr(td(#3))))"},
        {L"<i>" + longText + L"<!---->" + longText + L"</i>y<b>z</b>",
         L"body(i(#" + longText + longText + L") #y b(#z))"},
        {L"<p>" + longText + L"<p>" + longText + L"!", L"body(p(#" + longText + L") p(#" + longText + L"!))"},
    };
    for (const auto& c : cases) {
        html::HtmlTree tree = html::ParseHtml(c.source);
        EXPECT_EQ(Shape(*tree.body), c.shape) << c.source.substr(0, 80);
    }
}

// What a laid-out document shows and where, as text: items with their
// texts and boxes with their elements' tags.
std::wstring Drawn(const HtmlDocument& document) {
    // Serialises the display list into a string: the height, then each item's kind, rect and color
    // (with its text when it is a text item), each box's tag and rect, and each link area's href
    // and rect. Two documents compare equal only if they draw the same thing in the same places.
    const html::DisplayList& list = document.Display();
    std::wstring drawn = L"height " + std::to_wstring(list.height) + L"\n";
    auto rect = [](const RECT& r) {
        return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) + L"," +
               std::to_wstring(r.bottom);
    };
    for (const auto& item : list.items) {
        drawn += std::to_wstring(item.kind) + L" " + rect(item.rect) + L" " + std::to_wstring(item.color);
        if (item.kind == html::PaintItem::Text) drawn += L" " + std::wstring(list.TextOf(item));
        drawn += L"\n";
    }
    for (const auto& box : list.boxes) drawn += box.element->tag.str() + L" " + rect(box.rect) + L"\n";
    // area.link is an index into list.links, not the href itself.
    for (const auto& area : list.areas) drawn += list.links[area.link] + L" " + rect(area.rect) + L"\n";
    return drawn;
}

// The table comes both first and last, so the last load follows an article with a 70,000-character
// run. That run is long enough to exercise whatever memory the earlier pages left behind.
TEST(HtmlLayoutTest, ADocumentBuiltInItsPredecessorsMemoryIsLaidOutAsAFreshOne) {
    std::wstring table = L"<table border=1>";
    for (int i = 0; i < 300; ++i) table += L"<tr><td class=c" + std::to_wstring(i % 7) + L">cell " + std::to_wstring(i) + L"<td>x";
    table += L"</table>";
    const std::wstring article =
        L"<style>.c1{color:#123456}</style><h1 id=t>Title</h1><p>Text with <a href=\"doc://1\">a link</a> and "
        L"<b>bold</b>.<ol start=3><li>one<li>two</ol><pre>  kept\n  lines</pre>" + std::wstring(70000, L'w');
    const std::wstring pages[] = {table, article, L"<p>short", table};
    HtmlDocument reused;
    for (const auto& page : pages) {
        // A viewer is emptied before each document, as the host does.
        reused.Load(L"", 96);
        reused.Layout(kWidth, kViewHeight, 0);
        reused.Load(page, 96);
        reused.Layout(kWidth, kViewHeight, 0);
        HtmlDocument fresh;
        fresh.Load(page, 96);
        fresh.Layout(kWidth, kViewHeight, 0);
        EXPECT_EQ(Drawn(reused), Drawn(fresh)) << page.substr(0, 60);
        EXPECT_EQ(reused.Root()->InnerText(), fresh.Root()->InnerText());
    }
}

// This makes 20,000 openings, cycling through div, b and a table with one row and one cell. None
// of them is closed, so the nesting is about 20,000 deep. The test only requires that layout ends
// with some height.
TEST(HtmlLayoutTest, DeepNestingIsBoundedAndStillLaidOut) {
    std::wstring deep;
    for (int i = 0; i < 20000; ++i) deep += (i % 3 == 0) ? L"<div>" : (i % 3 == 1) ? L"<b>" : L"<table><tr><td>";
    deep += L"bottom";
    LaidOut page(deep, 96);
    EXPECT_GT(page.Height(), 0);
}

// Screen.At returns 0xRRGGBB, so 0xFF0000 here means red, unlike COLORREF's 0xBBGGRR. The green p
// takes y 0 to 10, so the span's line starts at y = 10, and the pictures' line starts one line
// height below that.
TEST(HtmlLayoutTest, PaintingDrawsStylesBackgroundsAndPictures) {
    LaidOut page(L"<style>.c{color:#ff0000} div p{background-color:#00ff00;height:10px;margin:0}</style>"
                 L"<div><p></p></div><span class=\"c\">███</span><br>"
                 L"<img src=\"unanswered\" width=\"20\" height=\"10\"><img width=\"20\" height=\"10\">",
                 96);
    Screen screen(100, 60);
    page.document.Paint(screen.dc, {0, 0, 100, 60}, 0);
    EXPECT_EQ(screen.At(50, 5), 0x00FF00u);  // the descendant rule's background
    bool red = false;
    // The row is scanned for a red pixel because the glyphs cover only part of the cell that holds
    // the text.
    for (int x = 0; x < 40 && !red; ++x) red = screen.At(x, 10 + LineHeight(96) / 2) == 0xFF0000u;
    EXPECT_TRUE(red);
    EXPECT_EQ(screen.At(10, 10 + LineHeight(96) + 5), 0xC8C8C8u);  // a grey box for a picture not given
    // The first picture takes x 0 to 20 and the second x 20 to 40, so x = 10 and x = 30 each fall
    // on one of them.
    EXPECT_EQ(screen.At(30, 10 + LineHeight(96) + 5), 0xC8C8C8u);  // and for one without a source
    // Scrolled by 10 pixels the green band is gone from the top.
    page.document.Paint(screen.dc, {0, 0, 100, 60}, 10);
    EXPECT_EQ(screen.At(50, 5), 0xFFFFFFu);
}



// A text item of a laid-out page with its text.
struct TextItem : html::PaintItem {
    // A copy of the paint item together with its text, so assertions can check the rect, color and
    // text of one item.
    std::wstring text;
};

// The text items of a laid-out page, in painting order.
std::vector<TextItem> TextItems(const HtmlDocument& document) {
    std::vector<TextItem> texts;
    for (const auto& item : document.Display().items) {
        if (item.kind == html::PaintItem::Text) texts.push_back({item, std::wstring(document.Display().TextOf(item))});
    }
    return texts;
}

// 20,000 nested "@media screen" blocks. Screen applies, so the rule at their centre still colors
// the first paragraph, and the second stays black.
TEST(HtmlLayoutTest, StyleBlocksNestedDeeplyAreReadWithoutRecursion) {
    std::wstring sheet;
    for (int i = 0; i < 20000; ++i) sheet += L"@media screen{";
    sheet += L".x{color:#ff0000}";
    for (int i = 0; i < 20000; ++i) sheet += L"}";
    LaidOut page(L"<style>" + sheet + L"</style><p class=\"x\">red</p><p>plain</p>", 96);
    const auto texts = TextItems(page.document);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].color, RGB(255, 0, 0));
    EXPECT_EQ(texts[1].color, RGB(0, 0, 0));
}

// Widths in a query are CSS pixels, found as the device width divided by dpi / 96; for example,
// 480 device pixels at 192 dpi is 240 CSS px. A feature the engine does not understand makes the
// whole query false rather than being ignored.
TEST(HtmlLayoutTest, MediaQueriesAreAskedAboutTheViewInCssPixels) {
    struct Case {
        const wchar_t* query;
        int width, dpi;  // the view: 480 x 640 device pixels unless width says otherwise
        bool applies;
    } cases[] = {
        {L"screen and (min-width:1280px)", 480, 192, false},
        {L"screen and (min-width:1280px)", 1400, 96, true},
        {L"(max-width: 300px)", 480, 192, true},  // 240 CSS pixels
        {L"(max-width: 300px)", 480, 96, false},
        {L"screen and (min-width: 400px) and (max-width: 500px)", 480, 96, true},
        {L"(max-width: 20em)", 480, 192, true},
        {L"(width: 240px)", 480, 192, true},
        {L"(min-height: 600px)", 480, 96, true},
        {L"(max-device-width: 480px)", 480, 96, true},
        {L"(orientation: portrait)", 480, 96, true},
        {L"(orientation: landscape)", 480, 96, false},
        {L"all", 480, 96, true},
        {L"screen", 480, 96, true},
        {L"only screen and (max-width: 480px)", 480, 96, true},
        {L"print", 480, 96, false},
        {L"handheld", 480, 96, false},
        {L"not print", 480, 96, true},
        {L"not screen", 480, 96, false},
        {L"print, (max-width: 300px)", 480, 192, true},
        {L"screen and (min-resolution: 2dppx)", 480, 96, false},  // not understood
        {L"not screen and (color)", 480, 96, false},              // nor this
        {L"screen and", 480, 96, false},
        {L"screens", 480, 96, false},
    };
    for (const auto& c : cases) {
        // The query is narrowed one wchar_t at a time, which keeps its text only because the
        // queries are plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.query, c.query + wcslen(c.query)) << " at " << c.width
                                        << " px, " << c.dpi << " dpi");
        HtmlDocument document;
        // The media rule comes after the plain one, so red shows only when the query applies;
        // otherwise the paragraph stays blue.
        document.Load(std::wstring(L"<style>p{color:#0000ff} @media ") + c.query + L" { p{color:#ff0000} }</style><p>x</p>",
                      c.dpi);
        document.Layout(c.width, kViewHeight, 0);
        const auto texts = TextItems(document);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].color, c.applies ? RGB(255, 0, 0) : RGB(0, 0, 255));
    }
}

// Media queries are judged at each Layout, not once at Load: the 1200-pixel rule appears at a
// width of 1400 and is gone again on the next layout at 480.
TEST(HtmlLayoutTest, ADesktopRuleComesAndGoesWithTheViewWidth) {
    HtmlDocument document;
    document.Load(L"<style>@media (min-width:1280px){ p{width:1200px;background:#ccc} }</style><p>a b c d</p>", 96);
    document.Layout(480, kViewHeight, 0);
    EXPECT_LE(document.ContentSize().cx, 480);
    document.Layout(1400, kViewHeight, 0);
    EXPECT_GE(document.ContentSize().cx, 1200);
    document.Layout(480, kViewHeight, 0);
    EXPECT_LE(document.ContentSize().cx, 480);
}

TEST(HtmlLayoutTest, TableCellsStayInsideTheirRowsWhateverTheirAlignment) {
    LaidOut page(L"<table border=1 cellspacing=0>"
                 L"<tr><td><img width=20 height=100></td><td>middle</td><td valign=top>top</td>"
                 L"<td style=\"vertical-align:bottom\">bottom</td></tr>"
                 L"<tr><td valign=baseline style=\"font-size:40px\">big</td><td valign=baseline>small</td>"
                 L"<td>next</td><td></td></tr>"
                 L"<tr><td colspan=4>last</td></tr></table>",
                 96);
    const auto& display = page.document.Display();
    // Each cell's own box is the last box of its element; its lines come before.
    std::vector<std::pair<RECT, std::vector<RECT>>> cells;
    // Keyed by node pointer, so the order is by address and not by document. Nothing below depends
    // on that order, because rows are keyed by their top.
    std::map<const html::HtmlNode*, std::vector<RECT>> byCell;
    for (const auto& box : display.boxes) {
        if (box.element->tag != L"td") continue;
        auto& lines = byCell[box.element];
        lines.push_back(box.rect);
    }
    // Four cells, then four, then one that spans the row, which makes 9.
    ASSERT_EQ(byCell.size(), 9u);
    std::map<LONG, std::pair<LONG, LONG>> rows;  // the rows' tops and bottoms by top
    for (const auto& entry : byCell) {
        const RECT cell = entry.second.back();
        rows[cell.top] = {cell.top, cell.bottom};
        for (size_t i = 0; i + 1 < entry.second.size(); ++i) {
            const RECT& line = entry.second[i];
            EXPECT_GE(line.top, cell.top);
            EXPECT_LE(line.bottom, cell.bottom);
        }
    }
    ASSERT_EQ(rows.size(), 3u);
    // Every text, picture and cell frame lies inside one row; only the
    // table's own frame reaches past them.
    RECT table = {};
    for (const auto& box : display.boxes) {
        if (box.element->tag == L"table") table = box.rect;
    }
    for (const auto& item : display.items) {
        const RECT& r = item.rect;
        // Items that touch the table's top or bottom edge are taken to be the table's frame, which
        // spans all the rows.
        if (r.top == table.top || r.bottom == table.bottom) continue;
        bool inside = false;
        for (const auto& row : rows) inside = inside || (r.top >= row.second.first && r.bottom <= row.second.second);
        EXPECT_TRUE(inside) << r.top << ".." << r.bottom;
    }
    const auto texts = TextItems(page.document);
    ASSERT_EQ(texts.size(), 7u);
    // One pixel of cell border and one of padding lie between the cell's edge and its text.
    const int inset = 1 + 1, line = LineHeight(96);  // the cell's frame and padding
    const LONG top = rows.begin()->first, bottom = rows.begin()->second.second;
    EXPECT_EQ(texts[0].text, L"middle");
    EXPECT_NEAR(texts[0].rect.top - top, bottom - texts[0].rect.bottom, 1);
    EXPECT_EQ(texts[1].text, L"top");
    EXPECT_EQ(texts[1].rect.top, top + inset);
    EXPECT_EQ(texts[2].text, L"bottom");
    EXPECT_EQ(texts[2].rect.bottom, bottom - inset);
    EXPECT_EQ(texts[2].rect.bottom - texts[2].rect.top, line);
    // Baseline cells line up their first lines' baselines.
    EXPECT_EQ(texts[3].text, L"big");
    EXPECT_EQ(texts[4].text, L"small");
    // The cells line up by baseline: the top plus the ascent is the same in both, so the 13-pixel
    // text starts lower than the 40-pixel text.
    EXPECT_EQ(texts[3].rect.top + TahomaMetrics(40).tmAscent, texts[4].rect.top + TahomaMetrics(13).tmAscent);
    EXPECT_GT(texts[4].rect.top, texts[3].rect.top);
}

// Checks that huge CSS lengths are clamped. The 1e11-pixel widths become as wide as possible, not
// zero, so the text stays on one line; the table case adds 2 * 2 pixels to that line with the
// cell's padding at 0.
TEST(HtmlLayoutTest, HugeLengthsAreClampedAndTheirSumsNeverWrap) {
    const int line = LineHeight(96);
    // A width too large for 32 bits is as wide as can be, not zero.
    EXPECT_EQ(HeightOf(L"<div style=\"width:1e11px\">a b c d</div>"), line);
    EXPECT_EQ(HeightOf(L"<table><tr><td style=\"width:1e11px;padding:0\">a b c d</td></tr></table>"), line + 2 * 2);
    // Heights that add up past 2^31: the page keeps growing downwards and
    // ends where the layout's coordinates end.
    std::wstring tall;
    // 600 divs of 10,000,000 pixels total 6e9, far past 2^31 - 1. No box may wrap to a negative
    // top, and the div tops must never decrease.
    for (int i = 0; i < 600; ++i) tall += L"<div style=\"height:10000000px\"></div>";
    tall += L"<p>after</p>";
    LaidOut page(tall, 96);
    EXPECT_GE(page.Height(), 1 << 29);
    LONG previous = 0;
    for (const auto& box : page.document.Display().boxes) {
        EXPECT_GE(box.rect.top, 0);
        EXPECT_GE(box.rect.bottom, box.rect.top);
        if (box.element->tag == L"div") {
            EXPECT_GE(box.rect.top, previous);
            previous = box.rect.top;
        }
    }
    const auto texts = TextItems(page.document);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_GE(texts[0].rect.bottom, previous);
}

// Replays the metafile and counts the BITBLT and STRETCHBLT records. The callback returns 1 so the
// enumeration goes on, and it gets the counter's address through its LPARAM.
int CountBlits(HENHMETAFILE metafile) {
    int blits = 0;
    EnumEnhMetaFile(
        nullptr, metafile,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM count) -> int {
            if (record->iType == EMR_BITBLT || record->iType == EMR_STRETCHBLT) ++*reinterpret_cast<int*>(count);
            return 1;
        },
        &blits, nullptr);
    return blits;
}

// Checks that a one-pixel background is tiled in blocks rather than drawn pixel by pixel.
TEST(HtmlLayoutTest, ATinyBackgroundIsTiledInBlocksNotPixels) {
    LaidOut page(L"<div style=\"background:url(dot.png);height:1000px\"></div>", 96);
    Screen screen(100, 60);
    HBITMAP dot = CreateCompatibleBitmap(screen.dc, 1, 1);
    HDC dotDc = CreateCompatibleDC(screen.dc);
    // The bitmap is selected out again before the DC is deleted. A bitmap can be selected into
    // only one DC at a time, and the document must be able to draw from it.
    HGDIOBJ oldDot = SelectObject(dotDc, dot);
    SetPixel(dotDc, 0, 0, RGB(0, 0, 255));
    SelectObject(dotDc, oldDot);
    DeleteDC(dotDc);
    // dot.png is the page's only picture, so its index is 0. Layout runs again after the answer.
    page.document.SetPicture(0, dot, 1, 1);
    page.document.Layout(kWidth, kViewHeight, 0);
    // Every pixel of the screen shows the tile...
    page.document.Paint(screen.dc, {0, 0, 100, 60}, 7);
    for (int y = 0; y < 60; y += 7) {
        // The grid samples the screen every 9 pixels across and every 7 down, at a scroll of 7.
        for (int x = 0; x < 100; x += 9) ASSERT_EQ(screen.At(x, y), 0x0000FFu) << x << "," << y;
    }
    // ...drawn by a few blits of a larger block, not one per pixel.
    HDC recorder = CreateEnhMetaFileW(screen.dc, nullptr, nullptr, nullptr);
    // A recorded paint of the whole 480 x 640 view would take 307,200 blits if it drew one per
    // pixel; at most 64 are allowed.
    page.document.Paint(recorder, {0, 0, 480, 640}, 0);
    HENHMETAFILE metafile = CloseEnhMetaFile(recorder);
    const int blits = CountBlits(metafile);
    DeleteEnhMetaFile(metafile);
    EXPECT_GT(blits, 0);
    EXPECT_LE(blits, 64);
    DeleteObject(dot);
}
}  // namespace

namespace {

// How many elements of the tag were laid out.
size_t BoxesOf(const HtmlDocument& document, const wchar_t* tag) {
    // Counts distinct elements rather than boxes, since one element can have several boxes, such
    // as a cell's lines and its frame.
    std::set<const html::HtmlNode*> elements;
    for (const auto& box : document.Display().boxes) {
        if (box.element->tag == tag) elements.insert(box.element);
    }
    return elements.size();
}

// Each case goes past a limit on the table. 1,500 cells in one row stop at 1,000. With spans of
// 100, ten cells fill those 1,000 columns. 25,000 rows stop at 20,000.
TEST(HtmlLayoutTest, ATableLaysOutBoundedColumnsAndRows) {
    auto repeat = [](int count, const std::wstring& part) {
        std::wstring text;
        for (int i = 0; i < count; ++i) text += part;
        return text;
    };
    struct Case {
        std::wstring rows;
        size_t cells;  // laid out
    } cases[] = {
        {L"<tr>" + repeat(1500, L"<td>x"), 1000},
        {L"<tr>" + repeat(30, L"<td colspan=100>x"), 10},  // spans of 100 fill the columns after ten cells
        {repeat(25000, L"<tr><td>"), 20000},
    };
    for (const auto& c : cases) {
        LaidOut page(L"<table>" + c.rows + L"</table>after", 96);
        EXPECT_EQ(BoxesOf(page.document, L"td"), c.cells);
        EXPECT_GT(page.Height(), 0);
        // What was left out ends the page, with the mark.
        EXPECT_TRUE(page.document.Truncated());
        const auto& items = page.document.Display().items;
        ASSERT_FALSE(items.empty());
        // The page's last item must be the mark, so the text after the table is not drawn.
        EXPECT_EQ(page.document.Display().TextOf(items.back()), L"\u2026");
    }
}

}  // namespace

namespace {

TEST(HtmlLayoutTest, ANegativeBottomMarginLeavesThePageItsContent) {
    // Neither the body's margin of -100,000 pixels nor a div's margin of -5,000 can make the page
    // shorter than its one line of text.
    for (const wchar_t* body : {L"<body style=\"margin-bottom:-100000px\">x", L"x<div style=\"margin-bottom:-5000px\">y</div>"}) {
        SCOPED_TRACE(body);
        EXPECT_GE(HeightOf(body), LineHeight(96));
    }
}

TEST(HtmlLayoutTest, ALineWiderThanAnIntKeepsItsPiecesInOrder) {
    // A thousand pieces of a thousand wide letters each, on one line that
    // never wraps: some two billion pixels.
    std::wstring pieces;
    for (int i = 0; i < 1000; ++i) pieces += L"<b>" + std::wstring(1000, L'W') + L"</b>";
    // Text in a pre never wraps, so each bold piece becomes one item on the same line.
    LaidOut page(L"<pre style=\"font-size:4800px\">" + pieces + L"</pre>", 96);
    const auto& items = page.document.Display().items;
    ASSERT_EQ(items.size(), 1000u);
    LONG previous = 0;
    for (const auto& item : items) {
        // Each left edge must be at or past the one before, so no x coordinate has wrapped around.
        ASSERT_GE(item.rect.left, previous);
        ASSERT_GE(item.rect.right, item.rect.left);
        previous = item.rect.left;
    }
    EXPECT_GT(items.back().rect.left, 1 << 29);
}

}  // namespace

namespace {

// Checks that each source becomes one picture, and that only an answer which sizes pictures asks
// for a new layout.
TEST(HtmlLayoutTest, EachSourceIsOnePictureAndOnlyASizingOneAsksForALayout) {
    std::wstring many;
    for (int i = 0; i < 500; ++i) many += L"<img src=\"same.png\">";
    LaidOut page(many + L"<div style=\"background:url(same.png)\">x</div><img src=\"sized.png\" width=5 height=5>"
                        L"<p style=\"background:url(back.png)\">y</p>",
                 96);
    const auto& pictures = page.document.Pictures();
    // The 500 imgs and the div's background share one source, so the page lists only three
    // pictures: same.png, sized.png and back.png, in that order.
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].source, L"same.png");
    EXPECT_EQ(page.document.FindPicture(L"sized.png"), 1);
    EXPECT_EQ(page.document.FindPicture(L"none.png"), -1);
    Screen screen(10, 10);
    HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, 4, 3);
    // SetPicture returns true only when the answer can change the layout. Here that is the first
    // answer for the 500 imgs that have no size given; a repeated answer, a picture with its size
    // given, or a background gives false.
    EXPECT_TRUE(page.document.SetPicture(0, bitmap, 4, 3));    // sizes 500 pictures
    EXPECT_FALSE(page.document.SetPicture(0, bitmap, 4, 3));   // the same answer again
    EXPECT_FALSE(page.document.SetPicture(1, bitmap, 4, 3));   // its size is given
    EXPECT_FALSE(page.document.SetPicture(2, bitmap, 4, 3));   // a background
    page.document.Layout(kWidth, kViewHeight, 0);
    size_t drawn = 0;
    for (const auto& item : page.document.Display().items) drawn += item.kind == html::PaintItem::Picture && item.picture == 0;
    // The 500 imgs plus the div's background make 501 items that draw picture 0.
    EXPECT_EQ(drawn, 501u);
    DeleteObject(bitmap);
}

}  // namespace
