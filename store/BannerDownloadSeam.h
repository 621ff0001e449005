// What the banner download pass needs from the network and the banner media
// code. The store calls neither: the advertising side installs these when it
// starts, and without them the pass does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct BannerDownloadSeam {
    std::function<bool()> isConnected;
    // Makes sure the picture of the address is in the banner picture cache;
    // fileName gets its cache file name, or "" when it is neither cached nor
    // downloadable.
    std::function<void(const std::wstring& url, std::wstring& fileName)> fetchImage;
    // The big HTML page of a banner: caches its pictures, points them at the
    // cache and wraps the page; 1 when every picture is cached.
    std::function<int32_t(std::wstring& html, int32_t schemeKind)> rewriteHtml;
    // The small HTML: caches its pictures; 0 (and the HTML emptied) when one
    // is missing.
    std::function<int32_t(std::wstring& html, int32_t schemeKind)> prefetchHtml;

    // Every operation is there.
    bool Complete() const { return isConnected && fetchImage && rewriteHtml && prefetchHtml; }
};

// Installs the media (an incomplete set removes them) and returns those
// installed before.
BannerDownloadSeam SetBannerDownloadSeam(BannerDownloadSeam media);

// A copy of the installed media, to be used without any lock held.
BannerDownloadSeam InstalledBannerDownloadSeam();
