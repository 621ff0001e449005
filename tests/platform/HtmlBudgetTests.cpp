// One budget per document: the hostile pages are bounded by the work their
// parse, style and layout are charged, and end with the cut mark where the
// budget ended them. Work is counted, never timed.
#include "CrashExit.h"
#include "HostilePageNamed.h"

#include "platform/html/BandIndex.h"
#include "platform/html/HtmlDocument.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using html::HtmlDocument;
using html::Work;
using html::WorkBudget;

const std::wstring kMark = L"\u2026";

std::vector<std::wstring> Texts(const HtmlDocument& document) {
    std::vector<std::wstring> texts;
    for (const auto& item : document.Display().items) {
        if (item.kind == html::PaintItem::Text) texts.emplace_back(document.Display().TextOf(item));
    }
    return texts;
}

// The page of decorations millions of pixels tall once filed each of its
// items in every band it spans and wrote past the end of its entries: laid
// out in a child process, so that a crash fails the test instead of the run.
TEST(HtmlBudgetDeathTest, TallDecorationsAreLaidOutWithoutHarm) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::wstring source = hostile::PageNamed(hostile::Pages(), "tall decorations").source;
    EXPECT_EXIT(
        {
            EndProcessOnCrash();
            HtmlDocument document;
            document.Load(source, 96);
            document.Layout(480, 640, 0);
            const std::vector<std::wstring> texts = Texts(document);
            std::exit(document.Height() > 0 && !texts.empty() ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(HtmlBudgetTest, TallRectsAreKeptApartFromTheBands) {
    // A thousand rects as tall as a page of a billion pixels, and small
    // ones among them: each found where it lies, and the tall ones filed
    // once each, not in each of the 4096 bands.
    std::vector<RECT> rects;
    for (int i = 0; i < 2000; ++i) {
        rects.push_back(i % 2 ? RECT{0, 0, 10, 1 << 30} : RECT{0, i * 1000, 10, i * 1000 + 10});
    }
    html::BandIndex index;
    index.Build(rects.data(), rects.size(), sizeof(RECT), 1 << 30);
    EXPECT_LE(index.Entries(), 2 * rects.size());
    std::vector<size_t> seen;
    index.ForEach(500000, 500020, [&](size_t i) {
        if (rects[i].top < 500020 && rects[i].bottom > 500000) seen.push_back(i);
    });
    std::vector<size_t> expected;
    for (size_t i = 1; i < rects.size(); i += 2) expected.push_back(i);
    expected.insert(expected.begin() + 250, 500);  // the small rect at 500,000
    EXPECT_EQ(seen, expected);
}

// Each hostile page, laid out at 480 x 640: the kind of work that it
// spends without bound stays within what the budget allows, the whole
// page's work within the budget (but for the step that spent it), and a
// page that the budget or a limit ended ends with the mark.
TEST(HtmlBudgetTest, HostilePagesStayWithinTheBudget) {
    struct Row {
        const char* page;
        Work bounded;    // the work the page would spend without bound
        bool cut;        // the budget or a limit ends it
        uint64_t most;   // of that work, when less than the budget allows
    } rows[] = {
        // Each decoration is painted once, not once a screen: the page fits.
        {"tall decorations", Work::Item, false, 0},
        {"decorations x lines", Work::Item, true, 0},
        // Each <body> tag is read as an element; the paragraph and its text.
        {"many bodies", Work::Node, false, 250000 + 2},
        // One block of 20,000 for each of the ten links, not one for each
        // of the 1,001 selectors that share it.
        {"declarations", Work::Declaration, false, 10 * 20000 + 1000},
        // Missing faces are read as the one that stands in for them; the
        // styles of the elements that name them end the page.
        {"distinct faces", Work::Font, true, 3},
        {"distinct sizes", Work::Font, true, 0},
        {"pre lines", Work::Line, true, 0},
        {"lines beside floats", Work::FloatLook, true, 0},
        {"one-word lines", Work::Line, true, 0},
        // Past the pictures the budget allows, the rest keep their boxes
        // (the gallery below keeps its text); the styles of 50,000
        // elements that differ end the page.
        {"picture sources", Work::Picture, true, 0},
        {"floats", Work::Item, true, 0},
        // A shorthand reads its first few words, a reference no more of a
        // property than a value may hold.
        {"long background", Work::Scan, false, 0},
        {"long border", Work::Scan, false, 0},
        {"long margin", Work::Scan, false, 0},
        {"long references", Work::Text, false, 0},
        // A style sheet is charged by its text and the rules it files;
        // the budget ends one of 160,000 rules.
        {"long style sheet", Work::Sheet, true, 0},
        {"long selector groups", Work::Key, true, 0},
        {"long selector chains", Work::Key, false, 0},
        {"long word", Work::Glyph, false, 0},
        {"nested inline-blocks", Work::Move, false, 0},
    };
    const std::vector<hostile::Page> pages = hostile::Pages();
    ASSERT_EQ(pages.size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        HtmlDocument document;
        document.Load(hostile::PageNamed(pages, row.page).source, 96);
        document.Layout(480, 640, 0);
        const WorkBudget& work = document.WorkDone();
        EXPECT_LE(work.Done(row.bounded) * WorkBudget::Cost(row.bounded), work.Limit());
        if (row.most > 0) {
            EXPECT_LE(work.Done(row.bounded), row.most);
        }
        // The step that spends the budget is finished: a line, a style.
        const uint64_t lastStep = work.Limit() / 100;
        EXPECT_LE(work.Used(), work.Limit() + lastStep);
        // What was made, counted apart from the budget's counters: every
        // painted item and every element box costs at least what an item
        // and a band entry cost, so uncharged ones would show here.
        const html::DisplayList& made = document.Display();
        EXPECT_LE(made.items.size() * WorkBudget::Cost(Work::Item) + made.boxes.size() * WorkBudget::Cost(Work::BandEntry),
                  work.Limit() + lastStep);
        // The attributes of every <body> tag go to the one body and are
        // filed once, however many tags: counted by the attributes
        // themselves, so that filing them again at each tag shows here.
        const html::Attributes& bodyAttributes = document.Root()->attributes;
        EXPECT_LE(bodyAttributes.Filed(), bodyAttributes.size());
        EXPECT_EQ(document.Truncated(), row.cut);
        const std::vector<std::wstring> texts = Texts(document);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back() == kMark, row.cut);
        EXPECT_GT(document.Height(), 0);
    }
}

// Pages a news site writes, long or many-pictured but not hostile: each
// keeps its last text on the screen, or, where a limit left something out,
// ends with the mark.
TEST(HtmlBudgetTest, LegitimatePagesKeepTheirLastText) {
    struct Row {
        const char* name;
        std::wstring source;
        std::wstring last;  // the last text drawn
        int dpi = 96;
    } rows[] = {
        {"a gallery of 600 thumbnails",
         hostile::Repeat(600, [](int i) {
             return L"<a href=\"g" + std::to_wstring(i) + L"\"><img src=\"t" + std::to_wstring(i) +
                    L".jpg\" width=100 height=75 alt=\"photo\"></a>";
         }) + L"<p>last</p>",
         L"last"},
        {"1,100 floated teasers",
         hostile::Repeat(1100, [](int i) {
             return L"<div style=\"float:left;width:150px;height:90px\"><b>teaser " + std::to_wstring(i) + L"</b></div>";
         }) + L"<p style=\"clear:both\">last</p>",
         L"last"},
        {"a box after a full-width float",
         L"<div style=\"float:left;width:100%;height:50px;background:#ccc\"></div><div style=\"overflow:hidden\">last</div>",
         L"last"},
        {"2,000 distinct pictures",
         hostile::Repeat(2000, [](int i) { return L"<img src=\"p" + std::to_wstring(i) + L".jpg\" width=10 height=10>"; }) +
             L"<p>last</p>",
         kMark},
        {"a table past the row limit",
         L"<table>" + hostile::Repeat(20001, [](int i) { return L"<tr><td>" + std::to_wstring(i) + L"</td></tr>"; }) +
             L"</table><p>after</p>",
         kMark},
        // A long real page on the handheld's 480 x 640 screen.
        {"a changelog of 25,000 entries at 192 dpi", hostile::LongChangelog() + L"<p>last</p>", L"last", 192},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HtmlDocument document;
        document.Load(row.source, row.dpi);
        document.Layout(480, 640, 0);
        const auto& items = document.Display().items;
        const html::PaintItem* last = nullptr;
        for (const auto& item : items) {
            if (item.kind == html::PaintItem::Text) last = &item;
        }
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(document.Display().TextOf(*last), row.last);
        EXPECT_EQ(document.Truncated(), row.last == kMark);
        // On the screen, not past its right edge.
        EXPECT_GE(last->rect.left, 0);
        EXPECT_LT(last->rect.right, 480);
    }
}

// The budget is the document's: a layout at another width starts from what
// the parse and the style left, not from what the last layout spent.
TEST(HtmlBudgetTest, EachLayoutStartsFromWhatTheStyleLeft) {
    HtmlDocument document;
    document.Load(L"<div style=\"width:1px\">" + hostile::Repeat(2000000, [](int) { return std::wstring(L"w "); }) +
                      L"</div>",
                  96);
    document.Layout(480, 640, 0);
    const uint64_t lines = document.WorkDone().Done(Work::Line);
    ASSERT_TRUE(document.Truncated());
    document.Layout(320, 640, 0);
    EXPECT_EQ(document.WorkDone().Done(Work::Line), lines);
    EXPECT_TRUE(document.Truncated());
}

// Past the floats that may stand beside one line (a row of them as wide as
// the page lets them be), the page ends with the mark: the rest is not
// dropped while the text after it goes on.
TEST(HtmlBudgetTest, FloatsPastTheLimitEndThePage) {
    HtmlDocument document;
    document.Load(L"<div style=width:5000px><p>first</p><p>" + hostile::Repeat(5000, [](int) {
                      return std::wstring(L"<img src=dot align=left width=1 height=1>");
                  }) + L"</p><p>last</p></div>",
                  96);
    document.Layout(480, 640, 0);
    EXPECT_TRUE(document.Truncated());
    const std::vector<std::wstring> texts = Texts(document);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), L"first");
    EXPECT_EQ(texts.back(), kMark);
    for (const std::wstring& text : texts) EXPECT_NE(text, L"last");
}

}  // namespace
