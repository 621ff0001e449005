// What a page costs the layout engine: style rules tried, attributes looked
// up, the work a document may do before it is cut, and what a paint or a
// hit looks at. Work is counted, never timed.
#include "PaintedScreen.h"

#include "platform/html/CssStyleSheet.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlParser.h"
#include "platform/html/HtmlStyle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using html::CssRule;
using html::CssStyleSheet;
using html::HtmlDocument;
using html::HtmlNode;

std::wstring Repeat(int count, const std::function<std::wstring(int)>& part) {
    std::wstring text;
    for (int i = 0; i < count; ++i) text += part(i);
    return text;
}

// The first element of the tag in document order.
const HtmlNode* Find(const HtmlNode& node, const wchar_t* tag) {
    if (node.tag == tag) return &node;
    for (const HtmlNode* child : node.Children()) {
        if (const HtmlNode* found = Find(*child, tag)) return found;
    }
    return nullptr;
}

struct Matched {
    std::vector<const CssRule*> rules;
    size_t work = 0;
};

Matched Match(const CssStyleSheet& sheet, const HtmlNode& element) {
    html::WorkBudget budget(uint64_t(1) << 40);
    Matched matched;
    sheet.Match(element, nullptr, &budget, matched.rules);
    matched.work = static_cast<size_t>(budget.Done(html::Work::Rule));
    return matched;
}

TEST(HtmlCostTest, OuterSelectorsNarrowTheRulesTried) {
    // Ten thousand rules for links under classes that no ancestor of this
    // link has, and a thousand for anything under such classes: only the
    // rules whose outer classes the ancestors have are tried.
    CssStyleSheet sheet;
    sheet.Parse(Repeat(10000, [](int i) { return L".c" + std::to_wstring(i) + L" a{color:red}"; }) +
                Repeat(1000, [](int i) { return L".d" + std::to_wstring(i) + L" *{color:red}"; }) +
                L"div.c7 a{font-weight:bold} #top .d3 a{color:blue} body a{color:green}");
    const html::HtmlTree tree = html::ParseHtml(
        L"<div id=top>" + Repeat(200, [](int i) { return i == 50 ? std::wstring(L"<div class=\"d3 c7\">") : std::wstring(L"<div>"); }) +
            L"<a href=x>link</a>",
        html::HtmlTree());
    const HtmlNode* link = Find(*tree.body, L"a");
    ASSERT_NE(link, nullptr);
    const Matched matched = Match(sheet, *link);
    std::vector<std::wstring> values;
    for (const CssRule* rule : matched.rules) values.push_back(rule->declarations->front().value);
    // body a, .d3 *, .c7 a, div.c7 a, #top .d3 a: weakest first.
    EXPECT_EQ(values, (std::vector<std::wstring>{L"green", L"red", L"red", L"bold", L"blue"}));
    EXPECT_LT(matched.work, 5000u);
}

TEST(HtmlCostTest, AGroupOfSelectorsSharesOneBlockReadInLowerCaseOnce) {
    CssStyleSheet sheet;
    sheet.Parse(L"a, b, i { COLOR: RED; font-family: \"Times New Roman\" }");
    const html::HtmlTree tree = html::ParseHtml(L"<a>x</a><b>y</b>", html::HtmlTree());
    const Matched a = Match(sheet, *Find(*tree.body, L"a"));
    const Matched b = Match(sheet, *Find(*tree.body, L"b"));
    ASSERT_EQ(a.rules.size(), 1u);
    ASSERT_EQ(b.rules.size(), 1u);
    EXPECT_EQ(a.rules[0]->declarations, b.rules[0]->declarations);
    const auto& declarations = *a.rules[0]->declarations;
    ASSERT_EQ(declarations.size(), 2u);
    EXPECT_EQ(declarations[0].property, L"color");
    EXPECT_EQ(declarations[0].value, L"RED");
    EXPECT_EQ(declarations[0].lower, L"red");
    EXPECT_EQ(declarations[1].value, L"\"Times New Roman\"");  // a face keeps its case
}

TEST(HtmlCostTest, AFontFamilyKeepsWhatGdiReadsOfItsFirstFace) {
    const std::wstring longFace(5000, L'F');
    struct Case {
        std::wstring list;
        std::wstring family;
        bool monospace;
    } cases[] = {
        {L"'" + longFace + L"', serif", std::wstring(31, L'F'), false},
        {Repeat(65536, [](int i) { return L"f" + std::to_wstring(i) + L","; }), L"f0", false},
        {L"Missing Face, monospace", L"Missing Face", true},
        {L"monospace", L"Courier New", true},
    };
    CssStyleSheet defaults;
    defaults.Parse(html::DefaultStyleSheetText());
    const html::StyleContext context{&defaults, nullptr, 96};
    for (const auto& c : cases) {
        const html::HtmlTree tree = html::ParseHtml(L"<p style=\"font-family:" + c.list + L"\">x</p>", html::HtmlTree());
        const HtmlNode& p = *Find(*tree.body, L"p");
        const html::ComputedStyle style = html::ComputeStyle(p, nullptr, context, html::MatchRules(p, context));
        EXPECT_EQ(style.font.family, c.family);
        EXPECT_EQ(style.font.monospace, c.monospace);
    }
}

TEST(HtmlCostTest, ManyAttributesAndBodiesAreFoundByName) {
    const std::wstring many = Repeat(3000, [](int i) { return L" a" + std::to_wstring(i) + L"=v" + std::to_wstring(i); });
    const html::HtmlTree tree = html::ParseHtml(
        L"<body class=first" + many + L"><p" + many + L" id=para a5=again>x</p>" +
            Repeat(2000, [](int i) { return L"<body b" + std::to_wstring(i) + L"=" + std::to_wstring(i) + L" class=later>"; }),
        html::HtmlTree());
    const HtmlNode& body = *tree.body;
    EXPECT_EQ(body.attributes.size(), 1u + 3000u + 2000u);
    ASSERT_NE(body.Attribute(L"class"), nullptr);
    EXPECT_EQ(*body.Attribute(L"class"), L"first");  // the first <body> that names it
    ASSERT_NE(body.Attribute(L"b1999"), nullptr);
    EXPECT_EQ(*body.Attribute(L"b1999"), L"1999");
    EXPECT_EQ(*body.Attribute(L"a2999"), L"v2999");
    EXPECT_EQ(body.Attribute(L"b2000"), nullptr);
    const HtmlNode* p = Find(body, L"p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p->Attribute(L"a5"), L"v5");  // the first of a repeated name
    EXPECT_EQ(*p->Attribute(L"id"), L"para");
    EXPECT_EQ(p->Attribute(L"a3000"), nullptr);
}

// The text items of the document, in order.
std::vector<std::wstring> Texts(const HtmlDocument& document) {
    std::vector<std::wstring> texts;
    for (const auto& item : document.Display().items) {
        if (item.kind == html::PaintItem::Text) texts.emplace_back(document.Display().TextOf(item));
    }
    return texts;
}

TEST(HtmlCostTest, APageBeyondTheBudgetIsCutAndEndsWithAMark) {
    struct Case {
        const char* name;
        std::wstring source;
        bool cut;
    } cases[] = {
        {"short", L"<p>first</p><p>last</p>", false},
        {"characters", L"<p>first</p><!--" + std::wstring(html::kMaxSourceCharacters, L'x') + L"--><p>last</p>", true},
        {"nodes", L"<p>first</p>" + Repeat(static_cast<int>(html::kMaxNodes), [](int) { return std::wstring(L"<i></i>"); }) +
                      L"<p>last</p>",
         true},
        {"rules x elements",
         L"<style>" + Repeat(3000, [](int) { return std::wstring(L"div .c{color:red}"); }) +
             L"</style><p>first</p><div>" +
             Repeat(20000, [](int i) { return L"<span class=c id=s" + std::to_wstring(i) + L"></span>"; }) +
             L"</div><p>last</p>",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HtmlDocument document;
        document.Load(c.source, 96);
        document.Layout(480, 640, 0);
        EXPECT_EQ(document.Truncated(), c.cut);
        const std::vector<std::wstring> texts = Texts(document);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), L"first");
        EXPECT_EQ(texts.back(), c.cut ? L"\u2026" : L"last");
        EXPECT_GT(document.Height(), 0);
    }
}

// A text costs by its length: a line of a million characters is read by
// the parse and measured by the system character by character, though it
// makes one line and one painted run.
TEST(HtmlCostTest, ALongTextIsChargedByItsCharacters) {
    auto unitsOf = [](size_t characters) {
        HtmlDocument document;
        document.Load(L"<pre>" + std::wstring(characters, L'x') + L"</pre>", 96);
        document.Layout(480, 640, 0);
        return document.WorkDone().Used();
    };
    const size_t shortLine = 1000, longLine = 1000000;
    EXPECT_GE(unitsOf(longLine) - unitsOf(shortLine), longLine - shortLine);
}

// Painting or hitting one screen of a long page reads the items of that
// screen, not of the page.
TEST(HtmlCostTest, PaintAndHitsLookOnlyAtTheVisibleBand) {
    HtmlDocument document;
    document.Load(L"<body style=\"margin:0\">" +
                      Repeat(5000, [](int i) {
                          return L"<div style=\"height:20px\"><a href=\"l" + std::to_wstring(i) + L"\">" +
                                 std::to_wstring(i) + L"</a></div>";
                      }),
                  96);
    document.Layout(480, 640, 0);
    ASSERT_EQ(document.Height(), 5000 * 20);
    for (int i : {0, 1234, 4999}) {
        const std::wstring* link = document.LinkAt(2, i * 20 + 5);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(*link, L"l" + std::to_wstring(i));
        const HtmlNode* element = document.ElementAt(2, i * 20 + 5);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->tag, L"a");
    }
    EXPECT_EQ(document.LinkAt(400, 1234 * 20 + 5), nullptr);
    // A screen's band holds its own few items, not the page's ten thousand.
    size_t visited = 0;
    document.Display().itemBands.ForEach(1234 * 20, 1234 * 20 + 100, [&](size_t) { ++visited; });
    EXPECT_GE(visited, 5u);
    EXPECT_LE(visited, 100u);
    Screen screen(480, 100);
    document.Paint(screen.dc, {0, 0, 480, 100}, 1234 * 20);
    size_t dark = 0;
    for (int y = 0; y < 100; ++y) dark += screen.At(4, y) != 0xFFFFFFu;
    EXPECT_GT(dark, 0u);  // the links of the band are drawn
}

void PaintPixel(HBITMAP bitmap, COLORREF color) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SetPixel(dc, 0, 0, color);
    SelectObject(dc, old);
    DeleteDC(dc);
}

// A tiled background's block is made at its first paint and kept: later
// paints draw the block (a picture changed behind the document's back
// still shows as it was), until the picture is answered again.
TEST(HtmlCostTest, ATileBlockIsMadeOncePerAnswer) {
    HtmlDocument document;
    document.Load(L"<body style=\"margin:0\"><div style=\"background:url(dot.png);height:300px\"></div>", 96);
    Screen screen(60, 60);
    HBITMAP dot = CreateCompatibleBitmap(screen.dc, 1, 1);
    PaintPixel(dot, RGB(0, 0, 255));
    document.SetPicture(0, dot, 1, 1);
    document.Layout(480, 640, 0);
    document.Paint(screen.dc, {0, 0, 60, 60}, 0);
    EXPECT_EQ(screen.At(30, 30), 0x0000FFu);
    PaintPixel(dot, RGB(255, 0, 0));
    document.Paint(screen.dc, {0, 0, 60, 60}, 100);
    EXPECT_EQ(screen.At(30, 30), 0x0000FFu);
    document.SetPicture(0, dot, 1, 1);
    document.Paint(screen.dc, {0, 0, 60, 60}, 0);
    EXPECT_EQ(screen.At(30, 30), 0xFF0000u);
    DeleteObject(dot);
}

}  // namespace
