// Damaged pages through the viewer's layout engine: the program's own pages
// (articles, archived pages, about, help, banners) cut and spoiled by a
// seeded mutator, then laid out, hit and painted. Nothing may crash or hang;
// a watchdog ends the run when one takes too long.
#include "ui/ArticlePageBuilder.h"

#include "Watchdog.h"
#include "platform/html/HtmlDocument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> Pages() {
    ArticleRecord article;
    article.id = 555555;  // no text file: the "no text" note
    article.galleryId = 3;
    article.innerUrl = L"http://h/p.jpg";
    article.photoOwner = L"Фото: ТАСС";
    article.title = L"Заголовок";
    article.subtitle = L"Подзаголовок";
    article.shortDesc = L"Вводка &laquo;цитата&raquo;";
    article.author = L"Автор";
    article.pagers = {{1, 1}, {555555, 2}, {3, 3}};
    article.themes = {{11, L"Тема \"один\"", 1, L""}};
    ArticlePageTexts texts = {L"<style type=\"text/css\">body{font-size:10pt;margin:4px}.title{font-weight:bold}"
                              L"@media screen{.autor{font-style:italic}} a{color:#1a5fb4}</style>",
                              L"Нет текста", L"Ссылки:"};
    std::wstring about =
        L"<html><head><title>О программе</title></head><body><center><img src=\"tlvlogo.gif\"><br>"
        L"<b>Норвейл</b> 1.0<br><table width=\"100%\" border=1><tr><td width=\"40%\">Телефон</td>"
        L"<td><a href=\"tel:+74950000000\">+7 495 000-00-00</a></td></tr><tr><td colspan=2 align=right>"
        L"<a href=\"http://example.org/\">example.org</a></td></tr></table></center></body></html>";
    std::wstring help =
        L"<html><body><h1>Помощь</h1><h2>Разделы</h2><ul><li>Новости<li>Рубрики<ol><li>один<li>два</ol>"
        L"</ul><p>Абзац <i>курсив</i> <u>подчёркнутый</u> <font color=red size=+1>шрифт</font></p>"
        L"<pre>  код\n\tстрока</pre><blockquote>цитата</blockquote><hr><p style=\"line-height:2;"
        L"background:#eee url(bg.png)\">конец</p></body></html>";
    std::wstring banner =
        L"<html><body style=\"margin: 0px;\"><div style=\"background-image:url('advhtml:http://b/x.png');"
        L"width:300px;height:50px\"><img src=\"advhtml:http://b/y.png\" width=50 height=50>"
        L"<a href=\"sms:1234?body=x\">SMS</a></div></body></html>";
    return {BuildArticleViewerPage(article, false, texts, ArticleBannerFragment(1)),
            BuildArchivedArticlePage(article, texts), about, help, banner};
}

std::wstring Mutate(const std::wstring& page, std::mt19937& random) {
    std::wstring out = page;
    auto at = [&]() { return std::uniform_int_distribution<size_t>(0, out.size())(random); };
    int steps = std::uniform_int_distribution<int>(1, 4)(random);
    for (int i = 0; i < steps; ++i) {
        switch (std::uniform_int_distribution<int>(0, 9)(random)) {
            case 0: out.resize(at()); break;
            case 1: out.insert(at(), L"<"); break;
            case 2: out.insert(at(), L"\""); break;
            case 3: out.insert(at(), L"'"); break;
            case 4: out.insert(at(), L"&#"); break;
            case 5: out.insert(at(), L"<!--"); break;
            case 6: {
                std::wstring deep;
                const wchar_t* open = std::uniform_int_distribution<int>(0, 1)(random) ? L"<div>" : L"<table><tr><td><b>";
                for (int n = 0; n < 3000; ++n) deep += open;
                out.insert(at(), deep);
                break;
            }
            case 7: {
                size_t from = at(), length = std::uniform_int_distribution<size_t>(0, 200)(random);
                out.erase(from, length);
                break;
            }
            case 8: {  // margins that pull a box, or the page's end, upwards
                const std::wstring margin = std::to_wstring(-std::uniform_int_distribution<int>(1, 100000)(random));
                if (std::uniform_int_distribution<int>(0, 1)(random)) {
                    // First, so that the page's own <body> does not set the style first.
                    out.insert(0, L"<body style=\"margin:" + margin + L"px\">");
                } else {
                    out.insert(at(), L"<div style=\"margin:0 0 " + margin + L"px " + margin + L"px\">x</div>");
                }
                break;
            }
            default: {
                size_t from = at();
                out.insert(at(), out.substr(from, 300));
                break;
            }
        }
    }
    return out;
}

// A 480 x 640 screen of 32-bit pixels to paint into.
struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Canvas() {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 480;
        info.bmiHeader.biHeight = -640;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

TEST(HtmlMutationTest, DamagedPagesAreLaidOutHitAndPaintedWithoutHarm) {
    const std::vector<std::wstring> pages = Pages();
    Canvas canvas;
    HDC dc = canvas.dc;
    HBITMAP picture = CreateCompatibleBitmap(dc, 8, 8);

    Watchdog watchdog(240000);
    std::mt19937 random(20261214);
    int laidOut = 0;
    // One document for every round, as a viewer keeps one: each page is
    // built in the memory of the one before, sometimes after the viewer's
    // empty document in between.
    html::HtmlDocument document;
    for (size_t p = 0; p < pages.size(); ++p) {
        for (int round = 0; round < 120; ++round) {
            watchdog.current = "page " + std::to_string(p) + " round " + std::to_string(round);
            const std::wstring damaged = Mutate(pages[p], random);
            if (std::uniform_int_distribution<int>(0, 1)(random)) document.Load(std::wstring(), 192);
            document.Load(damaged, 192);
            for (size_t i = 0; i < document.Pictures().size(); i += 2) document.SetPicture(i, picture, 16, 16);
            document.Layout(480, 640, 0);
            const int height = document.Height();
            ASSERT_GE(height, 0);
            for (int y = 0; y < height && y < 4000; y += 37) {
                for (int x = 0; x < 480; x += 61) document.LinkAt(x, y);
            }
            document.Paint(dc, {0, 0, 480, 640}, 0);
            document.Paint(dc, {0, 0, 480, 640}, height / 2);
            ++laidOut;
        }
    }
    EXPECT_EQ(laidOut, 600);
    DeleteObject(picture);
}

// How many more GDI objects the process may make: the count of those it
// holds, seen from the other side (Wine answers GetGuiResources with 0).
size_t FreeGdiObjects() {
    std::vector<HRGN> made;
    while (HRGN region = CreateRectRgn(0, 0, 1, 1)) made.push_back(region);
    for (HRGN region : made) DeleteObject(region);
    return made.size();
}

std::wstring Repeat(int count, const std::function<std::wstring(int)>& part) {
    std::wstring text;
    for (int i = 0; i < count; ++i) text += part(i);
    return text;
}

// Pages made to exhaust the engine: each must be laid out and painted in
// bounded time, and leave no GDI object behind once it is gone.
TEST(HtmlMutationTest, HostilePagesFinishAndGiveBackTheirGdiObjects) {
    struct Page {
        const char* name;
        std::wstring source;
        int paints = 2;  // screens painted, a screen apart
    } pages[] = {
        {"nested @media", L"<style>" + Repeat(50000, [](int) { return std::wstring(L"@media all and (min-width:1px){"); }) +
                              L"p{color:red}</style><p>x</p>"},
        {"large table", L"<table border=1>" + Repeat(300, [](int) {
                            return L"<tr>" + Repeat(300, [](int c) { return L"<td>" + std::to_wstring(c); });
                        }) + L"</table>"},
        {"many attributes", L"<p " + Repeat(200000, [](int i) { return L"a" + std::to_wstring(i) + L"=1 "; }) +
                                L"style=\"color:red\">x</p>"},
        {"many classes", L"<style>" + Repeat(3000, [](int i) { return L".c" + std::to_wstring(i) + L"{color:#00ff00}"; }) +
                             L"</style>" + Repeat(600, [](int p) {
                                 return L"<p id=\"p" + std::to_wstring(p) + L"\" class=\"" +
                                        Repeat(3000, [](int i) { return L"c" + std::to_wstring(i) + L" "; }) + L"\">text</p>";
                             })},
        {"many fonts", Repeat(70000, [](int i) {
             return L"<span style=\"font-style:" + std::wstring(i % 2 ? L"italic" : L"normal") +
                    L";font-weight:" + std::to_wstring(100 * (1 + i / 2 % 9)) + L";font-size:" +
                    std::to_wstring(1 + i / 18 % 100) + L"px;font-family:f" + std::to_wstring(i / 1800) + L"\">x</span>";
         })},
        {"tiny tiles", L"<div style=\"background:url(dot.png);height:100000px\"></div>", 100},
    };
    Canvas canvas;
    HDC dc = canvas.dc;
    HBITMAP dot = CreateCompatibleBitmap(dc, 1, 1);
    const size_t freeAtStart = FreeGdiObjects();

    for (const auto& page : pages) {
        // The budget bounds each page to about a second's work on a quiet
        // machine; sixty seconds leave room for a busy one and still catch
        // work that the budget does not count.
        Watchdog watchdog(60000);
        watchdog.current = page.name;
        {
            html::HtmlDocument document;
            document.Load(page.source, 192);
            for (size_t i = 0; i < document.Pictures().size(); ++i) document.SetPicture(i, dot, 1, 1);
            document.Layout(480, 640, 0);
            EXPECT_GT(document.Height(), 0) << page.name;
            for (int i = 0; i < page.paints; ++i) document.Paint(dc, {0, 0, 480, 640}, i * 640);
            // While the page is shown the rest of the program can still draw.
            EXPECT_GT(FreeGdiObjects(), freeAtStart - 1000) << page.name;
        }
        EXPECT_EQ(FreeGdiObjects(), freeAtStart) << page.name;
    }
    DeleteObject(dot);
}

}  // namespace
