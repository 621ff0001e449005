/*
 * Builds an article's HTML from its record, its full-text file and the language texts, either for
 * the viewer or for saving in the archive, and moves saved pages to and from disk in code page
 * 1251. Both builders share PageHead, OwnerBlock, Pager and Themes. The viewer page prefers an
 * archived article's saved page when one reads back non-empty, and it ends with the banner
 * fragment. Only the picture URL and the theme names inside attributes are escaped; titles,
 * descriptions and the text go in as they stand. Before writing, characters outside code page 1251
 * become numeric references, so the conversion loses none of them, and read back they stay as
 * references for the page to show.
 */
#include "ui/ArticlePageBuilder.h"

#include "core/ArticleFiles.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"

#include <windows.h>

namespace {

// Values that the page puts inside attribute quotes. The other texts stay
// as they are: they carry entities meant to show.
std::wstring AttributeValue(const std::wstring& text) {
    // Every & is escaped, so an entity already in the text, such as &amp;, becomes &amp;amp;; a
    // value a"b becomes a&quot;b.
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'"': out += L"&quot;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// The article's full text file taken as UTF-16 text; false when it cannot
// be read (an odd last byte is dropped).
bool ReadArticleText(int32_t id, std::wstring& text) {
    std::string bytes;
    if (!ReadWholeFile(ArticleTextPath(id), bytes)) return false;
    // The byte count is halved with truncation (7 bytes give 3 characters), and the bytes are
    // copied without any conversion.
    text.assign(bytes.size() / sizeof(wchar_t), L'\0');
    // The guard keeps &text[0] away from an empty string: an empty or one-byte file gives empty
    // text and still returns true.
    if (!text.empty()) memcpy(&text[0], bytes.data(), text.size() * sizeof(wchar_t));
    return true;
}

// descriptionTag is the element around the short description: div on the viewer page, span on the
// archived page. The style sheet text goes in raw right after <html>.
std::wstring PageHead(const ArticleRecord& article, const ArticlePageTexts& texts, const wchar_t* descriptionTag) {
    std::wstring tag(descriptionTag);
    return L"<html>" + texts.stylesheet + L"<BODY ><div class=\"title\">" + article.title +
           L"</div><br><br><div class=\"subtitle\">" + article.subtitle + L"</div><br><br><" + tag +
           L" class=\"vvodka\">" + article.shortDesc + L"</" + tag + L"><br>";
}

std::wstring OwnerBlock(const ArticleRecord& article) {
    // An owner text of zero or one character gives no block, which is the same length test that
    // innerUrl gets.
    if (article.photoOwner.size() <= 1) return std::wstring();
    return L"<div align=\"center\"><span class=\"photo\">" + article.photoOwner + L"</span></div><br>";
}

std::wstring Pager(const ArticleRecord& article) {
    const auto& pagers = article.pagers;
    if (pagers.empty()) return std::wstring();
    // current is the last page whose id matches the article; when none matches it stays 0 and the
    // article shows as page 1. Example: pager ids 10, 11 and 12 with article 11 give current 1,
    // links to 10 and 12, and the text 2/3.
    size_t current = 0;
    for (size_t i = 0; i < pagers.size(); ++i) {
        if (pagers[i].id == article.id) current = i;
    }
    std::wstring out =
        L"<br style=\"display:block;\"><br style=\"display:block;\"><div align=\"center\"><table border=0><tr><td>";
    if (current > 0) {
        out += L"<a href=\"doc://" + std::to_wstring(pagers[current - 1].id) + L"\"><img src=\"pgl\"></a>&nbsp;";
    }
    out += L"&nbsp;</td><td><span class=\"title\">" + std::to_wstring(current + 1) + L"/" +
           std::to_wstring(pagers.size()) + L"</span>&nbsp;</td><td>&nbsp;";
    if (current + 1 < pagers.size()) {
        out += L"<a href=\"doc://" + std::to_wstring(pagers[current + 1].id) + L"\"><img src=\"pgr\"></a>";
    }
    return out + L"</td></tr></table></div><br style=\"display:block;\">";
}

std::wstring Themes(const ArticleRecord& article, const ArticlePageTexts& texts, const wchar_t* after) {
    // Each theme links to the:<id>|<name>, with the name escaped in the href and raw as the link
    // text; after follows every link.
    if (article.themes.empty()) return std::wstring();
    std::wstring out = L"<br style=\"display:block;\"><div class=\"paragraph\">" + texts.links;
    for (const auto& theme : article.themes) {
        out += L"<br style=\"display:block;\">&nbsp;<a href=\"the:" + std::to_wstring(theme.id) + L"|" +
               AttributeValue(theme.name) + L"\">" + theme.name + L"</a>" + after;
    }
    return out + L"</div>";
}

// Characters that code page 1251 cannot hold, as "&#N;".
std::wstring WithReferencesOutside1251(const std::wstring& page) {
    // ASCII passes unchanged. A high surrogate followed by a low one becomes a single reference:
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as &#128512;.
    std::wstring out;
    out.reserve(page.size());
    for (size_t i = 0; i < page.size(); ++i) {
        wchar_t c = page[i];
        if (c < 0x80) {
            out += c;
            continue;
        }
        unsigned code = c;
        bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < page.size() && page[i + 1] >= 0xDC00 && page[i + 1] <= 0xDFFF;
        if (pair) {
            code = 0x10000 + ((c - 0xD800) << 10) + (page[i + 1] - 0xDC00);
            ++i;
        } else {
            char bytes[4];
            BOOL lossy = FALSE;
            // Any other character is converted alone with best-fit mapping turned off, and only an
            // exact one-byte result keeps it. Everything else, lone surrogates included, becomes
            // &#code;, so U+00E9 becomes &#233;.
            int n = WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, &c, 1, bytes, sizeof(bytes), nullptr, &lossy);
            if (n == 1 && !lossy) {
                out += c;
                continue;
            }
        }
        out += L"&#" + std::to_wstring(code) + L";";
    }
    return out;
}

}  // namespace

// Kind 1 centres the adv: image link and kind 2 leaves it unaligned; any other value gives an
// empty fragment.
std::wstring ArticleBannerFragment(int32_t bannerKind) {
    if (bannerKind == 1) {
        return L"<br><br><div align=\"center\"><a href=\"adv:\"><img  src=\"adv:\"></a></div>";
    }
    if (bannerKind == 2) return L"<br><br><div><a href=\"adv:\"><img src=\"adv:\"></a></div>";
    return std::wstring();
}

std::wstring BuildArticleViewerPage(const ArticleRecord& article, bool archived, const ArticlePageTexts& texts,
                                    const std::wstring& bannerFragment) {
    // An archived article whose saved page reads back empty falls through to a freshly built page.
    if (archived) {
        std::wstring saved = ReadArchivedArticlePage(ArchivedPagePath(article.id));
        if (!saved.empty()) return saved;
    }
    std::wstring page = PageHead(article, texts, L"div");
    // An innerUrl longer than one character adds the picture and the photo count, both linking to
    // gal:<galleryId>. The owner block only ever appears together with a picture.
    if (article.innerUrl.size() > 1) {
        const std::wstring gallery = std::to_wstring(article.galleryId);
        page += L"<div align=\"center\"><a href=\"gal:" + gallery + L"\"><img src=\"img:" +
                AttributeValue(article.innerUrl) + L"\"></a><br style=\"display:block;\"><a href=\"gal:" + gallery +
                L"\"><img src=\"photo\"></a>&nbsp;" + std::to_wstring(article.photoCount) + L"</div>";
        page += OwnerBlock(article);
    }
    std::wstring body;
    // When the text file is missing, a rule and the noText message take its place.
    if (ReadArticleText(article.id, body)) {
        page += body;
    } else {
        page += L"<hr><br style=\"display:block;\"><span>" + texts.noText + L"</span>";
    }
    page += L"<span class=\"autor\">" + article.author + L"</span>";
    page += Pager(article);
    page += Themes(article, texts, L"&nbsp;");
    page += L"<br style=\"display:block;\">";
    page += bannerFragment.empty() ? std::wstring(L"<br>") : bannerFragment;
    return page + L"</BODY></html>";
}

// Differs from the viewer page: the description sits in a span, the photo icon is not a link, a
// missing text gives an empty paragraph, there is no banner, and the theme links have nothing
// after them.
std::wstring BuildArchivedArticlePage(const ArticleRecord& article, const ArticlePageTexts& texts) {
    std::wstring page = PageHead(article, texts, L"span") + L"<br>";
    if (article.innerUrl.size() > 1) {
        page += L"<div align=\"center\"><a href=\"gal:" + std::to_wstring(article.galleryId) + L"\"><img src=\"img:" +
                AttributeValue(article.innerUrl) + L"\"></a>&nbsp;<img src=\"photo\">&nbsp;" +
                std::to_wstring(article.photoCount) + L"</div>";
        page += OwnerBlock(article);
    }
    std::wstring body;
    page += ReadArticleText(article.id, body) ? body : std::wstring(L"<p></p>");
    page += L"<br><br><span class=\"autor\">" + article.author + L"</span><br>";
    page += Pager(article);
    page += Themes(article, texts, L"");
    return page + L"</BODY></html>";
}

int32_t WriteArchivedArticlePage(const std::wstring& path, const std::wstring& page) {
    std::string bytes = WideToAnsi(WithReferencesOutside1251(page), 1251);
    // An empty conversion counts as failure, so an empty page, or one whose conversion yields
    // nothing, writes no file and returns 0.
    if (bytes.empty()) return 0;
    return WriteWholeFile(path, bytes) ? 1 : 0;
}

std::wstring ReadArchivedArticlePage(const std::wstring& path) {
    std::string bytes;
    // Missing, unreadable and empty files all give an empty string, which BuildArticleViewerPage
    // takes to mean no saved page.
    if (!ReadWholeFile(path, bytes) || bytes.empty()) return std::wstring();
    return AnsiToWide(bytes, 1251);
}
