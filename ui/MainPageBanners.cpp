// The main page's banners: the banner view that slides in over an article
// and then goes into the page, the list banner, and the full-screen banners
// (the big animated one and the HTML banner page) that the advertising
// manager opens through the banner host.
#include "adv/AdvMgr.h"
#include "core/Messages.h"
#include "core/ScreenState.h"
#include "ui/MainPage.h"
#include "ui/ViewerPictures.h"

int32_t CMainPage::ShownStatPage() const {
    return currentPage_ != nullptr ? currentPage_->ShownStatPage() : 0;
}

int32_t CMainPage::RenderHtmlBanner(int32_t portrait, int32_t drop) {
    if (drop != 0) advView_.DeleteBitmap();
    CAdvMgr* adv = GetAdvMgr();
    if (adv->GetBannerBitmap(portrait) != nullptr) return 2;
    const std::wstring html = adv->GetBannerHtml(ShownStatPage(), 1, 1, portrait);
    if (html.empty() || advView_.RenderHtml(html, portrait) == 0) return 0;
    // The banner keeps a copy of its own; one it does not take goes.
    HBITMAP copy = advView_.CopyBitmap();
    if (copy != nullptr && !adv->SetBannerBitmap(copy, portrait)) DeleteObject(copy);
    return 2;
}

void CMainPage::PutBannerIntoPage() {
    if (currentPage_ == nullptr || !currentPage_->HasViewer()) return;
    HBITMAP copy = advView_.CopyBitmap();
    if (copy == nullptr) return;
    CHtmlViewHost& viewer = currentPage_->Viewer();
    SetViewerImage(viewer.GetHwnd(), currentPage_->bannerCookie, copy, true, true);
    viewer.Invalidate(viewer.GetHwnd());
}

void CMainPage::StartBannerSlide() {
    slideDirection_ = 1;
    SetTimer(mainWindow, IDT_BANNER_STEP, 50, nullptr);
}

void CMainPage::StopBannerSlide() {
    slideDirection_ = 1;
    KillTimer(mainWindow, IDT_BANNER_SLIDE);
    KillTimer(mainWindow, IDT_BANNER_STEP);
    KillTimer(mainWindow, IDT_BANNER_HOLD);
}

void CMainPage::OnBannerTimer(UINT_PTR timerId) {
    switch (timerId) {
        case IDT_BANNER_STEP: {
            const bool articleShown = currentPage_ == nullptr ||
                                      (currentPage_->HasViewer() && currentPage_->Viewer().IsVisible() != 0);
            if (slideDirection_ == 1 && articleShown) {
                if (advView_.IsVisible() == 0) {
                    advView_.SetSlidingOff(0);
                    advView_.Show();
                }
                if (advView_.SlideStep(1) == 0) {
                    slideDirection_ = 0;
                    KillTimer(mainWindow, IDT_BANNER_STEP);
                    SetTimer(mainWindow, IDT_BANNER_HOLD, 1000, nullptr);
                }
                return;
            }
            // The slide is over (or the article went).
            FinishBannerSlide();
            if (currentPage_ != nullptr) currentPage_->FocusView();
            if (bigBanner_.IsVisible() != 0) bigBanner_.SetFocus();
            return;
        }
        case IDT_BANNER_HOLD:
            if (advView_.IsVisible() != 0) {
                KillTimer(mainWindow, IDT_BANNER_HOLD);
                SetTimer(mainWindow, IDT_BANNER_SLIDE, 50, nullptr);
            }
            return;
        case IDT_BANNER_SLIDE:
            if (advView_.SlideStep(slideDirection_) == 0) {
                KillTimer(mainWindow, IDT_BANNER_SLIDE);
                SetTimer(mainWindow, IDT_BANNER_STEP, 50, nullptr);
            }
            return;
        case IDT_FOCUS:
            RefreshListWithoutBanners();
            KillTimer(mainWindow, IDT_FOCUS);
            bannerViewer_.Hide();
            if (currentPage_ != nullptr) currentPage_->FocusView();
            return;
        default: return;
    }
}

void CMainPage::EndSlideOnActivity() {
    // With no banner sliding the direction stays 0: the next article's
    // banner goes straight into its page.
    slideDirection_ = 0;
    if (advView_.IsVisible() == 0) return;
    FinishBannerSlide();
}

void CMainPage::FinishBannerSlide() {
    advView_.SetSlidingOff(1);
    StopBannerSlide();
    advView_.Hide();
    PutBannerIntoPage();
}

void CMainPage::OnShowListBanner() {
    CAdvMgr* adv = GetAdvMgr();
    int32_t kind = adv->LoadNextBanner(ShownStatPage(), 1);
    if (kind == BannerKindHtml) {
        kind = RenderHtmlBanner(IsPortrait() ? 1 : 0, 1);
        adv->SettleHtmlBannerShow(kind == BannerKindHtml);
    }
    if (currentPage_ != nullptr) currentPage_->UpdateListBanner(kind);
}

int32_t CMainPage::BannerPlace() const {
    const bool articleShown = currentPage_ != nullptr && currentPage_->HasViewer() &&
                              currentPage_->Viewer().IsVisible() != 0;
    return articleShown ? 2 : 1;
}

int32_t CMainPage::ShowFullScreenBanner(BannerRecord& record) {
    if (record.BannerKind != BannerKindHtml) {
        if (bigBanner_.SetBanner(record) == 0) return 0;
        GetAdvMgr()->RecordEvent(record.BannerID, EventFullScreen, record.BannerPlatformID);
        bigBanner_.Show();
        // A child window cannot be topmost: on top of its siblings.
        SetWindowPos(bigBanner_.GetHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        bigBanner_.Invalidate(bigBanner_.GetHwnd());
        bigBanner_.SetFocus();
        return 1;
    }
    bannerViewer_.SetHtml(L"", 0);
    const std::wstring html = GetAdvMgr()->GetBannerHtml(ShownStatPage(), BannerPlace(), 0, IsPortrait() ? 1 : 0);
    if (html.empty()) return 0;
    bannerViewer_.SetHtml(html.c_str(), 1);
    GetAdvMgr()->RecordEvent(record.BannerID, EventFullScreen, record.BannerPlatformID);
    bannerViewer_.Show();
    bannerViewer_.Resize();
    bannerViewer_.Invalidate(bannerViewer_.GetHwnd());
    bannerViewer_.SetFocus();
    return 1;
}

int32_t CMainPage::HitTestAdvLink(int32_t x, int32_t y, std::wstring& link) {
    // The layout shown is the current orientation's; the view's kit may hold
    // another since (the other orientation's drawing, made for a rotation),
    // so the shown one is laid out again before the point is looked up.
    const int32_t portrait = IsPortrait() ? 1 : 0;
    const int32_t place = BannerPlace();
    // The article's banner is laid out for the orientation its HTML was made for.
    const int32_t layout = place == 2 ? GetAdvMgr()->GetBannerHtmlPortrait(1, portrait) : portrait;
    advView_.LayOut(GetAdvMgr()->GetBannerHtml(ShownStatPage(), place, 1, portrait), layout);
    return advView_.HitTestLink(x, y, link);
}

void CMainPage::RefreshListWithoutBanners() {
    // With banners ready a refresh would rotate the list banner.
    if (currentPage_ != nullptr && currentPage_->state == PS_LIST && GetAdvMgr()->bannersReady.load() == 0) {
        currentPage_->UpdateView(0);
    }
}

void CMainPage::BannerClosed() {
    RefreshListWithoutBanners();
    BannerHidden();
}

void CMainPage::BannerHidden() {
    if (currentPage_ != nullptr) currentPage_->FocusView();
}

void CMainPage::BannerReleasing() {
    bigBanner_.Release();
    advView_.DropLentBitmap();
}
