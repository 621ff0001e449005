// Pages made to cost the HTML engine more than a document may: each spends
// one kind of work without bound unless the engine bounds it. The tests
// check the work counted on them, the html benchmark times them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hostile {

inline std::wstring Repeat(int count, const std::function<std::wstring(int)>& part) {
    std::wstring text;
    for (int i = 0; i < count; ++i) text += part(i);
    return text;
}

// words one-word lines in a 1-pixel column inside 198 nested decorated
// inline elements; each line paints the part of each element it holds.
inline std::wstring NestedDecorations(const std::wstring& decoration, int words) {
    return L"<style>b{background:red;border:1px solid blue;" + decoration +
           L"}</style><div style=\"width:1px\">" + Repeat(198, [](int) { return std::wstring(L"<b>"); }) + Repeat(words, [](int) { return std::wstring(L"w "); }) +
           L"</div>";
}

struct Page {
    const char* name;
    std::wstring source;
};

// Ten paragraphs styled by a rule whose declaration value is half a
// million characters of words.
inline std::wstring LongDeclaration(const std::wstring& property, const std::wstring& word) {
    return L"<style>p{" + property + L":" + Repeat(500000 / static_cast<int>(word.size() + 1), [&](int) { return word + L" "; }) +
           L"}</style>" + Repeat(10, [](int i) { return L"<p id=p" + std::to_wstring(i) + L">text</p>"; });
}

// A real page's size and make-up: a changelog of 25,000 entries on one
// page, each with a link of its own and a piece of code, 3.6 million
// characters.
inline std::wstring LongChangelog() {
    return L"<style>body{font-family:Tahoma}h2{margin:1em 0 .3em}code{background:#eee}li{margin:2px 0}</style>" +
           Repeat(250, [](int v) {
               return L"<h2>Version 3." + std::to_wstring(v) + L"</h2><ul>" + Repeat(100, [v](int i) {
                          const std::wstring n = std::to_wstring(v * 100 + i);
                          return L"<li><a href=\"https://tracker.example.org/issues/" + n + L"\">#" + n +
                                 L"</a> Fixed the reading of <code>feed_" + n +
                                 L"</code> when its last entry has no date</li>";
                      }) +
                      L"</ul>";
           });
}

// The review's hostile pages, a few megabytes of source at most each.
inline std::vector<Page> Pages() {
    return {
        // Decorations four million pixels tall: every line's are filed in
        // every band of the page.
        {"tall decorations", NestedDecorations(L"padding:4000000px 0", 2700)},
        {"decorations x lines", NestedDecorations(L"", 19000)},
        {"many bodies", Repeat(250000, [](int i) { return L"<body z" + std::to_wstring(250000 - i) + L">"; }) +
                            L"<p>text</p>"},
        {"declarations", L"<style>" + Repeat(1001, [](int i) { return std::wstring(i ? L",a" : L"a"); }) + L"{" +
                             Repeat(20000, [](int i) { return std::wstring(i % 2 ? L"color:red;" : L"color:blue;"); }) +
                             L"}</style>" +
                             Repeat(10, [](int i) { return L"<a href=\"l" + std::to_wstring(i) + L"\">link</a> "; })},
        {"distinct faces", Repeat(124000, [](int i) { return L"<i style=font-family:f" + std::to_wstring(i) + L">x</i>"; })},
        {"distinct sizes", Repeat(20000, [](int i) {
             return L"<i style=font-size:" + std::to_wstring(1 + i % 4000) + L"px;font-weight:" +
                    std::to_wstring(100 * (1 + i / 4000)) + L">x</i>";
         })},
        {"pre lines", L"<pre>" + std::wstring(4000000, L'\n') + L"</pre>"},
        {"lines beside floats",
         L"<div style=width:100000px>" +
             Repeat(1000, [](int) { return std::wstring(L"<div style=float:left;width:1px;height:4000000px></div>"); }) +
             L"<pre>" + std::wstring(4000000, L'\n') + L"</pre></div>"},
        {"one-word lines", L"<div style=\"width:1px\">" + Repeat(2000000, [](int) { return std::wstring(L"w "); }) + L"</div>"},
        {"picture sources",
         Repeat(50000, [](int i) { return L"<img src=\"p" + std::to_wstring(i) + L"\" width=1 height=1>"; }) +
             L"<p>text</p>"},
        // More floats beside one line than a page may stand there.
        {"floats", L"<p>" + Repeat(50000, [](int) { return std::wstring(L"<img src=dot align=left width=1 height=1>"); }) +
                       L"</p><p>text</p>"},
        // Shorthands whose values run to half a million characters.
        {"long background", LongDeclaration(L"background", L"red")},
        {"long border", LongDeclaration(L"border", L"1px")},
        {"long margin", LongDeclaration(L"margin", L"1px")},
        // A thousand references to a property of a million characters.
        {"long references", L"<style>:root{--long:" + std::wstring(1 << 20, L'a') + L"}</style>" +
                                Repeat(1000, [](int i) { return L"<i id=i" + std::to_wstring(i) + L" style=color:var(--long)>x</i>"; })},
        // Style sheets of millions of characters: many rules, long groups
        // of selectors, long chains of them.
        {"long style sheet", L"<style>" + Repeat(160000, [](int i) { return L".c" + std::to_wstring(i) + L" a{color:red}"; }) +
                                 L"</style><p><a href=x>link</a></p>"},
        {"long selector groups", L"<style>" + Repeat(1500000, [](int i) { return std::wstring(i ? L",b" : L"b"); }) +
                                     L"{color:red}</style><p><b>bold</b></p>"},
        {"long selector chains", L"<style>" + Repeat(10, [](int) {
             return Repeat(30000, [](int) { return std::wstring(L"div "); }) + L"b{color:red}";
         }) + L"</style><div><p><b>bold</b></p></div>"},
        // One word of four million characters on one line.
        {"long word", L"<p>" + std::wstring(4000000, L'x') + L"</p>"},
        // 190 inline-blocks one inside the other round 20,000 one-word
        // lines: each line is moved by every block round it.
        {"nested inline-blocks", Repeat(190, [](int) { return std::wstring(L"<span style=display:inline-block>"); }) +
                                     L"<div style=width:1px>" + Repeat(20000, [](int) { return std::wstring(L"w "); }) + L"</div>"},
    };
}

}  // namespace hostile
