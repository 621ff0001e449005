// The layout engine on its own: heights, hits and paint of small fixtures,
// at the screen densities the program meets.
#include "PaintedScreen.h"

#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using html::HtmlDocument;

constexpr int kWidth = 480;
constexpr int kViewHeight = 640;

// A document laid out at the width, body margins off unless the text sets them.
struct LaidOut {
    HtmlDocument document;
    LaidOut(const std::wstring& body, int dpi, int width = kWidth) {
        document.Load(L"<style>body{margin:0}</style>" + body, dpi);
        document.Layout(width, kViewHeight, 0);
    }
    int Height() const { return document.Height(); }
};

int HeightOf(const std::wstring& body, int dpi = 96) { return LaidOut(body, dpi).Height(); }

int LineHeight(int dpi) {
    // A line of the default font (Tahoma, 13 CSS pixels), as GDI measures it.
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW lf = {};
    lf.lfHeight = -(13 * dpi / 96);
    lf.lfCharSet = RUSSIAN_CHARSET;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return tm.tmHeight;
}

TEST(HtmlLayoutTest, HeightsFollowTheMarkup) {
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        const int line = LineHeight(dpi);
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

TEST(HtmlLayoutTest, TextWrapsAtTheWidthAndNotBefore) {
    const int line = LineHeight(96);
    std::wstring words;
    for (int i = 0; i < 200; ++i) words += L"слово ";
    EXPECT_GT(HeightOf(words), 5 * line);
    EXPECT_EQ(LaidOut(words, 96, 100000).Height(), line);
}

TEST(HtmlLayoutTest, LinksAreFoundWhereTheyAreDrawn) {
    LaidOut page(L"<div style=\"height:300px\">top</div>"
                 L"<a href=\"doc://7\">link text</a> plain text "
                 L"<a href=\"gal:5\"><img src=\"img:x\" width=\"100\" height=\"50\"></a>"
                 L"<br><a href=\"the:3|A &quot;B&quot; &amp; C\">theme</a>",
                 96);
    const auto& items = page.document.Display().items;
    ASSERT_FALSE(items.empty());
    const std::wstring* link = page.document.LinkAt(5, 305);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(*link, L"doc://7");
    EXPECT_EQ(page.document.LinkAt(5, 100), nullptr);  // plain block text
    // The picture link: somewhere on the picture's rectangle.
    bool foundPicture = false;
    for (const auto& item : items) {
        if (item.kind != html::PaintItem::Picture) continue;
        foundPicture = true;
        const std::wstring* hit = page.document.LinkAt(item.rect.left + 50, item.rect.top + 25);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(*hit, L"gal:5");
    }
    EXPECT_TRUE(foundPicture);
    const auto& links = page.document.Display().links;
    EXPECT_EQ(links.back(), L"the:3|A \"B\" & C");
}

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

TEST(HtmlLayoutTest, DeepNestingIsBoundedAndStillLaidOut) {
    std::wstring deep;
    for (int i = 0; i < 20000; ++i) deep += (i % 3 == 0) ? L"<div>" : (i % 3 == 1) ? L"<b>" : L"<table><tr><td>";
    deep += L"bottom";
    LaidOut page(deep, 96);
    EXPECT_GT(page.Height(), 0);
}

TEST(HtmlLayoutTest, PaintingDrawsStylesBackgroundsAndPictures) {
    LaidOut page(L"<style>.c{color:#ff0000} div p{background-color:#00ff00;height:10px;margin:0}</style>"
                 L"<div><p></p></div><span class=\"c\">███</span><br>"
                 L"<img src=\"unanswered\" width=\"20\" height=\"10\"><img width=\"20\" height=\"10\">",
                 96);
    Screen screen(100, 60);
    page.document.Paint(screen.dc, {0, 0, 100, 60}, 0);
    EXPECT_EQ(screen.At(50, 5), 0x00FF00u);  // the descendant rule's background
    bool red = false;
    for (int x = 0; x < 40 && !red; ++x) red = screen.At(x, 10 + LineHeight(96) / 2) == 0xFF0000u;
    EXPECT_TRUE(red);
    EXPECT_EQ(screen.At(10, 10 + LineHeight(96) + 5), 0xC8C8C8u);  // a grey box for a picture not given
    EXPECT_EQ(screen.At(30, 10 + LineHeight(96) + 5), 0xC8C8C8u);  // and for one without a source
    // Scrolled by 10 pixels the green band is gone from the top.
    page.document.Paint(screen.dc, {0, 0, 100, 60}, 10);
    EXPECT_EQ(screen.At(50, 5), 0xFFFFFFu);
}

}  // namespace
