// The article pages: the viewer's page and the archived page, byte for byte,
// their edge cases, and what the archive file keeps.
#include "ui/ArticlePageBuilder.h"

#include "ScratchFolder.h"
#include "core/Options.h"
#include "platform/html/HtmlDocument.h"

#include <gtest/gtest.h>

namespace {

// Points the options' program and documents folders into a scratch folder. The builders then read
// bodies from data\d<id> and archives go to docs.
class ArticlePageTest : public testing::Test {
protected:
    ArticlePageTest() {
        folder_.MakeFolder(L"data");
        folder_.MakeFolder(L"docs");
        GetOptions().SetProgramFolder(folder_.Path());
        GetOptions().SetDocumentsFolder(folder_.Path() + L"\\docs");
        // In order: the page's style, the text shown when the body is missing, and the heading of
        // the related links.
        texts_ = {L"<style>p{}</style>", L"Текст не загружен", L"Ссылки по теме:"};
    }

    // Writes the string's raw UTF-16 bytes with no byte order mark, the form the builders read.
    void WriteText(int id, const std::wstring& text) {
        folder_.WriteBytes(L"data\\d" + std::to_wstring(id),
                           std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
    }

    // Its inner URL holds & and ", and a theme title holds quotes, which must be escaped in
    // attributes. The title's entities must pass unchanged. The article is the second of three
    // pagers.
    static ArticleRecord Article() {
        ArticleRecord a;
        a.id = 1001;
        a.galleryId = 7;
        a.innerUrl = L"http://h/p.jpg?a=1&b=\"2\"";
        a.photoOwner = L"Фото: А. Б.";
        a.title = L"Заголовок &laquo;в&raquo;";
        a.subtitle = L"Подзаголовок";
        a.shortDesc = L"Вводка";
        a.author = L"Автор";
        a.photoCount = 5;
        a.pagers = {{1002, 1}, {1001, 2}, {1004, 3}};
        a.themes = {{11, L"Выборы \"мэра\"", 1, L""}, {12, L"Бюджет", 1, L""}};
        return a;
    }

    ScratchFolder folder_;
    ArticlePageTexts texts_;
};

TEST_F(ArticlePageTest, ViewerPageIsAssembledExactly) {
    WriteText(1001, L"<p>Тело</p>");
    const std::wstring expected =
        L"<html><style>p{}</style><BODY ><div class=\"title\">Заголовок &laquo;в&raquo;</div><br><br>"
        L"<div class=\"subtitle\">Подзаголовок</div><br><br><div class=\"vvodka\">Вводка</div><br>"
        L"<div align=\"center\"><a href=\"gal:7\"><img src=\"img:http://h/p.jpg?a=1&amp;b=&quot;2&quot;\"></a>"
        L"<br style=\"display:block;\"><a href=\"gal:7\"><img src=\"photo\"></a>&nbsp;5</div>"
        L"<div align=\"center\"><span class=\"photo\">Фото: А. Б.</span></div><br>"
        L"<p>Тело</p><span class=\"autor\">Автор</span>"
        L"<br style=\"display:block;\"><br style=\"display:block;\"><div align=\"center\"><table border=0><tr>"
        L"<td><a href=\"doc://1002\"><img src=\"pgl\"></a>&nbsp;&nbsp;</td><td><span class=\"title\">2/3</span>"
        L"&nbsp;</td><td>&nbsp;<a href=\"doc://1004\"><img src=\"pgr\"></a></td></tr></table></div>"
        L"<br style=\"display:block;\">"
        L"<br style=\"display:block;\"><div class=\"paragraph\">Ссылки по теме:"
        L"<br style=\"display:block;\">&nbsp;<a href=\"the:11|Выборы &quot;мэра&quot;\">Выборы \"мэра\"</a>&nbsp;"
        L"<br style=\"display:block;\">&nbsp;<a href=\"the:12|Бюджет\">Бюджет</a>&nbsp;</div>"
        L"<br style=\"display:block;\"><br><br><div align=\"center\"><a href=\"adv:\"><img  src=\"adv:\"></a></div>"
        L"</BODY></html>";
    // In attributes & and " become &amp; and &quot;, while link text keeps its raw quotes. Pager
    // 2/3 links left to 1002 and right to 1004. Banner 1 is a centred div with a doubled space
    // before src.
    EXPECT_EQ(BuildArticleViewerPage(Article(), false, texts_, ArticleBannerFragment(1)), expected);
    // Banner 2 has no centring; 0 adds nothing.
    EXPECT_EQ(ArticleBannerFragment(2), L"<br><br><div><a href=\"adv:\"><img src=\"adv:\"></a></div>");
    EXPECT_EQ(ArticleBannerFragment(0), L"");
}

TEST_F(ArticlePageTest, ArchivePageIsAssembledExactly) {
    ArticleRecord a = Article();
    a.pagers.clear();
    a.themes.resize(1);
    const std::wstring expected =
        L"<html><style>p{}</style><BODY ><div class=\"title\">Заголовок &laquo;в&raquo;</div><br><br>"
        L"<div class=\"subtitle\">Подзаголовок</div><br><br><span class=\"vvodka\">Вводка</span><br><br>"
        L"<div align=\"center\"><a href=\"gal:7\"><img src=\"img:http://h/p.jpg?a=1&amp;b=&quot;2&quot;\"></a>"
        L"&nbsp;<img src=\"photo\">&nbsp;5</div>"
        L"<div align=\"center\"><span class=\"photo\">Фото: А. Б.</span></div><br>"
        L"<p></p><br><br><span class=\"autor\">Автор</span><br>"
        L"<br style=\"display:block;\"><div class=\"paragraph\">Ссылки по теме:"
        L"<br style=\"display:block;\">&nbsp;<a href=\"the:11|Выборы &quot;мэра&quot;\">Выборы \"мэра\"</a></div>"
        L"</BODY></html>";
    // The archived page has no pager table and no banner, writes the lead as a span, and leaves
    // the body as an empty paragraph.
    EXPECT_EQ(BuildArchivedArticlePage(a, texts_), expected);
}

// One pager reads 1/1 with neither arrow. First of two shows only the right arrow. A missing body
// gives the rule and the not-loaded text with no pager table. When the article's id appears twice,
// the counter reads 2/3 and the left arrow links to 1001.
TEST_F(ArticlePageTest, PagersGalleriesTextsAndBannersFollowTheirCases) {
    struct Case {
        std::vector<ArticlePager> pagers;
        std::wstring innerUrl;
        bool text;
        int banner;
        std::vector<std::wstring> present, absent;
    } cases[] = {
        {{{1001, 1}}, L"x", true, 0, {L">1/1<", L"</div><br style=\"display:block;\"><br></BODY>"}, {L"pgl", L"pgr", L"gal:"}},
        {{{1002, 1}, {1003, 2}}, L"", true, 2, {L">1/2<", L"doc://1003\"><img src=\"pgr\""}, {L"pgl", L"gal:"}},
        {{}, L"ab", false, 0, {L"<hr><br style=\"display:block;\"><span>Текст не загружен</span>", L"gal:7"}, {L"/1<", L"table"}},
        {{{1001, 1}, {1001, 2}, {1005, 3}}, L"", true, 1, {L">2/3<", L"doc://1001\"><img src=\"pgl\"", L"doc://1005"}, {}},
    };
    WriteText(1001, L"body");
    for (const auto& c : cases) {
        ArticleRecord a = Article();
        a.pagers = c.pagers;
        a.innerUrl = c.innerUrl;
        if (!c.text) DeleteFileW((folder_.Path() + L"\\data\\d1001").c_str());
        const std::wstring page = BuildArticleViewerPage(a, false, texts_, ArticleBannerFragment(c.banner));
        for (const auto& s : c.present) EXPECT_NE(page.find(s), std::wstring::npos) << s;
        for (const auto& s : c.absent) EXPECT_EQ(page.find(s), std::wstring::npos) << s;
    }
}

TEST_F(ArticlePageTest, OddLengthTextFileKeepsItsWholeCharacters) {
    // Five bytes: "A\0B\0" are two UTF-16 characters, and the lone trailing 'C' is half a
    // character, so the body reads "AB".
    std::string bytes("A\0B\0C", 5);
    folder_.WriteBytes(L"data\\d1001", bytes);
    const std::wstring page = BuildArticleViewerPage(Article(), false, texts_, L"");
    // An empty banner fragment adds nothing after the author.
    EXPECT_NE(page.find(L"</div><br>AB<span class=\"autor\">"), std::wstring::npos);
}

// What the archive file keeps comes back the same through the viewer's
// parser: apostrophes, double quotes and characters code page 1251 lacks.
TEST_F(ArticlePageTest, ArchiveFileRoundTripsQuotesAndForeignCharacters) {
    ArticleRecord a = Article();
    a.themes = {{11, L"Mayor's \"race\" 日本 😀 €", 1, L""}};
    a.innerUrl.clear();
    const std::wstring path = folder_.Path() + L"\\docs\\d1001.html";
    const std::wstring page = BuildArchivedArticlePage(a, texts_);
    // Returns 1 when written; a folder that does not exist gives 0, as checked at the end.
    ASSERT_EQ(WriteArchivedArticlePage(path, page), 1);
    const std::string bytes = folder_.ReadBytes(L"docs\\d1001.html");
    // The apostrophe is written as "&quote;". Characters outside code page 1251 become decimal
    // references, the emoji as one reference for its whole code point rather than two surrogates.
    EXPECT_NE(bytes.find("Mayor&quote;s"), std::string::npos);
    EXPECT_NE(bytes.find("&#26085;&#26412; &#128512;"), std::string::npos);
    EXPECT_EQ(bytes.find('?'), std::string::npos);  // nothing replaced by a default character

    // Archived: the viewer page is the saved file.
    const std::wstring shown = BuildArticleViewerPage(a, true, texts_, ArticleBannerFragment(1));
    EXPECT_EQ(shown.find(L"adv:"), std::wstring::npos);
    html::HtmlDocument document;
    // Laid out at 96 DPI on 480x640. The last link's href parses back to the theme's original
    // text.
    document.Load(shown, 96);
    document.Layout(480, 640, 0);
    const auto& links = document.Display().links;
    ASSERT_FALSE(links.empty());
    EXPECT_EQ(links.back(), L"the:11|Mayor's \"race\" 日本 😀 €");

    // A missing or empty saved page: built from the record.
    folder_.WriteBytes(L"docs\\d1001.html", "");
    EXPECT_NE(BuildArticleViewerPage(a, true, texts_, L"").find(L"<div class=\"vvodka\">"), std::wstring::npos);
    EXPECT_EQ(WriteArchivedArticlePage(folder_.Path() + L"\\missing\\d1.html", page), 0);
}

}  // namespace
