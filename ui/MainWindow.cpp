// The main window: its creation, the message loop and the routing of
// messages to the active view.
#include "ui/MainWindow.h"

#include "core/Messages.h"
#include "core/StringTable.h"
#include "core/Trace.h"
#include "platform/aygshell/aygshell.h"
#include "platform/cellcore/cellcore.h"
#include "service/Application.h"
#include "service/ServiceWindow.h"
#include "ui/HeldKeys.h"
#include "ui/KeyUpGate.h"
#include "ui/MainPageFactory.h"
#include "ui/Page.h"
#include "ui/WindowBase.h"

#include <atomic>
#include <string>

const wchar_t kMainWindowClass[] = L"QuillmarchMainWnd";

namespace {

// Task bar and start icon shown, input-panel button hidden.
constexpr DWORD kFullScreenFlags = SHFS_SHOWTASKBAR | SHFS_HIDESIPBUTTON | SHFS_SHOWSTARTICON;
constexpr int kProgramIconId = 101;
// WM_SETTINGCHANGE's notification of a rotation or a reset of the screen.
constexpr WPARAM kScreenSettingChange = 0x3002;

// The number of the connection manager's status message; 0 until registered.
std::atomic<UINT> g_StatusChangeMessage{0};
// The shell's activation record of the main window (UI thread only).
SHACTIVATEINFO g_ActivationInfo{};

CApplication* ApplicationOf(HWND window) {
    return reinterpret_cast<CApplication*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void HideInputPanelButton() {
    HWND button = FindWindowW(L"MS_SIPBUTTON", L"MS_SIPBUTTON");
    if (button != nullptr) ShowWindow(button, SW_HIDE);
}

void ResetActivationInfo() {
    g_ActivationInfo = SHACTIVATEINFO{};
    g_ActivationInfo.cbSize = sizeof(g_ActivationInfo);
}

// The object behind a control of the program, or null.
CWindowBase* ControlObject(HWND control) {
    if (control == nullptr) return nullptr;
    return reinterpret_cast<CWindowBase*>(GetWindowLongPtrW(control, GWLP_USERDATA));
}

void ReadScreenAndLayOut(CApplication& application) {
    application.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    application.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    application.LayoutViews();
}

LRESULT OnCreate(HWND window, LPARAM lParam) {
    SHFullScreen(window, kFullScreenFlags);
    auto* application = static_cast<CApplication*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // Only CreateMainWindow makes this window.
    if (application == nullptr) return -1;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(application));
    application->mainWnd = window;
    application->menuBar = nullptr;
    application->FitToMenuBar(window);
    application->CreateViews(window);
    application->CheckScreenSize();
    application->ActivateView(kMainPageViewId);
    g_StatusChangeMessage = RegisterWindowMessageW(CONNMGR_STATUS_CHANGE_NOTIFICATION_MSG);
    ConnMgrRegisterForStatusChangeNotification(TRUE, window);
    ResetActivationInfo();
    SetRequestNotifyWindow(window);
    return 0;
}

void OnActivate(HWND window, WPARAM wParam, LPARAM lParam) {
    SHHandleWMActivate(window, wParam, lParam, &g_ActivationInfo, 0);
    const WORD state = LOWORD(wParam);
    // Another program's window takes the keys held here.
    if (state == WA_INACTIVE) HeldKeys::ForgetThreadKeys();
    if ((state == WA_ACTIVE || state == WA_CLICKACTIVE) && HIWORD(wParam) == 0) {
        HideInputPanelButton();
        SetForegroundWindow(window);
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        PostMessageW(window, WM_RESTORE_FOCUS, 0, 0);
    }
}

// The messages that go to the active view's OnUserMessage.
bool IsViewMessage(UINT message) {
    return (message >= WM_SEARCH_DONE && message <= WM_BANNERS_RELOAD) ||
           (message >= WM_DATA_READY && message <= WM_DELETE_ITEM) ||
           (message >= WM_UPDATE_ALL_DONE && message <= WM_SERVICE_BACK);
}

// What needs the active view; none yet: a paint is only validated.
LRESULT RouteToView(CPage* view, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (view == nullptr) {
        if (message == WM_PAINT) ValidateRect(window, nullptr);
        return 0;
    }
    switch (message) {
        case WM_PAINT: view->OnPaint(window, wParam, lParam); return 0;
        case WM_TIMER: view->OnTimer(wParam); return 0;
        case WM_NOTIFY: return view->OnNotify(window, wParam, lParam);
        case WM_KEYUP:
            Trace(L"[WM_KEYUP] VK:%x\r", static_cast<unsigned>(wParam));
            view->OnKey(window, wParam, lParam);
            return 0;
        case WM_HOTKEY:
            Trace(L"[WM_HOTKEY] VK:%x\r", static_cast<unsigned>(HIWORD(lParam)));
            view->OnKey(window, HIWORD(lParam), 0);
            return 0;
        case WM_COMMAND_BAR:
            view->OnCommandBar(window, static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
            return 0;
        default: {
            const int32_t answer = view->OnUserMessage(window, message, wParam, lParam);
            // The image thread learns from the answer whether the bitmap was kept.
            return message == WM_IMAGE_READY || message == WM_COVER_READY ? answer : 0;
        }
    }
}

LRESULT Route(CApplication& application, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const UINT statusMessage = g_StatusChangeMessage.load();
    if (statusMessage != 0 && message == statusMessage) {
        application.FollowConnectionStatus(static_cast<DWORD>(wParam));
        return 0;
    }
    CPage* view = application.GetActiveView();
    switch (message) {
        case WM_DESTROY:
            if (application.menuBar != nullptr) DestroyWindow(application.menuBar);
            SetRequestNotifyWindow(nullptr);
            PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            HideInputPanelButton();
            if (wParam == SIZE_MAXSHOW) ReadScreenAndLayOut(application);
            return 0;
        case WM_SETTINGCHANGE:
            HideInputPanelButton();
            if (wParam == kScreenSettingChange) ReadScreenAndLayOut(application);
            return 0;
        case WM_ACTIVATE: OnActivate(window, wParam, lParam); return 0;
        case WM_ENABLE:
            // Disabled by a box that it owns, of whatever thread (a worker's
            // no-connection box too): the box's loop takes the keys held here.
            if (wParam == FALSE) HeldKeys::ForgetThreadKeys();
            return 0;
        case WM_SETFOCUS:
        case WM_HSCROLL:
        case WM_VSCROLL: return 0;
        case WM_PAINT:
        case WM_TIMER:
        case WM_NOTIFY:
        case WM_KEYUP:
        case WM_HOTKEY:
        case WM_COMMAND_BAR: return RouteToView(view, window, message, wParam, lParam);
        case WM_COMMAND:
            if (wParam == IDM_SOFTKEY_OK) {
                SendMessageW(window, WM_CLOSE, 0, 0);
                return 0;
            }
            if (view != nullptr) view->OnCommand(window, wParam, lParam);
            return DefWindowProcW(window, message, wParam, lParam);
        case WM_DRAWITEM:
        case WM_MEASUREITEM: {
            CWindowBase* control = ControlObject(GetDlgItem(window, static_cast<int>(wParam)));
            if (control == nullptr) return DefWindowProcW(window, message, wParam, lParam);
            return message == WM_DRAWITEM ? control->OnDrawItem(window, wParam, lParam)
                                          : control->OnMeasureItem(window, wParam, lParam);
        }
        case WM_CTLCOLORBTN: {
            CWindowBase* button = ControlObject(reinterpret_cast<HWND>(lParam));
            if (button == nullptr) return DefWindowProcW(window, message, wParam, lParam);
            return button->OnCtlColor(window, wParam, lParam);
        }
        default:
            if (IsViewMessage(message)) return RouteToView(view, window, message, wParam, lParam);
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CApplication* application = message == WM_CREATE ? nullptr : ApplicationOf(window);
    // No exception unwinds through the system's dispatch: the loop rethrows it.
    try {
        if (message == WM_CREATE) return OnCreate(window, lParam);
        if (application == nullptr) return DefWindowProcW(window, message, wParam, lParam);
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            application->mainWnd = nullptr;
            return DefWindowProcW(window, message, wParam, lParam);
        }
        return Route(*application, window, message, wParam, lParam);
    } catch (...) {
        if (application == nullptr) application = ApplicationOf(window);
        if (application != nullptr) application->KeepFailure(std::current_exception());
        return message == WM_CREATE ? -1 : 0;
    }
}

HWND CApplication::CreateMainWindow() {
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = module;
    windowClass.hIcon = LoadIconW(module, MAKEINTRESOURCEW(kProgramIconId));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kMainWindowClass;
    RegisterClassW(&windowClass);  // registered already by an earlier window of this process: fine

    const std::wstring title = GetStringTable().GetString(L"title");
    // The handheld's windows always clip their children; a desktop window
    // must be told, or its black fill covers the article after a box.
    HWND window = CreateWindowExW(0, kMainWindowClass, title.c_str(), WS_VISIBLE | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, module, this);
    RethrowFailure();
    if (window == nullptr) return nullptr;
    SHFullScreen(window, kFullScreenFlags);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    RethrowFailure();
    return window;
}

int32_t CApplication::MessageLoop() {
    MSG message{};
    CKeyUpGate keyUps;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!keyUps.Admit(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
        RethrowFailure();
    }
    return static_cast<int32_t>(message.wParam);
}
