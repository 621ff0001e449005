// The main page (view 3): the section tab bar at the top, the command bar at
// the bottom, one content page per section between them, and the shared
// progress line, update indicator, search panel, loading view and the banner
// views. MainPage.cpp holds the creation, layout, section switches and the
// first load; MainPageMessages.cpp the program's messages;
// MainPageCommands.cpp the command bar, the menu, the navigation actions and
// the archive actions; MainPageLinks.cpp the viewers' links and pictures;
// MainPageBanners.cpp the sliding, in-page and full-screen banners.
//
// The page's own children have the ids 300 + k; the sections' controls
// 1000 + section * 300 + n (ui/ContentPage.h), so that ShowChildren and
// HideChildren (0, 17) reach only the page's own.
#pragma once

#include "adv/BannerHost.h"
#include "core/Sections.h"
#include "ui/ContentPage.h"
#include "ui/HtmlViewHost.h"
#include "ui/LoadingView.h"
#include "ui/Page.h"
#include "ui/ProgressLine.h"
#include "ui/SearchPanel.h"
#include "ui/TabBar.h"
#include "ui/ToolBarControl.h"
#include "ui/UpdateIndicator.h"
#include "ui/banners/AdvView.h"
#include "ui/banners/BannerBitmap.h"
#include "ui/banners/BigBannerControl.h"

#include <array>
#include <cstdint>
#include <string>

// Timers on the main window.
constexpr UINT_PTR IDT_FIRST_LOAD = 25;
constexpr UINT_PTR IDT_BANNER_SLIDE = 13;  // a slide-out step of the banner view
constexpr UINT_PTR IDT_BANNER_STEP = 21;   // slide-in steps, or the end of the slide
constexpr UINT_PTR IDT_BANNER_HOLD = 133;  // the banner view stays up, then slides out

// Child ids: 300 + k.
constexpr int32_t kTabBarChild = 2;
constexpr int32_t kCommandBarChild = 8;
constexpr int32_t kProgressLineChild = 10;
constexpr int32_t kUpdateIndicatorChild = 11;
constexpr int32_t kSearchPanelChild = 12;
constexpr int32_t kBigBannerChild = 13;
constexpr int32_t kBannerViewChild = 14;
constexpr int32_t kLoadingViewChild = 15;
constexpr int32_t kBannerViewerChild = 16;

constexpr int32_t kSectionCount = 7;

class CApplication;

class CMainPage : public CPage, public IBannerHost {
public:
    // The application object gives the style sheet, the version check, the
    // change counters and the current section; null works without them.
    CMainPage(HWND mainWindow, CApplication* application);
    ~CMainPage() override;

    void Create() override;
    void Activate() override;
    void Deactivate(int32_t newViewId) override;
    void SetSize(int32_t newWidth, int32_t newHeight) override;
    void OnTimer(UINT_PTR timerId) override;
    void OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnNotify(HWND window, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(HWND window, WPARAM wParam, LPARAM lParam) override;
    void OnCommandBar(HWND window, int32_t controlId, int32_t command) override;
    int32_t OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    void SwitchSection(int32_t section, int32_t state, int32_t id);
    // Runs once, at IDT_FIRST_LOAD or at a tap on the loading view.
    void FirstLoad();
    void CloseFullScreenViews();
    // While the update-all panel is up it stays over the section's views and
    // keeps the keys: a layout or fill that showed or focused a list, viewer
    // or photo puts the panel back on top with the focus.
    void KeepUpdateIndicatorUp();
    // A page's state changed (its new data went to a worker when
    // lineTakenOver): a refresh that waited for its counters and is left by
    // it ends its progress line and lock, unless the worker's data do.
    void EndLeftRefresh(bool lineTakenOver);
    // The section after or before the current one (WM_NEXT_SECTION,
    // WM_PREV_SECTION); the archive is reached through the command bar.
    void MoveSection(bool next);

    // --- Commands (MainPageCommands.cpp) ----------------------------------------
    void OnNavigate(int32_t action);
    // The chosen menu command, 0 when the menu was dismissed, -1 when none was shown.
    int32_t ShowMenu(int32_t section);
    void OnDeleteButton();
    void AddToArchive();
    // The no-connection box, as the refresh command gives it; the one place
    // that the page shows it.
    void ShowNoConnection() const;
    // 1 when the article's whole archive page was written to the path.
    int32_t BuildArchivePage(int32_t articleId, const std::wstring& path);

    // --- Banners (MainPageBanners.cpp) ----------------------------------------
    // The current banner's small HTML drawn for the orientation and handed to
    // the manager (drop: the view's bitmap goes first); 2 when the banner has
    // a drawing, 0 when it cannot be drawn.
    int32_t RenderHtmlBanner(int32_t portrait, int32_t drop);
    // The banner view's bitmap, copied, into the current article's "adv:" picture.
    void PutBannerIntoPage();
    // Starts the banner view's slide in over the current article.
    void StartBannerSlide();
    // Stops any slide: its three timers end and the next slide comes in.
    void StopBannerSlide();
    int32_t ShowFullScreenBanner(BannerRecord& record) override;
    int32_t HitTestAdvLink(int32_t x, int32_t y, std::wstring& link) override;
    void BannerClosed() override;
    void BannerHidden() override;
    void BannerReleasing() override;

    // --- Links and pictures of the viewers (MainPageLinks.cpp) -----------------
    // 1 when the link was taken; viewer is the viewer that was tapped.
    int32_t OnHotspot(HWND viewer, const std::wstring& target);
    // 1 when a picture was given or will come.
    int32_t OnInlineImage(HWND viewer, const std::wstring& name, uint32_t cookie);
    CContentPage& Section(int32_t section) { return sections_[section]; }
    CContentPage* CurrentPage() const { return currentPage_; }
    // The statistics page of what the screen shows (0 before a section is).
    int32_t ShownStatPage() const;
    CTabBar& TabBar() { return tabBar_; }
    CToolBarControl& CommandBar() { return commandBar_; }
    CProgressLine& ProgressLine() { return progressLine_; }
    CLoadingView& LoadingView() { return loadingView_; }
    CSearchPanel& SearchPanel() { return searchPanel_; }
    CAdvView& BannerView() { return advView_; }
    CBigBannerControl& BigBanner() { return bigBanner_; }
    CHtmlViewHost& BannerViewer() { return bannerViewer_; }
    int32_t SlideDirection() const { return slideDirection_; }
    bool FirstLoadDone() const { return firstLoadDone_ != 0; }
    bool InputLocked() const { return inputLocked_ != 0; }
    // The application's style sheet; empty without the application.
    std::wstring Stylesheet() const;
    CUpdateIndicator& UpdateIndicator() { return updateIndicator_; }
    bool UpdateAllRunning() const { return updateAllRunning_ != 0; }

private:
    // Hides a shown progress line at once, with its lock and its pen.
    void HideProgressLineNow();
    void OnDataReady(WPARAM wParam, LPARAM lParam);
    void OnChangePageState(WPARAM wParam, LPARAM lParam);
    void OnDeleteItem(WPARAM wParam, LPARAM lParam);
    // The section that the position of the bars stands for.
    int32_t SelectedSection() const;
    void OnBannerTimer(UINT_PTR timerId);
    // Ends the slide at once on a user action (the banner goes into the page).
    void EndSlideOnActivity();
    // The slide ends: its timers stop, the view hides and the banner goes into the page.
    void FinishBannerSlide();
    void OnShowListBanner();
    // A list page refreshed while no banners are ready (its banner row goes).
    void RefreshListWithoutBanners();
    // The place of the banner for links of the full-screen viewer: 2 over an
    // article, else 1.
    int32_t BannerPlace() const;
    // Commands (MainPageCommands.cpp): the box of the language key, "title"
    // as caption.
    int32_t Confirm(const wchar_t* key, UINT flags) const;
    void Refresh();
    // WM_COUNTERS_READY: the refresh of the section's page goes on.
    void OnCountersReady(int32_t section, int32_t ticket);
    // Ends the progress line unless a worker or the reader now owns it.
    void EndRefreshStep(int32_t answer);
    void OnMenuCommand(int32_t command);
    void UpdateAll();
    // The one box that tells how a pass ended (WM_UPDATE_ALL_DONE).
    void TellUpdateAllOutcome(WPARAM success, LPARAM shortfall);
    void ApplySettings();
    void ClearArchiveList();
    void ClearWholeArchive();
    void ArchiveArticle(int32_t articleId, bool fromSearch);
    // The full-screen banner viewer or the frame of an article viewer.
    bool IsViewerWindow(HWND window) const;
    // The full-screen banner viewer or the big banner is shown.
    bool FullScreenViewShown() const;

    CApplication* application_;
    std::array<CContentPage, kSectionCount> sections_;
    CContentPage* currentPage_ = nullptr;
    CHtmlViewHost bannerViewer_;  // the full-screen page of an HTML banner
    CToolBarControl commandBar_;
    CTabBar tabBar_;
    CBigBannerControl bigBanner_;
    CUpdateIndicator updateIndicator_;
    CProgressLine progressLine_;
    CLoadingView loadingView_;
    CSearchPanel searchPanel_;
    CAdvView advView_;  // the banner that slides over an article
    CScreenBannerPainter bannerPainter_;  // the manager's picture banners
    int32_t inputLocked_ = 0;  // one bit per holder (WM_LOCK_INPUT's lParam)
    uint8_t firstLoadDone_ = 0;
    uint8_t updateAllRunning_ = 0;
    uint8_t refreshAwaited_ = 0;  // the line is a refresh's that waits for its counters
    int32_t slideDirection_ = 1;  // the next slide: 1 in, 0 out
};
