// The viewers' notifications: links tapped in an article or a banner page
// (NM_HOTSPOT) and the pictures they ask for (NM_INLINE_IMAGE). Link and
// picture kinds match as prefixes, as the article page builder writes them.
#include "adv/AdvMgr.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/ScreenState.h"
#include "platform/htmlview/htmlview.h"
#include "service/HttpClient.h"
#include "service/PictureCache.h"
#include "service/WebImageMgr.h"
#include "core/FileSystem.h"
#include "core/TextUtils.h"
#include "store/DbManager.h"
#include "service/Application.h"
#include "ui/BitmapCache.h"
#include "ui/InfoPages.h"
#include "ui/MainPage.h"
#include "core/Messages.h"
#include "store/StoreGuard.h"
#include "ui/ViewerPictures.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

constexpr int32_t kPagerLeftBitmap = 330;
constexpr int32_t kPagerRightBitmap = 331;
constexpr int32_t kGalleryIconBitmap = 123;

std::wstring After(const std::wstring& text, const wchar_t* prefix) {
    return text.substr(wcslen(prefix));
}

// "img:" + one character + digits + ")" + URL: the number and the URL;
// without that form the whole rest is the URL and there is no number.
void SplitPictureName(const std::wstring& rest, int32_t& number, std::wstring& url) {
    number = 0;
    url = rest;
    size_t end = 1;
    while (end < rest.size() && iswdigit(rest[end])) ++end;
    if (rest.size() < 3 || end == 1 || end >= rest.size() || rest[end] != L')') return;
    number = static_cast<int32_t>(wcstol(rest.c_str() + 1, nullptr, 10));
    url = rest.substr(end + 1);
}

}  // namespace

LRESULT CMainPage::OnNotify(HWND, WPARAM, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only a viewer's own notifications carry a link or a picture name;
    // any other is a bare header that must not be read further.
    if (header == nullptr || (header->code != NM_HOTSPOT && header->code != NM_INLINE_IMAGE) ||
        !IsViewerWindow(header->hwndFrom)) {
        return 0;
    }
    const auto* notify = reinterpret_cast<const HtmlViewNotify*>(lParam);
    const std::wstring target = notify->target != nullptr ? notify->target : L"";
    if (header->code == NM_HOTSPOT) return OnHotspot(header->hwndFrom, target);
    return OnInlineImage(header->hwndFrom, target, notify->cookie);
}

bool CMainPage::IsViewerWindow(HWND window) const {
    if (window == nullptr) return false;
    if (window == bannerViewer_.GetHwnd()) return true;
    return std::any_of(sections_.begin(), sections_.end(),
                       [window](const CContentPage& page) { return page.Viewer().GetHwnd() == window; });
}

int32_t CMainPage::OnHotspot(HWND viewer, const std::wstring& target) {
    if (StartsWith(target, L"doc://")) {
        const int32_t id = static_cast<int32_t>(_wtol(After(target, L"doc://").c_str()));
        if (id == 0 || currentPage_ == nullptr) return 1;
        // From a full-screen banner page the reader leaves the banner for
        // the article, which the page then shows (and counts) itself.
        if (viewer == bannerViewer_.GetHwnd()) {
            KillTimer(mainWindow, IDT_FOCUS);
            bannerViewer_.Hide();
        }
        // The page state fetches what the article lacks (not stored, or its
        // text due) and tells the reader what cannot come.
        CContentPage& page = *currentPage_;
        if (page.state != PS_DOCUMENT || page.documentId != id) page.SetState(PS_DOCUMENT, id, 1);
        return 1;
    }
    if (StartsWith(target, L"gal:")) {
        const int32_t id = static_cast<int32_t>(_wtol(After(target, L"gal:").c_str()));
        if (id != 0 && currentPage_ != nullptr) {
            GetOptions().forceUpdate = 1;
            currentPage_->SetState(PS_PHOTO, id, 1);
        }
        return 1;
    }
    if (StartsWith(target, L"adv:")) {
        GetAdvMgr()->OnBannerClick(ShownStatPage(), 2, 0, 0);
        return 1;
    }
    if (StartsWith(target, L"the:")) {
        const std::wstring rest = After(target, L"the:");
        const int32_t id = static_cast<int32_t>(_wtol(rest.c_str()));
        if (id == 0) return 1;
        const size_t bar = rest.find(L'|');
        const std::wstring title = bar == std::wstring::npos ? std::wstring() : rest.substr(bar + 1);
        std::wstring name;
        GuardStore(L"GetThemeName", [&] { GetDbManager()->GetThemeName(id, name); });
        if (name.empty() && !IsConnected()) {
            ShowNoConnection();
            return 1;
        }
        if (application_ != nullptr) {
            application_->themeId = id;
            application_->sectionMode = 0;
        }
        GetOptions().forceUpdate = 1;
        g_LinkedThemeTitle = title;
        SwitchSection(SEC_THEMES, PS_LIST, id);
        return 1;
    }
    // The viewer that was tapped tells a banner page's link from an
    // article's, whatever is shown over the article.
    if (viewer != bannerViewer_.GetHwnd()) {
        OpenInfoLink(target);
        return 1;
    }
    // A link of a full-screen banner page is the banner's action.
    KillTimer(mainWindow, IDT_FOCUS);
    if (GetAdvMgr()->RunBannerAction(ShownStatPage(), BannerPlace(), target) != 0) {
        bannerViewer_.Hide();
    }
    return 1;
}

int32_t CMainPage::OnInlineImage(HWND viewer, const std::wstring& name, uint32_t cookie) {
    HBITMAP bitmap = nullptr;
    bool own = true;
    bool designScaled = false;
    if (StartsWith(name, L"img:")) {
        if (GetOptions().autoimages.load() != 0 && currentPage_ != nullptr) {
            int32_t number = 0;
            std::wstring url;
            SplitPictureName(After(name, L"img:"), number, url);
            int32_t width = currentPage_->Viewer().GetWidth();
            int32_t height = currentPage_->Viewer().GetHeight() - 20;
            if (GetOptions().highResolution.load() != 0) {
                width /= 2;
                height /= 2;
            }
            // Only the archive's copy (of an archived article's picture) and
            // the cache are read here; what they lack (or hold broken) comes
            // from the image thread, and into the archive for its copy.
            const bool archivedCopy = currentPage_->ShowsArchivedCopy();
            if (archivedCopy) bitmap = CWebImageMgr::Instance().ArchivedImage(url, width, height, true);
            if (bitmap == nullptr) bitmap = CWebImageMgr::Instance().StoredImage(url, width, height, true);
            if (bitmap == nullptr) {
                currentPage_->AwaitPicture(cookie, PictureKey(url), number);
                if (archivedCopy) {
                    CWebImageMgr::AddArchivedArticlePicture(url, mainWindow, width, height);
                } else {
                    CWebImageMgr::AddImage(url, mainWindow, width, height, true, true, true, false);
                }
                return 1;
            }
            if (number != 0) DrawPictureNumber(bitmap, number);
        }
    } else if (StartsWith(name, L"adv:")) {
        // The banner's place: PutBannerIntoPage answers this cookie later.
        if (currentPage_ != nullptr) currentPage_->bannerCookie = cookie;
    } else if (name == L"pgl" || name == L"pgr" || name == L"photo") {
        if (name == L"photo") {
            // The camera's white is the page's: the cache's bitmap is lent.
            bitmap = GetBitmapCache().GetBitmap(kGalleryIconBitmap, 1);
            own = false;
        } else {
            // The arrows' magenta parts are made white for the page.
            bitmap = MakePictureOnWhite(name == L"pgl" ? kPagerLeftBitmap : kPagerRightBitmap);
        }
        designScaled = true;
    } else if (StartsWith(WithoutCssQuotes(name), L"advhtml:")) {
        // Quoted when a style sheet wrote url('advhtml:...').
        bitmap = CWebImageMgr::Instance().GetImage(After(WithoutCssQuotes(name), L"advhtml:"), L"\\stat\\");
        if (bitmap == nullptr) return 0;
    } else {
        return 0;  // the viewer's own placeholder
    }
    if (bitmap == nullptr) {
        bitmap = MakePicturePlaceholder();
        own = true;
        designScaled = true;
        if (bitmap == nullptr) return 0;
    }
    SetViewerImage(viewer, cookie, bitmap, own, designScaled);
    return 1;
}
