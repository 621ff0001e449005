/*
 * The main page builds its bars, shared views and one content page per section, lays them out on
 * each resize, switches sections and runs the first load. Create must come first; Activate then
 * shows the loading view and arms IDT_FIRST_LOAD, whose message makes OnTimer call FirstLoad.
 * FirstLoad fills the catalogues, builds the search items, shows the page's own children and
 * switches to news unless a section was chosen meanwhile. currentPage_ is null until the first
 * switch and then names the section whose views are shown; SetSize, CloseFullScreenViews and
 * SwitchSection each check it. Every other timer goes to the banner handler.
 */
#include "ui/MainPage.h"

#include "adv/AdvMgr.h"
#include "core/Globals.h"
#include "core/Hashes.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/ScreenState.h"
#include "core/Trace.h"
#include "service/Application.h"
#include "service/HttpClient.h"
#include "service/UpdateDispatcher.h"
#include "store/StoreGuard.h"
#include "ui/CssFonts.h"
#include "ui/MainPageBars.h"
#include "ui/MainPageLayout.h"

#include <cwchar>

namespace {

// The first load starts once the loading view is on the screen: a timer's
// message comes only after the paints that the window has pending.
constexpr UINT kFirstLoadDelayMs = USER_TIMER_MINIMUM;

}  // namespace

CMainPage::CMainPage(HWND mainWindow, CApplication* application)
    : CPage(mainWindow, 3), application_(application) {}

// The slide timers stop first. The page and its painter are taken off the manager only while they
// are still the registered ones, so that ones registered by another object stay in place.
CMainPage::~CMainPage() {
    StopBannerSlide();
    CAdvMgr* adv = GetAdvMgr();
    if (adv->GetBannerHost() == this) adv->SetBannerHost(nullptr);
    if (adv->GetBannerPainter() == &bannerPainter_) adv->SetBannerPainter(nullptr);
    FreeListFonts();
}

std::wstring CMainPage::Stylesheet() const {
    return application_ != nullptr ? application_->Stylesheet() : std::wstring();
}

void CMainPage::Create() {
    InitListFonts(Stylesheet());
    // Both are cleared here, so a repeated Create starts with no input holders and lets FirstLoad
    // run again.
    inputLocked_ = 0;
    firstLoadDone_ = 0;
    HINSTANCE module = GetModuleHandleW(nullptr);
    const bool high = GetOptions().highResolution.load() != 0;

    SetUpTabBar(tabBar_, mainWindow, ChildId(kTabBarChild), high);
    tabBar_.Layout();

    SetUpCommandBar(commandBar_, mainWindow, ChildId(kCommandBarChild), high);

    bigBanner_.Create(mainWindow, module, ChildId(kBigBannerChild));
    bigBanner_.Hide();
    bannerViewer_.Create(mainWindow, 1, ChildId(kBannerViewerChild), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    bannerViewer_.Hide();
    advView_.Create(L"advview", mainWindow, module, ChildId(kBannerViewChild), WS_CHILD | WS_VISIBLE);
    advView_.Hide();
    // The banner view asks the page for its statistics page, which is 0 while no section is
    // current.
    advView_.SetShownPageQuery([this] { return ShownStatPage(); });
    GetAdvMgr()->SetBannerHost(this);
    GetAdvMgr()->SetBannerPainter(&bannerPainter_);

    progressLine_.Create(L"wait", mainWindow, module, ChildId(kProgressLineChild), WS_CHILD | WS_VISIBLE);
    progressLine_.Hide();
    updateIndicator_.Create(L"waitWnd", mainWindow, module, ChildId(kUpdateIndicatorChild),
                            WS_CHILD | WS_VISIBLE);
    updateIndicator_.Hide();

    // Every section shares the one command bar, progress line and banner view, and stays hidden
    // until SwitchSection makes it current.
    for (int32_t section = 0; section < kSectionCount; ++section) {
        sections_[section].Create(section, mainWindow);
        sections_[section].SetSharedControls(&commandBar_, &progressLine_, &advView_, this);
        sections_[section].HideAll();
    }
    currentPage_ = nullptr;
    searchPanel_.Create(mainWindow, module, ChildId(kSearchPanelChild));
    searchPanel_.CreateChildren();
    searchPanel_.Hide();
    loadingView_.Create(L"splash", mainWindow, module, ChildId(kLoadingViewChild), WS_CHILD | WS_VISIBLE);
    sections_[SEC_SEARCH].SetSearchPanel(&searchPanel_);
}

void CMainPage::Activate() {
    loadingView_.Show();
    ShowWaitCursor(false);
    // OnTimer kills this timer before it calls FirstLoad, so it fires only once.
    SetTimer(mainWindow, IDT_FIRST_LOAD, kFirstLoadDelayMs, nullptr);
}

void CMainPage::Deactivate(int32_t) {
    HideChildren(0, 17);
}

void CMainPage::OnPaint(HWND window, WPARAM, LPARAM) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    // Only the band between the bars is filled, because the bars paint themselves; with a
    // 320-pixel client, a 30-pixel top bar and a 40-pixel bottom bar, rows 30 to 280 are filled.
    client.top += TopBarHeight();
    client.bottom -= BottomBarHeight();
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(window, &paint);
}

void CMainPage::SetSize(int32_t newWidth, int32_t newHeight) {
    CPage::SetSize(newWidth, newHeight);
    const int32_t w = newWidth;
    const int32_t h = newHeight;
    const int32_t top = TopBarHeight();
    const int32_t bottom = BottomBarHeight();
    const int32_t s = ProgressLineHeight();
    // In the photo state the bars and the full-screen views are not invalidated; instead, the
    // photo toolbar is shown again at the end.
    const bool inPhoto = currentPage_ != nullptr && currentPage_->state == PS_PHOTO;
    tabBar_.Move(0, 0, w, top);
    tabBar_.Layout();
    if (!inPhoto) tabBar_.Invalidate(tabBar_.GetHwnd());
    for (CContentPage& page : sections_) page.Layout(0, top, w, h - bottom);
    // The search panel is also inset by the progress line's height at the top and the bottom: with
    // h 320, top 30, bottom 40 and s 4 it gets 0, 34, w, 276.
    searchPanel_.Layout(RECT{0, top + s, w, h - bottom - s});
    commandBar_.Move(0, h - bottom, w, h);
    if (!inPhoto) commandBar_.Invalidate(commandBar_.GetHwnd());
    // Any resize hides the banner viewer and closes the big banner.
    CloseFullScreenViews();
    if (currentPage_ != nullptr) {
        if (currentPage_->state != PS_PHOTO) currentPage_->UpdateView(1);
        if (currentPage_->state == PS_DOCUMENT && currentPage_->HasViewer()) currentPage_->Viewer().DrawScrollStrip();
        if (currentPage_->state != PS_NONE) searchPanel_.Hide();
        currentPage_->orientation = IsPortrait() ? 1 : 0;
    }
    progressLine_.Move(0, top, w, top + s);
    progressLine_.Invalidate(progressLine_.GetHwnd());
    RECT page{0, 0, w, h};
    // The visibility is read before the layout, so an indicator that was hidden stays hidden after
    // it.
    const bool indicatorShown = updateIndicator_.IsVisible() != 0;
    updateIndicator_.Layout(page);
    if (!indicatorShown) updateIndicator_.Hide();
    loadingView_.Move(0, 0, w, h);
    bannerViewer_.SetRect(page);
    bigBanner_.Move(0, 0, w, h);
    if (!inPhoto) {
        loadingView_.Invalidate(loadingView_.GetHwnd());
        bannerViewer_.Invalidate(bannerViewer_.GetHwnd());
        bigBanner_.Invalidate(bigBanner_.GetHwnd());
    }
    // This replaces the repaints skipped above: the photo page's flags are reset and its toolbar
    // is shown for the new size.
    if (inPhoto) {
        currentPage_->photoBarShown = 0;
        currentPage_->sameGallery = 1;
        currentPage_->ShowPhotoToolBar(1);
    }
    // Focus is set last, after every child has been moved.
    if (currentPage_ != nullptr) currentPage_->FocusView();
}

void CMainPage::OnTimer(UINT_PTR timerId) {
    if (timerId == IDT_FIRST_LOAD) {
        KillTimer(mainWindow, IDT_FIRST_LOAD);
        FirstLoad();
        return;
    }
    OnBannerTimer(timerId);
}

void CMainPage::KeepUpdateIndicatorUp() {
    // Does nothing while the indicator is hidden.
    if (updateIndicator_.IsVisible() == 0) return;
    SetWindowPos(updateIndicator_.GetHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    updateIndicator_.SetFocus();
}

void CMainPage::CloseFullScreenViews() {
    if (bannerViewer_.IsVisible() != 0) bannerViewer_.Hide();
    if (bigBanner_.IsVisible() != 0) bigBanner_.Close();
    if (currentPage_ != nullptr) currentPage_->FocusView();
}

void CMainPage::SwitchSection(int32_t section, int32_t state, int32_t id) {
    CApplication* application = application_;
    // The old section is read before it is overwritten, so the check below can tell a reselect
    // from a change; it is -1 without an application.
    const int32_t oldSection = application != nullptr ? application->currentSection.load() : -1;
    if (application != nullptr) {
        application->currentSection = section;
        application->sectionMode = state;
    }
    // Archive and search are shown on the command bar (tab 0 and tab 1); every other section is
    // shown on the tab bar. The bar that is not used gets -1.
    if (section == SEC_ARCHIVE || section == SEC_SEARCH) {
        tabBar_.selectedTab = -1;
        commandBar_.selectedTab = section == SEC_ARCHIVE ? 0 : 1;
    } else {
        commandBar_.selectedTab = -1;
        tabBar_.selectedTab = section;
    }
    tabBar_.Invalidate(tabBar_.GetHwnd());
    commandBar_.Invalidate(commandBar_.GetHwnd());
    // A reselect asks for the list banner only when the document list is missing or hidden; a
    // change of section always asks for it. The old page's views are hidden before the new page's
    // SetState.
    if (currentPage_ != nullptr) {
        if (section == oldSection) {
            const CItemListCtrl* list = currentPage_->DocumentList();
            currentPage_->pickListBanner = (list == nullptr || list->IsVisible() == 0) ? 1 : 0;
        } else {
            currentPage_->pickListBanner = 1;
        }
        currentPage_->HideAll();
    }
    currentPage_ = &sections_[section];
    currentPage_->SetState(state, id, GetOptions().forceUpdate.load());
    bigBanner_.Hide();
    bannerViewer_.Hide();
}

int32_t CMainPage::SelectedSection() const {
    // This reverses the mapping in SwitchSection: with no tab selected, command tab 0 means the
    // archive and anything else means search.
    if (tabBar_.selectedTab >= 0) return tabBar_.selectedTab;
    return commandBar_.selectedTab == 0 ? SEC_ARCHIVE : SEC_SEARCH;
}

void CMainPage::MoveSection(bool next) {
    // Both tables are indexed by SelectedSection's result and need one entry per section.
    static constexpr int32_t kNext[kSectionCount] = {SEC_RUBRICS, SEC_ISSUES, SEC_THEMES, SEC_PHOTO,
                                                      SEC_ARCHIVE, SEC_NEWS, SEC_PHOTO};
    static constexpr int32_t kPrevious[kSectionCount] = {SEC_ARCHIVE, SEC_NEWS, SEC_RUBRICS, SEC_ISSUES,
                                                          SEC_THEMES, SEC_PHOTO, SEC_ARCHIVE};
    const int32_t from = SelectedSection();
    const int32_t to = next ? kNext[from] : kPrevious[from];
    // The archive is not switched to directly; it goes through the command bar message, as a tap
    // on its button would.
    if (to == SEC_ARCHIVE) {
        PostMessageW(mainWindow, WM_COMMAND_BAR, 0, CB_ARCHIVE);
    } else {
        SwitchSection(to, PS_REFRESH, 0);
    }
}

void CMainPage::FirstLoad() {
    if (firstLoadDone_ != 0) return;
    // Set first: the blocking requests below handle messages, and a tap on
    // the loading view meanwhile must not start a second load.
    firstLoadDone_ = 1;
    // Each answer is needed at once, on this thread: one try each.
    const SingleTryScope once;
    CApplication* application = application_;
    // A non-zero version check closes the main window, and nothing is loaded.
    if (application != nullptr && application->CheckVersion(false) != 0) {
        ShowWaitCursor(false);
        SendMessageW(mainWindow, WM_CLOSE, 0, 0);
        return;
    }
    // Every store step of the load runs inside one guard, under the label given to it.
    GuardStore(L"FirstLoad", [&] {
        if (application != nullptr) application->GetCurrentHashes();
        GetAdvMgr()->Start();
        StartRubricListUpdate(false);
        sections_[SEC_RUBRICS].Fill(PS_CATALOGUE);
        ReloadThemeList();
        if (g_ThemeList.Size() == 0) {
            StartThemeListUpdate(false);
        } else if (application != nullptr) {
            g_ThemeList.Read([&](const std::vector<ThemeRecord>& themes) {
                for (const ThemeRecord& theme : themes) {
                    // Each theme's change counter is its timestamp read in base 10; wcstol gives 0
                    // for text that has no leading digits.
                    application->serverHashes.SetCounter(HashMap::Themes, theme.id,
                                                         static_cast<int32_t>(wcstol(theme.timestamp.c_str(), nullptr, 10)));
                }
                return 0;
            });
        }
        sections_[SEC_THEMES].Fill(PS_CATALOGUE);
        // forceUpdate stays 1 through the issue list's reload and the issues section's fill, and
        // goes back to 0 afterwards.
        GetOptions().forceUpdate = 1;
        ReloadIssueList();
        if (g_IssueList.Size() == 0) StartIssueListUpdate(false, true);
    });
    PostMessageW(mainWindow, WM_SET_PROGRESS, 0, 0);
    sections_[SEC_ISSUES].Fill(PS_CATALOGUE);
    GetOptions().forceUpdate = 0;
    // The search options read the rubrics from the store, which may fail
    // as the steps above may (a full disk at first start).
    GuardStore(L"BuildSearchItems", [] {
        int32_t newList = 0;
        BuildSearchItems(newList);
        // The search parameters are saved only when BuildSearchItems reported a new list.
        if (newList != 0) SaveSearchParams();
    });
    // What is hidden below is not shown first: each window shown and hidden
    // again was erased at once, and uncovered what lay under it at once. The
    // progress line is only ever shown by a download's Start, which locks
    // the input and takes the pen that its Finish gives back.
    ShowChildren(0, 17, {kLoadingViewChild, kBannerViewChild, kUpdateIndicatorChild, kSearchPanelChild,
                         kBigBannerChild, kBannerViewerChild, kProgressLineChild});
    loadingView_.Hide();
    advView_.Hide();
    updateIndicator_.Hide();
    searchPanel_.Hide();
    // The walk above showed the full-screen views too; a section chosen
    // during the load keeps them out of sight as a switch would.
    bigBanner_.Hide();
    bannerViewer_.Hide();
    // The first tab is selected before the bar is shown, so that its first paint shows it.
    tabBar_.selectedTab = 0;
    // Painted by the news section's switch below (or by its paint message
    // when a section was chosen during the load), not twice.
    tabBar_.ShowUnpainted();
    ::SetFocus(GetDlgItem(mainWindow, ChildId(kTabBarChild)));
    // News is switched to only when there is no application or no section was chosen during the
    // load. Its next load is made quiet first, and the application's section mode is used, or
    // PS_LIST without the application.
    if (application == nullptr || application->currentSection.load() == -1) {
        sections_[SEC_NEWS].QuietNextLoad();
        SwitchSection(SEC_NEWS, application != nullptr ? application->sectionMode.load() : PS_LIST, 0);
    }
}
