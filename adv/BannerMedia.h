// Banner pictures and banner HTML: the banner picture cache in "\stat"
// (StatFileName names a file after its address), downloads of what is
// missing, decoding for the screens and the full-screen banner, the choice
// of a banner's HTML for an orientation, and the preparation of banner HTML
// for the two viewers: the small HTML keeps its addresses (the banner view
// answers its picture requests from the cache), the big page has them turned
// into "advhtml:" references that the main page resolves to cache files.
//
// Nothing that the screens show downloads: the scheme thread caches every
// picture of a banner (FetchBannerImage, PrefetchBannerHtml,
// RewriteBannerHtml) before the banner counts as downloaded. The rest runs
// on the UI thread when a banner is shown or opened and takes pictures only
// from the cache; a picture that went missing makes its orientation count
// as not downloaded, so that the next scheme pass fetches it again.
//
// Errors of the scheme are reported to the service, never shown.
#pragma once

#include "core/BannerRecords.h"
#include "store/BannerDownloadSeam.h"

#include <windows.h>

#include <cstdint>
#include <string>

class CArgbSurface;
class CBanner;

// The cache file of the address: program folder + "\stat\" + StatFileName.
std::wstring StatFilePath(const std::wstring& url);

// Makes sure the picture of the address is cached, downloading it when it
// is missing and the device is online. fileName gets its cache name, or ""
// when it is neither cached nor downloadable. With load, the picture
// decoded on white (the caller owns it), none when it does not decode;
// without load, none.
HBITMAP FetchBannerImage(const std::wstring& url, std::wstring& fileName, bool load);

// The cached picture of a picture banner for the orientation (the other
// orientation's when this one has no address), stored in the orientation's
// slot, which owns it, and lent to the caller; none when it is not cached
// (its orientation then counts as not downloaded) or does not decode.
HBITMAP LoadBannerImages(CBanner& banner, int32_t portrait);

// The small (smallHtml nonzero) or big HTML of the orientation, the other
// orientation's when it is empty; reports a banner without any small HTML.
std::wstring PickBannerHtml(const BannerRecord& record, int32_t smallHtml, int32_t portrait);
// The orientation (1 portrait, 0 landscape) that the HTML PickBannerHtml
// gives was made for: the other one when the wanted one is empty.
int32_t PickedHtmlPortrait(const BannerRecord& record, int32_t smallHtml, int32_t portrait);

// Caches every picture that the pattern ("img src=", "background:url" or
// "background-image:url(") introduces in the HTML and records its use by
// the scheme kind; 1 when all are cached, 0 at the first that is not or
// whose address does not end.
int32_t PrefetchHtmlImages(const std::wstring& pattern, const std::wstring& html, int32_t schemeKind);
// The small HTML: 1 with every picture cached, else 0 with the HTML emptied.
int32_t PrefetchBannerHtml(std::wstring& html, int32_t schemeKind);
// The big page: caches its pictures and, when all are there, points them at
// the cache ("advhtml:"); wraps the page in any case. 1 rewritten, 0 not.
int32_t RewriteBannerHtml(std::wstring& html, int32_t schemeKind);

// The cached picture with its alpha channel, through the imaging factory;
// a new surface that the caller owns, or null.
CArgbSurface* LoadImageViaFactory(const std::wstring& url, std::wstring& fileName);
// Before the full-screen banner opens: decodes the graphics elements'
// missing pictures of both orientations from the cache. One that stays null
// draws nothing; an orientation whose pictures went missing from the cache
// counts as not downloaded.
void LoadGraphicsImages(CBanner& banner);

// What the store's banner download pass needs, made of the operations above.
BannerDownloadSeam AdvBannerDownloadSeam();
