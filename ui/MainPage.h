// The main page (view 3): the section tab bar at the top, the command bar at
// the bottom, one content page per section between them, and the shared
// progress line, update indicator and loading view. MainPage.cpp holds the
// creation, layout, section switches and the first load;
// MainPageMessages.cpp the program's messages and the commands.
//
// The page's own children have the ids 300 + k; the sections' controls
// 1000 + section * 300 + n (ui/ContentPage.h), so that ShowChildren and
// HideChildren (0, 17) reach only the page's own.
#pragma once

#include "core/Sections.h"
#include "ui/ContentPage.h"
#include "ui/LoadingView.h"
#include "ui/Page.h"
#include "ui/ProgressLine.h"
#include "ui/TabBar.h"
#include "ui/ToolBarControl.h"
#include "ui/UpdateIndicator.h"

#include <array>
#include <cstdint>

// Timers on the main window.
constexpr UINT_PTR IDT_FIRST_LOAD = 25;

// Child ids: 300 + k.
constexpr int32_t kTabBarChild = 2;
constexpr int32_t kCommandBarChild = 8;
constexpr int32_t kProgressLineChild = 10;
constexpr int32_t kUpdateIndicatorChild = 11;
constexpr int32_t kLoadingViewChild = 15;

constexpr int32_t kSectionCount = 7;

class CApplication;

class CMainPage : public CPage {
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
    // The section after or before the current one (WM_NEXT_SECTION,
    // WM_PREV_SECTION); the archive is reached through the command bar.
    void MoveSection(bool next);
    void OnNavigate(int32_t action);

    CContentPage& Section(int32_t section) { return sections_[section]; }
    CContentPage* CurrentPage() const { return currentPage_; }
    CTabBar& TabBar() { return tabBar_; }
    CToolBarControl& CommandBar() { return commandBar_; }
    CProgressLine& ProgressLine() { return progressLine_; }
    CLoadingView& LoadingView() { return loadingView_; }
    bool FirstLoadDone() const { return firstLoadDone_ != 0; }
    bool InputLocked() const { return inputLocked_ != 0; }

private:
    void OnDataReady(WPARAM wParam, LPARAM lParam);
    void OnChangePageState(WPARAM wParam, LPARAM lParam);
    void OnDeleteItem(WPARAM wParam, LPARAM lParam);
    // The section that the position of the bars stands for.
    int32_t SelectedSection() const;

    CApplication* application_;
    std::array<CContentPage, kSectionCount> sections_;
    CContentPage* currentPage_ = nullptr;
    CToolBarControl commandBar_;
    CTabBar tabBar_;
    CUpdateIndicator updateIndicator_;
    CProgressLine progressLine_;
    CLoadingView loadingView_;
    int32_t inputLocked_ = 0;
    uint8_t firstLoadDone_ = 0;
    uint8_t updateAllRunning_ = 0;
};
