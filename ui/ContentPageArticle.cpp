// The content page's article: the page built into the viewer with the
// article's banner, the bar's title and date, and the article pictures that
// arrive from the image thread.
#include "adv/AdvMgr.h"
#include "core/DateTime.h"
#include "core/ScreenState.h"
#include "core/StringTable.h"
#include "platform/htmlview/htmlview.h"
#include "store/DbManager.h"
#include "store/StoreGuard.h"
#include "ui/ArticlePageBuilder.h"
#include "ui/ContentPage.h"
#include "ui/MainPage.h"
#include "ui/MainPageLayout.h"
#include "ui/ScreenMetrics.h"
#include "ui/ViewerPictures.h"
#include "ui/banners/AdvView.h"

#include <algorithm>

void CContentPage::BuildDocumentHtml(const ArticleRecord& shown, bool archived) {
    // A picture still due for the page before must never land in this one.
    awaitedPictures.clear();
    bannerCookie = 0;
    const std::wstring bannerFragment = PrepareArticleBanner(archived);
    if (HasViewer()) {
        ArticlePageTexts texts;
        texts.stylesheet = mainPage_ != nullptr ? mainPage_->Stylesheet() : std::wstring();
        texts.noText = GetStringTable().GetString(L"no_text");
        texts.links = GetStringTable().GetString(L"links");
        const std::wstring page = BuildArticleViewerPage(shown, archived, texts, bannerFragment);
        viewer_.SetHtml(L"", 1);
        viewer_.SetHtml(page.c_str(), 1);
    }
    ShowArticleTitle(shown);
    if (!archived && bannerId != -1) PlaceArticleBanner();
    CountPixel(3);
}

std::wstring CContentPage::PrepareArticleBanner(bool archived) {
    bannerId = -1;
    CAdvMgr* adv = GetAdvMgr();
    int32_t kind = 0;
    if (!archived && adv->bannersReady.load() != 0) {
        if (adv->IsSchemeLoaded(SchemeInDoc) != 0) kind = adv->LoadNextBanner(ShownStatPage(), 2);
    }
    if (bannerView_ != nullptr) {
        bannerView_->Hide();
        bannerView_->SetSlidingOff(1);
        if (mainPage_ != nullptr) mainPage_->StopBannerSlide();
    }
    const int32_t portrait = IsPortrait() ? 1 : 0;
    const int32_t page = ShownStatPage();
    if (kind == BannerKindHtml) {
        // An HTML banner counts as shown only once it is drawn; one that
        // cannot be goes uncounted and the article has no banner.
        // A banner made for the other orientation only is laid out at that
        // one's width, and the view then stands centred.
        const bool drawn =
            bannerView_ != nullptr && bannerView_->RenderHtml(adv->GetBannerHtml(page, 2, 1, portrait),
                                                              adv->GetBannerHtmlPortrait(1, portrait)) != 0;
        adv->SettleHtmlBannerShow(drawn);
        if (!drawn) kind = 0;
    }
    // The rotation's choice for the article place is the current banner.
    if (kind != 0) bannerId = adv->lastBannerId.load();
    if (bannerView_ != nullptr) {
        bannerView_->SetBannerType(kind);
        // Lent: the banner keeps its picture.
        if (kind == BannerKindPicture) bannerView_->SetBitmap(adv->GetSchemeBannerBitmap(page, SchemeInDoc, portrait));
    }
    return ArticleBannerFragment(kind);
}

void CContentPage::PlaceArticleBanner() {
    if (bannerView_ == nullptr || mainPage_ == nullptr || bannerView_->GetBannerType() == 0) return;
    const int32_t documentHeight =
        HasViewer() ? static_cast<int32_t>(SendMessageW(viewer_.GetHwnd(), DTM_LAYOUTHEIGHT, 0, 0)) : 0;
    if (bannerView_->GetHeight() + documentHeight >= viewer_.GetHeight()) {
        RECT client{};
        GetClientRect(parent, &client);
        const int32_t x = (client.right - bannerView_->GetWidth()) / 2;
        const int32_t y = client.bottom - ProgressLineHeight() - BottomBarHeight();
        SetWindowPos(bannerView_->GetHwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (bannerView_->GetBitmap() != nullptr) mainPage_->StartBannerSlide();
    } else {
        // A short article takes its banner in place at once.
        bannerView_->SetSlidingOff(1);
        mainPage_->PutBannerIntoPage();
    }
}

void CContentPage::ShowArticleTitle(const ArticleRecord& shown) {
    if (section == SEC_NEWS || section == SEC_SEARCH) {
        navBar_.SetTitleKey((L"navbar" + std::to_wstring(section)).c_str());
    } else {
        navBar_.SetTitle(ListName().c_str());
    }
    navBar_.SetSubtitle(FormatServerDate(shown.date).c_str());
}

void CContentPage::AwaitPicture(uint32_t cookie, uint32_t key, int32_t number) {
    awaitedPictures.push_back({cookie, key, number});
}

int32_t CContentPage::PutArticlePicture(uint32_t key, HBITMAP bitmap) {
    auto awaited = [key](const AwaitedPicture& picture) { return picture.key == key; };
    if (key == 0 || std::none_of(awaitedPictures.begin(), awaitedPictures.end(), awaited)) return 0;
    for (const AwaitedPicture& picture : awaitedPictures) {
        if (picture.key != key) continue;
        // The viewer owns its copy, numbered as a cached picture is; a
        // failed download shows the placeholder.
        HBITMAP given = bitmap != nullptr ? CopyScreenBitmap(bitmap) : MakePicturePlaceholder();
        if (given != nullptr && bitmap != nullptr && picture.number != 0) DrawPictureNumber(given, picture.number);
        if (given != nullptr && HasViewer()) {
            SetViewerImage(viewer_.GetHwnd(), picture.cookie, given, true, bitmap == nullptr);
        } else if (given != nullptr) {
            DeleteObject(given);
        }
    }
    awaitedPictures.erase(std::remove_if(awaitedPictures.begin(), awaitedPictures.end(), awaited),
                          awaitedPictures.end());
    // Taken: the original is this page's, and only its copies live on.
    if (bitmap != nullptr) DeleteObject(bitmap);
    return 1;
}
