/*
 * Tests the application's main window against a recording main page. The fixture makes the window
 * through CApplication, takes the page that MainPageInstaller made, pumps what creation queued and
 * clears the page's calls, so that each test sees only its own calls. Send returns exactly the
 * calls made while one message was sent. Timer procedures and subclassed window procedures take no
 * context, so the tests that use them share state through globals. Each such test sets these
 * globals first and resets them, and anything else it changed, at its end.
 */
#include "DialogDriver.h"
#include "MessageBoxWatcher.h"
#include "RecordingPage.h"
#include "WindowTestSupport.h"

#include "platform/cellcore/cellcore.h"
#include "service/Application.h"
#include "service/AppEvents.h"
#include "service/HttpSession.h"
#include "service/ServiceMessageBox.h"
#include "service/ServiceWindow.h"
#include "ui/HtmlViewHost.h"
#include "ui/ItemList.h"
#include "ui/MainWindow.h"
#include "ui/MessageBox.h"
#include "ui/PhotoView.h"
#include "ui/SplashPage.h"
#include "ui/UpdateIndicator.h"
#include "ui/WindowBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

class MainWindow : public ::testing::Test {
protected:
    // Pumping before the clear keeps calls queued during creation out of every test's
    // expectations.
    void SetUp() override {
        window = application.CreateMainWindow();
        ASSERT_NE(window, nullptr);
        page = MainPageInstaller::Page();
        ASSERT_NE(page, nullptr);
        PumpMessages();
        page->calls.clear();
    }

    ~MainWindow() override {
        // What the test left queued; the WM_QUIT that the window's end posts
        // with the object is dropped when the next test starts (CleanStart.cpp).
        PumpMessages();
    }

    // The message is sent, not posted, so the calls returned are only those made while the window
    // handled it, including any messages sent in turn.
    std::vector<PageCall> Send(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr) {
        page->calls.clear();
        const LRESULT answer = SendMessageW(window, message, wParam, lParam);
        if (result != nullptr) *result = answer;
        return page->calls;
    }

    // Declared before application, so it is constructed before it and destroyed after it. The
    // destructor's pump runs before either goes.
    MainPageInstaller installer;
    CApplication application;
    HWND window = nullptr;
    CRecordingPage* page = nullptr;
};

TEST_F(MainWindow, CreationMakesBothViewsActivatesTheMainPageAndLaysThemOut) {
    EXPECT_EQ(application.mainWnd, window);
    EXPECT_EQ(application.GetActiveView(), page);
    ASSERT_EQ(application.viewList.size(), 2u);
    // The main page is view 3 and is listed first; the splash page is view 2.
    EXPECT_EQ(application.viewList[0].id, 3);
    EXPECT_EQ(application.viewList[1].id, 2);
    EXPECT_NE(dynamic_cast<CSplashPage*>(application.FindView(2)), nullptr);
    EXPECT_EQ(RequestNotifyWindow(), window);

    RECT client{};
    GetClientRect(window, &client);
    application.LayoutViews();
    // Laying out passes the client width as SetSize's wParam and the height as its lParam.
    EXPECT_EQ(page->calls, (std::vector<PageCall>{{"SetSize", 0, static_cast<WPARAM>(client.right), client.bottom}}));
}

TEST_F(MainWindow, RoutesEachMessageToItsOperationOrToNone) {
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::vector<PageCall> calls;
    };
    // For WM_HOTKEY the lParam's high word becomes OnKey's wParam and its lParam is 0. WM_USER +
    // 200 goes to OnCommandBar with wParam and lParam kept.
    std::vector<Case> cases = {
        {WM_TIMER, 25, 0, {{"OnTimer", 0, 25, 0}}},
        {WM_KEYUP, VK_LEFT, 7, {{"OnKey", 0, VK_LEFT, 7}}},
        {WM_HOTKEY, 1, MAKELPARAM(0, 0x75), {{"OnKey", 0, 0x75, 0}}},
        {WM_COMMAND, 123, 0, {{"OnCommand", 0, 123, 0}}},
        {WM_USER + 200, 308, 5, {{"OnCommandBar", 0, 308, 5}}},
        {WM_SETFOCUS, 0, 0, {}},
        {WM_HSCROLL, 0, 0, {}},
        {WM_VSCROLL, 0, 0, {}},
        {WM_USER + 103, 1, 0, {}},
        {WM_USER + 79, 0, 0, {}},
        {WM_USER + 112, 0, 0, {}},
        {WM_USER + 201, 0, 0, {}},
    };
    // Up to the refresh's counters, the image thread's covers and the
    // service answering again (WM_COUNTERS_READY, WM_COVER_READY,
    // WM_SERVICE_BACK).
    for (UINT offset = 80; offset <= 111; ++offset) {
        const UINT message = WM_USER + offset;
        // Offsets 80 to 90 and 100 to 111 reach OnUserMessage unchanged; 91 to 99 reach nothing.
        // For example, offset 105 expects OnUserMessage(WM_USER + 105, 105, 210), and offset 95
        // expects no call.
        const bool toView = offset <= 90 || (offset >= 100 && offset != 103);
        if (offset == 103) continue;  // above
        cases.push_back({message, offset, 2 * offset,
                         toView ? std::vector<PageCall>{{"OnUserMessage", message, offset, 2 * offset}}
                                : std::vector<PageCall>{}});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(Send(c.message, c.wParam, c.lParam), c.calls) << "message " << c.message;
    }
}

TEST_F(MainWindow, ARotationOrAMaximisedShowLaysTheViewsOutAgain) {
    RECT client{};
    GetClientRect(window, &client);
    const std::vector<PageCall> laidOut = {{"SetSize", 0, static_cast<WPARAM>(client.right), client.bottom}};
    // Only the first of these two SETTINGCHANGE wParams lays the views out again, and only
    // SIZE_MAXSHOW among the two WM_SIZE kinds.
    EXPECT_EQ(Send(WM_SETTINGCHANGE, 0x3002, 0), laidOut);
    EXPECT_EQ(Send(WM_SETTINGCHANGE, 0x2A, 0), std::vector<PageCall>{});
    EXPECT_EQ(Send(WM_SIZE, SIZE_MAXSHOW, 0), laidOut);
    EXPECT_EQ(Send(WM_SIZE, SIZE_RESTORED, 0), std::vector<PageCall>{});
}

TEST_F(MainWindow, AnswersTheViewsResultOnlyWhereItMatters) {
    page->answer = 1;
    // Preset to a value no answer gives, so each check shows the send wrote the result.
    LRESULT result = -5;
    Send(WM_IMAGE_READY, 0x1234, 0, &result);
    EXPECT_EQ(result, 1);  // the image thread's ownership test
    Send(WM_NOTIFY, 7, 0, &result);
    EXPECT_EQ(result, 1);
    // The page answers 1 here too, but the window answers 0 for WM_DATA_READY.
    Send(WM_DATA_READY, 0x10000, 3, &result);
    EXPECT_EQ(result, 0);
    page->answer = 0;
    Send(WM_IMAGE_READY, 0x1234, 0, &result);
    EXPECT_EQ(result, 0);
}

TEST_F(MainWindow, PaintReachesTheViewAndWithoutOneIsOnlyValidated) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    EXPECT_EQ(page->calls, (std::vector<PageCall>{{"OnPaint"}}));

    // Not restored; each test gets a new application from the fixture.
    application.activeView = nullptr;
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    RECT stillInvalid{};
    // The window still validated its update region. Calls are not cleared, so the one OnPaint from
    // the first half is still the only one.
    EXPECT_FALSE(GetUpdateRect(window, &stillInvalid, FALSE));
    EXPECT_EQ(page->calls, (std::vector<PageCall>{{"OnPaint"}}));
}

// Who last painted over an article's place: "main" when the main window's
// paint reached it (its black fill covers the article), "viewer" when the
// viewer drew it.
struct PaintWatch {
    std::vector<std::string> painters;
    RECT viewerPlace{};  // in the main window's client coordinates
    WNDPROC mainProc = nullptr;
    WNDPROC displayProc = nullptr;
};
// Global because the subclassing window procedures below get no context. It is set only while the
// article test runs.
PaintWatch* g_PaintWatch = nullptr;

LRESULT CALLBACK WatchMainPaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Checked before the original procedure runs, while the update region is still unvalidated.
    if (message == WM_PAINT) {
        RECT update{};
        RECT over{};
        if (GetUpdateRect(window, &update, FALSE) && IntersectRect(&over, &update, &g_PaintWatch->viewerPlace)) {
            // Clipped as the window's own paint is.
            HDC dc = GetDC(window);
            // Recorded only when part of the update that overlaps the article would actually be
            // drawn on.
            if (RectVisible(dc, &over)) g_PaintWatch->painters.push_back("main");
            ReleaseDC(window, dc);
        }
    }
    return CallWindowProcW(g_PaintWatch->mainProc, window, message, wParam, lParam);
}

LRESULT CALLBACK WatchViewerPaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Records the viewer only when its display window has something to repaint.
    if (message == WM_PAINT && GetUpdateRect(window, nullptr, FALSE)) g_PaintWatch->painters.push_back("viewer");
    return CallWindowProcW(g_PaintWatch->displayProc, window, message, wParam, lParam);
}

TEST_F(MainWindow, AnswersToABoxOverAnArticleLeaveTheArticleDrawn) {
    // The viewer draws only while the application has an active view.
    CApplication* shared = GetApplication();
    ASSERT_NE(shared, nullptr);
    CPage* keptView = shared->activeView;
    shared->activeView = page;
    // With the hook cleared the box is a real one, which the watcher below must see exactly once.
    const ScreenMessageBoxFunction keptBox = SetScreenMessageBoxFunction(nullptr);
    RECT client{};
    GetClientRect(window, &client);
    PaintWatch watch;
    watch.viewerPlace = RECT{0, 60, client.right, client.bottom - 60};
    g_PaintWatch = &watch;
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer);
        CHtmlViewHost viewer;
        viewer.Create(window, 0, 903, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
        viewer.SetRect(watch.viewerPlace);
        viewer.Resize();
        viewer.SetHtml(L"<body><p>Хоккеисты выиграли седьмой матч серии.</p></body>", 1);
        // The viewer's display window and then the main window are subclassed. Both are restored
        // at the end of each pass, before the viewer is destroyed with its scope.
        watch.displayProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            viewer.GetDisplayWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchViewerPaint)));
        watch.mainProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchMainPaint)));
        SetForegroundWindow(window);
        SetActiveWindow(window);
        PumpMessages();
        // Cleared after the pump, so only painting caused by the box and its answer counts.
        watch.painters.clear();
        {
            MessageBoxWatcher boxes(answer);
            EXPECT_EQ(ShowScreenMessageBox(window, L"Сохранить в архив?", L"Квиллмарч",
                                           MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND),
                      answer);
            ASSERT_EQ(boxes.Seen().size(), 1u) << "a real box was shown";
        }
        PumpMessages();
        const std::string last = watch.painters.empty() ? "nothing" : watch.painters.back();
        // Passes if nothing painted the article's place or the viewer drew last. The main window's
        // fill being last fails.
        EXPECT_TRUE(last == "nothing" || last == "viewer") << "the article's place was last painted by " << last;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch.mainProc));
        SetWindowLongPtrW(viewer.GetDisplayWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch.displayProc));
    }
    g_PaintWatch = nullptr;
    SetScreenMessageBoxFunction(keptBox);
    shared->activeView = keptView;
}

TEST_F(MainWindow, TheExitCommandEndsTheLoopWithZero) {
    // Posted, so the loop itself handles the command and then returns.
    PostMessageW(window, WM_COMMAND, IDM_SOFTKEY_OK, 0);
    EXPECT_EQ(application.MessageLoop(), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(RequestNotifyWindow(), nullptr);
    // The exit command is not passed on to the page.
    for (const PageCall& call : page->calls) EXPECT_NE(call.operation, "OnCommand");
}

TEST_F(MainWindow, ActivationRestoresTheFocusOnceAndNotWhenMinimisedOrLeft) {
    Send(WM_ACTIVATE, WA_ACTIVE, 0);
    // A nonzero high word means the window is minimised while being activated.
    Send(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0);
    Send(WM_ACTIVATE, WA_INACTIVE, 0);
    // Cleared after the sends, so only what the activations posted and the pump delivered is
    // counted.
    page->calls.clear();
    PumpMessages();
    int restored = 0;
    for (const PageCall& call : page->calls) {
        if (call.operation == "OnUserMessage" && call.message == WM_USER + 108) ++restored;
    }
    // One WM_USER + 108 for the three activations: the plain activation gives one, the minimised
    // one and the deactivation none.
    EXPECT_EQ(restored, 1);
}

TEST_F(MainWindow, ActivatingTheActiveViewAgainDoesNothing) {
    // View 3 is already active, so no call reaches the page.
    application.ActivateView(3);
    EXPECT_TRUE(page->calls.empty());

    application.ActivateView(2);
    // Deactivate gets the id of the view that takes over.
    EXPECT_EQ(page->calls, (std::vector<PageCall>{{"Deactivate", 0, 2, 0}}));
    EXPECT_EQ(application.FindView(2)->GetPreviousViewId(), 3);
    page->calls.clear();
    application.ActivateView(3);
    EXPECT_EQ(page->calls, (std::vector<PageCall>{{"Activate"}}));
    EXPECT_EQ(page->GetPreviousViewId(), 2);
    // An unknown id leaves the active view as it was.
    application.ActivateView(9);  // no such view
    EXPECT_EQ(application.GetActiveView(), page);
}

TEST_F(MainWindow, AConnectionChangeClosesTheSessionOtherStatusesDoNot) {
    const UINT statusMessage = RegisterWindowMessageW(CONNMGR_STATUS_CHANGE_NOTIFICATION_MSG);
    struct Case {
        WPARAM status;
        bool newSession;
    };
    for (const Case c : {Case{CONNMGR_STATUS_CONNECTED, true}, Case{CONNMGR_STATUS_DISCONNECTED, true},
                         Case{CONNMGR_STATUS_WAITINGCONNECTION, false}, Case{0x21, false}}) {
        // before is held across the send, so a new session cannot take the old one's address and
        // match it by accident.
        const InternetSessionRef before = AcquireInternetSession(false);
        ASSERT_TRUE(before);
        // The status message reaches no page operation.
        EXPECT_TRUE(Send(statusMessage, c.status, 0).empty());
        const InternetSessionRef after = AcquireInternetSession(false);
        EXPECT_EQ(after.get() != before.get(), c.newSession) << std::hex << c.status;
    }
}

// A control whose object answers the owner-drawing messages.
class DrawnControl : public CCustomControl {
public:
    LRESULT OnDrawItem(HWND, WPARAM, LPARAM) override { return 11; }
    LRESULT OnMeasureItem(HWND, WPARAM, LPARAM) override { return 12; }
    LRESULT OnCtlColor(HWND, WPARAM, LPARAM) override { return 13; }
};

// Control 350 has an object, 351 is a plain button without one, and 349 has no control.
// WM_DRAWITEM and WM_MEASUREITEM are matched by the id in wParam, WM_CTLCOLORBTN by the control's
// window in lParam.
TEST_F(MainWindow, OwnerDrawingGoesToTheControlsObjectElseToTheDefault) {
    DrawnControl drawn;
    ASSERT_NE(drawn.Create(L"", window, GetModuleHandleW(nullptr), 350, WS_CHILD), nullptr);
    HWND plain = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD, 0, 0, 10, 10, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(351)), GetModuleHandleW(nullptr),
                                 nullptr);
    ASSERT_NE(plain, nullptr);
    HDC dc = GetDC(window);

    EXPECT_EQ(SendMessageW(window, WM_DRAWITEM, 350, 0), 11);
    EXPECT_EQ(SendMessageW(window, WM_MEASUREITEM, 350, 0), 12);
    EXPECT_EQ(SendMessageW(window, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(drawn.GetHwnd())),
              13);
    // No control, or one without an object: what the default procedure says.
    for (WPARAM id : {WPARAM{349}, WPARAM{351}}) {
        EXPECT_EQ(SendMessageW(window, WM_DRAWITEM, id, 0), DefWindowProcW(window, WM_DRAWITEM, id, 0));
        EXPECT_EQ(SendMessageW(window, WM_MEASUREITEM, id, 0), DefWindowProcW(window, WM_MEASUREITEM, id, 0));
    }
    EXPECT_EQ(SendMessageW(window, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(plain)),
              DefWindowProcW(window, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(plain)));
    ReleaseDC(window, dc);
    DestroyWindow(plain);
}

// A box asked from the loop (as the photo's "Сохранить в архив?"), answered
// with Enter: the key-down goes to the box's own loop and closes it, the
// key-up to the view under it once the box is gone. When an Enter went down
// on the view just before the box came (update all ending meanwhile), the
// box's loop takes that key-up first.
HWND g_ViewUnderTheBox = nullptr;
int g_AnsweredWith = 0;
bool g_BoxTakesAKeyUp = false;

// Runs from inside the application's loop as a timer procedure. It kills its timer first, so it
// runs only once per SetTimer.
void CALLBACK AskAndAnswerWithEnter(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    DialogDriver enter([](HWND box) {
        const HWND focus = GetFocus();
        const HWND target = focus != nullptr ? focus : box;
        // Posted before the key-down, so the stray key-up waits in the box's queue and the box's
        // loop takes it first.
        if (g_BoxTakesAKeyUp) PostMessageW(target, WM_KEYUP, VK_RETURN, 0xC01C0001);
        PostMessageW(target, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    });
    g_AnsweredWith = MessageBoxW(GetParent(g_ViewUnderTheBox), L"Сохранить в архив?", L"Квиллмарч",
                                 MB_YESNO | MB_ICONQUESTION);
    // After the box is gone the Enter's key-up reaches the photo through the application's loop.
    // PostQuitMessage then ends that loop.
    PostMessageW(g_ViewUnderTheBox, WM_KEYUP, VK_RETURN, 0xC01C0001);
    PostQuitMessage(0);
}

TEST_F(MainWindow, AKeyThatAnsweredABoxReachesNothingElse) {
    CPhotoView photo;
    photo.Create(L"photoview", window, GetModuleHandleW(nullptr), 904, WS_CHILD | WS_VISIBLE);
    photo.Move(0, 0, 240, 240);
    photo.SetFocus();
    g_ViewUnderTheBox = photo.GetHwnd();
    const struct {
        const char* name;
        bool enterDownBefore;
    } rows[] = {{"the box comes between two presses", false},
                {"the box comes while Enter is down on the photo", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        g_AnsweredWith = 0;
        g_BoxTakesAKeyUp = row.enterDownBefore;
        // Posted before the timer is set, so the photo gets this key-down before the box comes.
        if (row.enterDownBefore) PostMessageW(photo.GetHwnd(), WM_KEYDOWN, VK_RETURN, 0x001C0001);
        SetTimer(nullptr, 0, 10, &AskAndAnswerWithEnter);
        EXPECT_EQ(application.MessageLoop(), 0);
        // The key-down posted to the box answers it with Yes.
        EXPECT_EQ(g_AnsweredWith, IDYES) << "Enter answered the box";
        EXPECT_FALSE(photo.CaptionsHidden()) << "the Enter went on to the photo";
    }
    // An Enter pressed on the photo itself still toggles its captions.
    PostMessageW(photo.GetHwnd(), WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(photo.GetHwnd(), WM_KEYUP, VK_RETURN, 0xC01C0001);
    PostQuitMessage(0);
    EXPECT_EQ(application.MessageLoop(), 0);
    // This Enter down and up came without a box, so it toggles the captions.
    EXPECT_TRUE(photo.CaptionsHidden());
    g_ViewUnderTheBox = nullptr;
    g_BoxTakesAKeyUp = false;
}

// While Enter is down on a view of the UI thread, something takes the
// input from the program: a box that the main window owns disables it (a
// worker's box, as the service client's no-connection box, does so without
// deactivating it), another program's window deactivates it; under Wine a
// worker's real box does both. Each takes the keys held on the views: the
// Enter's key-up that reaches the view afterwards (through the loop, or
// sent to it) acts on nothing. Each runs from the loop, then sends that
// key-up through the loop and ends it.
std::thread g_BoxWorker;
// Shared with the timer procedures and the worker thread, which take no context.
HWND g_HeldView = nullptr;
HWND g_MainWindow = nullptr;

void KeyUpThroughTheLoopAndEnd() {
    // WM_QUIT from PostQuitMessage is retrieved only after the messages already posted, so the
    // key-up is dispatched before the loop ends.
    PostMessageW(g_HeldView, WM_KEYUP, VK_RETURN, 0xC01C0001);
    PostQuitMessage(0);
}

void CALLBACK DisableTheMainWindow(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    // Re-enabled at once: the test needs only the disabling, with no deactivation.
    EnableWindow(g_MainWindow, FALSE);
    EnableWindow(g_MainWindow, TRUE);
    KeyUpThroughTheLoopAndEnd();
}

void CALLBACK DeactivateTheMainWindow(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    // Sent directly, so the window gets the deactivation without being disabled or losing
    // activation.
    SendMessageW(g_MainWindow, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    KeyUpThroughTheLoopAndEnd();
}

void CALLBACK ShowAWorkersBox(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    const DWORD uiThread = GetCurrentThreadId();
    // The box runs on a worker, and the MessageBoxWatcher answers it. Afterwards the worker posts
    // the key-up to the view and WM_QUIT to the UI thread's queue.
    g_BoxWorker = std::thread([uiThread] {
        ShowServiceMessageBox(L"noinet", MB_ICONEXCLAMATION);
        PostMessageW(g_HeldView, WM_KEYUP, VK_RETURN, 0xC01C0001);
        PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
    });
}

TEST_F(MainWindow, WhatTakesTheInputTakesTheKeysHeldOnTheViewsUnderIt) {
    // The update-all panel's check reads g_AppEvents, so the events must exist before any view is
    // shown. They are closed at the end.
    CreateAppEvents();
    // With no hook, the worker's box is a real one that the watcher can see.
    const ServiceMessageBoxFunction keptBox = SetServiceMessageBoxFunction(nullptr);
    g_MainWindow = window;
    const struct {
        const char* name;
        TIMERPROC takeTheInput;
        size_t boxes;
    } takers[] = {
        {"the main window disabled, not deactivated", &DisableTheMainWindow, 0},
        {"the main window deactivated, not disabled", &DeactivateTheMainWindow, 0},
        {"a worker's real box", &ShowAWorkersBox, 1},
    };
    CPhotoView photo;
    CUpdateIndicator indicator;
    CItemListCtrl list;
    const struct {
        const char* name;
        CCustomControl* view;
        std::function<void()> show;
        std::function<bool()> acted;
        bool holdsItsOwnKeys;  // the view itself awaits the key-up
    } views[] = {
        {"over a photo", &photo, [&] { photo.Create(L"photoview", window, GetModuleHandleW(nullptr), 904, WS_CHILD | WS_VISIBLE); },
         [&] { return photo.CaptionsHidden(); }, false},
        {"over the update-all panel", &indicator,
         [&] {
             indicator.Create(L"waitWnd", window, GetModuleHandleW(nullptr), 311, WS_CHILD);
             indicator.Layout(RECT{0, 0, 240, 320});
             indicator.Start();
         },
         [] { return IsEventSet(g_AppEvents[StopUpdateAllEvent]); }, true},
        {"over a list", &list,
         [&] {
             list.Create(L"ListCtrl", window, GetModuleHandleW(nullptr), 901, WS_CHILD | WS_VISIBLE);
             list.Move(0, 0, 240, 240);
             ListRow row;
             row.id = 7;
             row.title = L"Хоккеисты выиграли седьмой матч серии";
             list.AddRow(0, row);
             list.SelectRow(0);
         },
         [&] {
             // The list has acted when its Enter reached the page as WM_CHANGE_PAGE_STATE.
             for (const PageCall& call : page->calls) {
                 if (call.message == WM_CHANGE_PAGE_STATE) return true;
             }
             return false;
         },
         true},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        // Each view is shown once, and the three takers are then tried on it in turn.
        view.show();
        g_HeldView = view.view->GetHwnd();
        for (const auto& taker : takers) {
            SCOPED_TRACE(taker.name);
            ::SetFocus(g_HeldView);
            PumpMessages();
            // Pumped and then cleared, so the list's check sees only this row's page calls.
            page->calls.clear();
            // Each row on its own: what an earlier one did stays.
            const bool actedBefore = view.acted();
            {
                MessageBoxWatcher boxes(IDOK);
                PostMessageW(g_HeldView, WM_KEYDOWN, VK_RETURN, 0x001C0001);
                SetTimer(nullptr, 0, 10, taker.takeTheInput);
                EXPECT_EQ(application.MessageLoop(), 0);
                // Joined before the next row assigns g_BoxWorker again; assigning to a joinable
                // std::thread would terminate the program.
                if (g_BoxWorker.joinable()) g_BoxWorker.join();
                // Only the worker's real box should reach the watcher; the other two takers show
                // none.
                ASSERT_EQ(boxes.Seen().size(), taker.boxes);
            }
            PumpMessages();
            EXPECT_EQ(view.acted(), actedBefore) << "the key-up through the loop acted";
            if (view.holdsItsOwnKeys) {
                // Sent past the loop straight to the view, for views that wait for their own
                // key-up.
                SendMessageW(g_HeldView, WM_KEYUP, VK_RETURN, 0xC01C0001);
                PumpMessages();
                EXPECT_EQ(view.acted(), actedBefore) << "the key-up sent to the view acted";
            }
        }
    }
    indicator.Hide();
    g_HeldView = nullptr;
    g_MainWindow = nullptr;
    SetServiceMessageBoxFunction(keptBox);
    CloseAppEvents();
}

TEST_F(MainWindow, AHandlersExceptionStopsAtTheWindowAndEndsTheLoop) {
    page->throwOnTimer = true;
    // Sent directly, the handler's exception is caught before SendMessageW returns.
    EXPECT_NO_THROW(SendMessageW(window, WM_TIMER, 5, 0));
    PostMessageW(window, WM_TIMER, 6, 0);
    // Posted, the same exception comes out of MessageLoop and ends it.
    EXPECT_THROW(application.MessageLoop(), std::runtime_error);
    // The window is still there; the object's end takes it.
    EXPECT_TRUE(IsWindow(window));
}

}  // namespace
