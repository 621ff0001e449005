// The application object's views: the pages of the main window, their
// activation and their layout.
#include "service/Application.h"

#include "ui/MainPageFactory.h"
#include "ui/Page.h"
#include "ui/SplashPage.h"

namespace {

// LayoutViews sizes these, in this order, up to the first that is missing.
constexpr int32_t kLaidOutViewIds[] = {kSplashPageViewId, kMainPageViewId, 4};

// The deleter of every view node: a view leaves the list deactivated.
void ReleaseView(CPage* view) {
    // The -1 passed as the next view id means that no view follows this one.
    view->Deactivate(-1);
    delete view;
}

}  // namespace

// A null view is ignored. A new view is created and deactivated before it joins the list, so only
// ActivateView makes a view active. An id of -1 takes the view's own id. A duplicate id is still
// added, but FindView only ever returns the first node with that id.
void CApplication::AddView(std::unique_ptr<CPage> view, int32_t id) {
    if (!view) return;
    view->Create();
    view->Deactivate(-1);
    const int32_t viewId = id == -1 ? view->GetViewId() : id;
    ViewNode node{viewId, {view.release(), &ReleaseView}};
    viewList.push_back(std::move(node));
}

// A linear search in insertion order: the first node with the id wins, and null comes back when
// none matches.
CPage* CApplication::FindView(int32_t id) const {
    for (const ViewNode& node : viewList) {
        if (node.id == id) return node.view.get();
    }
    return nullptr;
}

// An unknown id, or the id of the view already active, changes nothing. Otherwise the new view
// records the old view's id, the old view is deactivated with the new id, the new view becomes
// activeView, its client area is invalidated with erase, and only then is it activated.
void CApplication::ActivateView(int32_t id) {
    CPage* view = FindView(id);
    if (view == nullptr) return;
    CPage* active = activeView.load();
    if (active != nullptr) {
        if (active->GetViewId() == id) return;
        view->SetPreviousViewId(active->GetViewId());
        active->Deactivate(id);
    }
    activeView = view;
    RECT client{};
    GetClientRect(view->GetHwnd(), &client);
    InvalidateRect(view->GetHwnd(), &client, TRUE);
    view->Activate();
}

void CApplication::CreateViews(HWND window) {
    AddView(CreateMainPage(window), -1);
    AddView(std::make_unique<CSplashPage>(window, kSplashPageViewId), -1);
}

// Without a main window, the clientRect from the last call is reused.
void CApplication::LayoutViews() {
    if (mainWnd != nullptr) GetClientRect(mainWnd, &clientRect);
    // Stops at the first missing id, so id 4 is sized only when both the splash page and the main
    // page exist.
    for (int32_t id : kLaidOutViewIds) {
        CPage* view = FindView(id);
        if (view == nullptr) break;
        view->SetSize(clientRect.right, clientRect.bottom);
    }
}

void CApplication::CheckScreenSize() {
    const int32_t width = GetSystemMetrics(SM_CXSCREEN);
    const int32_t height = GetSystemMetrics(SM_CYSCREEN);
    // Only a width change triggers a new layout. A height change alone keeps even the old
    // screenHeight.
    if (width == screenWidth) return;
    screenWidth = width;
    screenHeight = height;
    LayoutViews();
}

// With a menu bar, the window keeps its position and width and loses the bar's height without
// repainting: a window 320 tall over a bar 26 tall becomes 294 tall. In either case clientRect is
// then read again.
void CApplication::FitToMenuBar(HWND window) {
    if (menuBar != nullptr) {
        RECT windowRect{};
        RECT barRect{};
        GetWindowRect(window, &windowRect);
        GetWindowRect(menuBar, &barRect);
        MoveWindow(window, windowRect.left, windowRect.top, windowRect.right - windowRect.left,
                   windowRect.bottom - windowRect.top - (barRect.bottom - barRect.top), FALSE);
    }
    GetClientRect(window, &clientRect);
}
