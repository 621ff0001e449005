// The article's HTML pages: the page the content page's viewer shows, and
// the page saved to the archive folder. The content page and the main page
// call these; the banner, the viewer and the navigation bar stay theirs.
#pragma once

#include "core/ListRecords.h"

#include <cstdint>
#include <string>

// What a page takes besides the article: the application's style sheet and
// the language texts "no_text" and "links".
struct ArticlePageTexts {
    std::wstring stylesheet;
    std::wstring noText;
    std::wstring links;
};

// The end of an article page for a banner kind: 1 a picture banner, 2 an
// HTML banner; 0 (no banner) gives an empty fragment.
std::wstring ArticleBannerFragment(int32_t bannerKind);

// The page for the article viewer: an archived article's saved page when it
// has a non-empty one, otherwise the page built from the record and the
// full text, ending with the banner fragment (or "<br>" without one).
std::wstring BuildArticleViewerPage(const ArticleRecord& article, bool archived, const ArticlePageTexts& texts,
                                    const std::wstring& bannerFragment);

// The page saved to the archive (no banner).
std::wstring BuildArchivedArticlePage(const ArticleRecord& article, const ArticlePageTexts& texts);

// Writes the page in code page 1251, characters that the code page lacks as
// numeric character references, under a temporary name first; 1 when the
// whole file is in place, else 0 (the old file, if any, stays).
int32_t WriteArchivedArticlePage(const std::wstring& path, const std::wstring& page);

// An archived page read back (code page 1251); empty when the file is
// missing, unreadable or empty.
std::wstring ReadArchivedArticlePage(const std::wstring& path);
