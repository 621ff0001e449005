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
    };
}

}  // namespace hostile
