/*
 * Keeps the banner picture cache in "\stat" filled and read. EnsureCached is the one download
 * path, shared by FetchBannerImage and PrefetchHtmlImages, and AdvBannerDownloadSeam hands these
 * scheme-thread operations to the store's download pass. The display-side loaders
 * (LoadBannerImages, LoadGraphicsImages, LoadImageViaFactory) only read files already cached; when
 * one is absent, TellPicturesMissing marks the orientation in the database. kPicturePatterns
 * drives both the prefetch and the rewrite of banner HTML, and the first pattern that fails stops
 * the walk.
 */
#include "adv/BannerMedia.h"

#include "adv/ArgbSurface.h"
#include "adv/Banner.h"
#include "core/ErrorReport.h"
#include "core/FileSystem.h"
#include "core/PictureLoading.h"
#include "core/SqliteException.h"
#include "core/TextUtils.h"
#include "platform/imaging/imaging.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "service/PictureCache.h"
#include "store/DbManager.h"

namespace {

// Sent after ReportPrefix when a banner's kind or its small HTML does not fit the scheme.
const wchar_t kSchemeFault[] = L"Ошибка при анализе схемы рекламы";
const wchar_t kNoPictureUrl[] = L"Ошибка: пустой url с картинкой для рекламы или не читаетя картинка по нему";
// Inserted by RewriteBannerHtml just after each picture reference's opening in the big page.
const wchar_t kAdvHtml[] = L"advhtml:";

// A picture reference in banner HTML: the address starts one character after
// the pattern (past the opening quote or parenthesis) and ends before the
// terminator. Prefetched and rewritten in this order.
struct PicturePattern {
    const wchar_t* pattern;
    wchar_t terminator;
};
const PicturePattern kPicturePatterns[] = {
    {L"img src=", L'"'},
    {L"background:url", L')'},
    {L"background-image:url(", L'\''},
};

// Example: 42 gives "BannerID = 42;", which a fault text then follows.
std::wstring ReportPrefix(int32_t bannerId) {
    return L"BannerID = " + IntToWString(bannerId) + L";";
}

// Downloads the address into its cache file when the file is missing; true
// when the file is there. Only a whole 2xx body is kept, and the identifying
// request headers go only to the service host (HttpGet).
bool EnsureCached(const std::wstring& url, const std::wstring& path) {
    // An existing file skips the network entirely, so a cached picture is never fetched again.
    if (FileExists(path)) return true;
    if (!IsConnected()) return false;
    std::wstring host;
    std::wstring target;
    // An address that SplitPictureUrl cannot split into host and target is never fetched.
    if (!SplitPictureUrl(url, host, target)) return false;
    std::string unused;
    // The body goes to the cache path; the reply text is not used, and any result other than 1
    // counts as not cached.
    return HttpGet(host, target, path, unused, CurrentRequestHeaders()) == 1;
}

IImage* CreateImage(IImagingFactory* factory, const std::wstring& path) {
    IImage* image = nullptr;
    if (FAILED(factory->CreateImageFromFile(path.c_str(), &image))) return nullptr;
    return image;
}

// A picture of the shown banner is missing from the cache. The screens'
// thread does not wait for a download: the orientation counts as not
// downloaded, and the scheme thread fetches it again at its next pass.
void TellPicturesMissing(const CBanner& banner, int32_t portrait) {
    try {
        // A database failure is traced and swallowed, so the display path that called this goes
        // on.
        GetDbManager()->SetBannerPicturesMissing(banner.schemeType, banner.record.BannerID, portrait);
    } catch (const CppSQLite3Exception& error) {
        TraceSqliteException(error);
    }
}

}  // namespace

std::wstring StatFilePath(const std::wstring& url) {
    return BannerPicturePath(url, L"\\stat\\");
}

HBITMAP FetchBannerImage(const std::wstring& url, std::wstring& fileName, bool load) {
    // The cache name is set first and cleared below when the file can be neither found nor
    // fetched.
    fileName = StatFileName(url);
    const std::wstring path = StatFilePath(url);
    if (!EnsureCached(url, path)) {
        fileName.clear();
        return nullptr;
    }
    // A file that does not decode stays: the scheme's clean-up removes it.
    return load ? LoadImageFile(path) : nullptr;
}

HBITMAP LoadBannerImages(CBanner& banner, int32_t portrait) {
    BannerRecord& record = banner.record;
    const std::wstring prefix = ReportPrefix(record.BannerID);
    // A banner that is not a picture kind is reported as a scheme fault, and nothing is loaded.
    if (!IsPictureBannerKind(record.BannerKind)) {
        SendErrorReport(prefix + kSchemeFault);
        return nullptr;
    }
    BannerImageSlot& wanted = portrait != 0 ? record.portrait : record.landscape;
    const BannerImageSlot& other = portrait != 0 ? record.landscape : record.portrait;
    std::wstring url = wanted.ImageURL;
    int32_t source = portrait != 0 ? 1 : 0;
    // Example: a portrait request with an empty ImageURL takes ImageURL_L, and source becomes 0;
    // with both addresses empty nothing loads.
    if (url.empty()) {
        // A banner shown in the one orientation whose pictures came is no
        // fault; an address that the scheme left empty is.
        if (!wanted.awaitsDownload) SendErrorReport(prefix + kNoPictureUrl);
        url = other.ImageURL;
        source = 1 - source;
        if (url.empty()) return nullptr;
    }
    const std::wstring path = StatFilePath(url);
    if (!FileExists(path)) {
        // Marks the orientation whose address was used (source), which can differ from the one
        // asked for.
        TellPicturesMissing(banner, source);
        return nullptr;
    }
    const HBITMAP picture = LoadImageFile(path);
    if (picture == nullptr) return nullptr;
    // The slot owns one picture at a time: an earlier one is freed, and a picture taken from the
    // other orientation's address still lands in the wanted slot.
    const HBITMAP earlier = wanted.picture;
    if (earlier != nullptr) DeleteObject(earlier);
    wanted.picture = picture;
    return picture;
}

namespace {

const std::wstring& OrientationHtml(const BannerRecord& record, int32_t smallHtml, int32_t portrait) {
    // The "1" fields hold the small HTML and the "2" fields the big one; the "_L" fields are the
    // landscape versions.
    if (portrait != 0) return smallHtml != 0 ? record.bannerhtml1 : record.bannerhtml2;
    return smallHtml != 0 ? record.bannerhtml1_L : record.bannerhtml2_L;
}

}  // namespace

int32_t PickedHtmlPortrait(const BannerRecord& record, int32_t smallHtml, int32_t portrait) {
    const int32_t wanted = portrait != 0 ? 1 : 0;
    // Example: portrait 5 gives wanted 1; an empty bannerhtml1 turns the answer into 0, whether or
    // not the landscape text is empty too.
    return OrientationHtml(record, smallHtml, wanted).empty() ? 1 - wanted : wanted;
}

std::wstring PickBannerHtml(const BannerRecord& record, int32_t smallHtml, int32_t portrait) {
    // Reported when both small texts are empty, even when the big HTML is asked for; the chosen
    // text, possibly empty, is still returned.
    if (record.bannerhtml1.empty() && record.bannerhtml1_L.empty()) {
        SendErrorReport(ReportPrefix(record.BannerID) + kSchemeFault);
    }
    return OrientationHtml(record, smallHtml, PickedHtmlPortrait(record, smallHtml, portrait));
}

int32_t PrefetchHtmlImages(const std::wstring& pattern, const std::wstring& html, int32_t schemeKind) {
    const PicturePattern* known = nullptr;
    for (const PicturePattern& candidate : kPicturePatterns) {
        // Only the three known patterns are accepted, since each needs its terminator; any other
        // pattern gives 0.
        if (pattern == candidate.pattern) known = &candidate;
    }
    if (known == nullptr) return 0;
    size_t from = 0;
    for (;;) {
        const size_t at = html.find(pattern, from);
        // No further occurrence means every reference found so far is cached, so HTML without any
        // reference gives 1.
        if (at == std::wstring::npos) return 1;
        const size_t start = at + pattern.size() + 1;
        // A start past the end of the text skips the search and counts as an unterminated address.
        const size_t end = start <= html.size() ? html.find(known->terminator, start) : std::wstring::npos;
        // A missing terminator or an empty address fails the whole HTML.
        if (end == std::wstring::npos || end == start) return 0;
        const std::wstring url = html.substr(start, end - start);
        if (!EnsureCached(url, StatFilePath(url))) return 0;
        // Records the cache file's name under the scheme kind once the file is there.
        GetDbManager()->RegisterSchemeImage(schemeKind, StatFileName(url));
        // The address is never empty here, so each pass moves forward and the loop ends.
        from = at + url.size();
    }
}

int32_t PrefetchBannerHtml(std::wstring& html, int32_t schemeKind) {
    for (const PicturePattern& entry : kPicturePatterns) {
        if (PrefetchHtmlImages(entry.pattern, html, schemeKind) == 0) {
            // The first pattern that fails empties the small HTML, so the caller is left with no
            // text that points at uncached pictures.
            html.clear();
            return 0;
        }
    }
    return 1;
}

int32_t RewriteBannerHtml(std::wstring& html, int32_t schemeKind) {
    // The copy is rewritten while the unchanged html is scanned for prefetching, so the rewrite
    // never feeds back into the search.
    std::wstring page = html;
    int32_t cached = 1;
    for (const PicturePattern& entry : kPicturePatterns) {
        if (PrefetchHtmlImages(entry.pattern, html, schemeKind) == 0) {
            cached = 0;
            break;
        }
    }
    if (cached == 1) {
        for (const wchar_t* opening : {L"background-image:url('", L"img src=\"", L"background:url("}) {
            page = ReplaceAll(page, opening, opening + std::wstring(kAdvHtml));
        }
    }
    // The page is wrapped even when it was not rewritten; it then keeps its original addresses.
    html = L"<html><body style=\"margin: 0px;\">" + page + L"</body></html>";
    return cached;
}

CArgbSurface* LoadImageViaFactory(const std::wstring& url, std::wstring& fileName) {
    IImagingFactory* factory = g_ImagingFactory;
    // Without the imaging factory there is no surface, and fileName stays untouched.
    if (factory == nullptr) return nullptr;
    // fileName is set before decoding, so it holds the cache name even when null comes back.
    fileName = StatFileName(url);
    const std::wstring path = StatFilePath(url);
    IImage* image = CreateImage(factory, path);
    if (image == nullptr) return nullptr;
    CArgbSurface* surface = new CArgbSurface(image);
    // Only this function's reference to the image is released, once the surface is built.
    image->Release();
    return surface;
}

void LoadGraphicsImages(CBanner& banner) {
    for (int32_t portrait : {1, 0}) {
        BannerImageSlot& slot = portrait != 0 ? banner.record.portrait : banner.record.landscape;
        // An orientation without elements, or whose first element has no SourceURL, is skipped.
        if (slot.graphics.empty() || slot.graphics.front().SourceURL.empty()) continue;
        bool missing = false;
        for (GraphicsElement& element : slot.graphics) {
            // Elements already decoded are kept, so a repeated call decodes only what is still
            // missing.
            if (element.picture != nullptr) continue;
            std::wstring fileName;
            element.picture = LoadImageViaFactory(element.SourceURL, fileName);
            // A file that is present but does not decode leaves the element null without counting
            // as missing; only an absent cache file does.
            if (element.picture == nullptr && !element.SourceURL.empty() && !FileExists(StatFilePath(element.SourceURL))) {
                missing = true;
            }
        }
        // One database mark per orientation, however many of its pictures are missing.
        if (missing) TellPicturesMissing(banner, portrait);
    }
}

BannerDownloadSeam AdvBannerDownloadSeam() {
    BannerDownloadSeam media;
    media.isConnected = &IsConnected;
    // With load false no bitmap is made, so there is nothing to free or return.
    media.fetchImage = [](const std::wstring& url, std::wstring& fileName) { FetchBannerImage(url, fileName, false); };
    media.rewriteHtml = &RewriteBannerHtml;
    media.prefetchHtml = &PrefetchBannerHtml;
    return media;
}
