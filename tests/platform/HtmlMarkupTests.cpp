// Markup that news pages carry, laid out as a browser lays it out: character
// references, soft hyphens and hyphenated words, preformatted text, struck,
// raised and lowered text, list markers and anchors.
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

// A fragment laid out at a width on a 96-dpi screen, body margins off.
struct Page {
    HtmlDocument document;
    explicit Page(const std::wstring& body, int width = 480) {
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
            if (TextOf(item) == text) return item;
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

}  // namespace
