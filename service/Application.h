// The application object: the process-wide object behind the program's run.
//
// Declared here, below the shell, because the service side defines part of
// it and reads it from its workers. Its shell side lives in ui/: start-up
// and shut-down (ApplicationLife.cpp), the main window with its views and
// message routing (MainWindow.cpp, ApplicationViews.cpp). Its service side
// lives in service/: the device description and the identifying request
// headers, the version check with the style-sheet and help downloads and the
// new-version install, and the service's current change counters; the
// object itself is made and deleted by GetApplication and DestroyApplication
// (service/ApplicationInstance.cpp).
//
// Nothing here needs the shell's types or code, so that the service library
// and its tests, which link no shell, can make and delete the object: views
// are known only as CPage pointers, and what the shell must run when the
// object goes reaches it through function pointers that only the shell sets:
// shutDown_ (the program's ordered shut-down) and each view node's deleter
// (deactivate, then delete; ui/ApplicationViews.cpp).
//
// The service operations run on whatever thread asks (the UI thread, list
// workers, the update-all pass, any request that meets the service's error
// 1), so every field they write is guarded and readers get copies. The shell
// side runs on the UI thread only; workers reach it by messages to mainWnd.
#pragma once

#include "core/Hashes.h"
#include "core/Lock.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

// What the request headers tell the service about the device. Collected once
// at start-up; the language code follows the reader's choice of language.
struct DeviceDescription {
    std::wstring deviceId;     // the IMEI, else the hexadecimal unique id, else "012345"
    std::wstring deviceIdHex;  // the hexadecimal unique id when it was used (the about page shows it)
    std::wstring langCode;     // "rus" or "eng"
    std::wstring osName;       // "WindowsMobile"
    std::wstring osVersion;    // "major.minor.build" + " " + the OS build text
    std::wstring screen;       // "<width>x<height>"
    std::wstring deviceType;   // the platform type text
};

// What start-up asks the system, so that tests can pose as another device
// and another disk. The defaults are the real system.
struct StartupEnvironment {
    // Both empty: the executable's folder and the user's personal documents.
    std::wstring programFolder;
    std::wstring personalFolder;
    BOOL(WINAPI* freeSpace)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER) = &GetDiskFreeSpaceExW;
    int(WINAPI* systemMetric)(int) = &GetSystemMetrics;
};

class CPage;

// A view of the main window under its id (the main page 3, the splash page 2).
// The shell's AddView gives it the deleter, which deactivates the view before
// deleting it.
struct ViewNode {
    int32_t id;
    std::unique_ptr<CPage, void (*)(CPage*)> view;
};

class CApplication {
public:
    CApplication() = default;
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;
    // The program's object (StartBackground ran) shuts the process down in
    // order (see ui/ApplicationLife.cpp); any other object only lets its window
    // and views go.
    virtual ~CApplication() {
        if (shutDown_ != nullptr) shutDown_(*this);
        ReleaseWindowAndViews();
    }

    // --- Shell: start-up, run and shut-down (ui/ApplicationLife.cpp) ------------
    // Creates the imaging factory and the application events and starts the
    // image and document threads and the error reports' worker (whose
    // sender it installs); makes this the object whose destruction
    // stops every thread and frees the process's singletons. Only WinMain
    // calls it.
    void StartBackground();
    // Options, language, screen class, style sheet and request headers (a
    // damaged database is reported with them), free space, databases,
    // change counters; then the version check is registered with the
    // service client.
    void Init();
    // Init, the main window, the message loop; the loop's result (0 at once
    // when no main window could be made). An exception that a message handler
    // threw ends the loop and leaves here.
    int32_t Run();
    // 1 when the program's volume has at least 3072 KB free for the caller,
    // or the question cannot be answered; else 0.
    int32_t HasFreeSpace();
    // Tells the reader, once, that the saved articles could not be read and
    // were kept aside, when the opening of the archive did so.
    void TellOfArchiveSetAside(HWND owner);

    // --- Shell: main window and views (ui/MainWindow.cpp, ApplicationViews.cpp)
    HWND CreateMainWindow();
    // Until WM_QUIT; a key-up whose key-down answered a box, dialog or menu
    // is dropped (ui/KeyUpGate.h).
    int32_t MessageLoop();
    // Create, then Deactivate, then appended; id -1 takes the view's own.
    void AddView(std::unique_ptr<CPage> view, int32_t id);
    void ActivateView(int32_t id);
    CPage* GetActiveView() const { return activeView.load(); }
    // The first view with the id, or null.
    CPage* FindView(int32_t id) const;
    void CreateViews(HWND window);
    void LayoutViews();
    void CheckScreenSize();
    void FitToMenuBar(HWND window);
    // A message handler's exception, kept for the loop to rethrow.
    void KeepFailure(std::exception_ptr failure) { failure_ = failure; }

    std::atomic<CPage*> activeView{nullptr};
    HWND mainWnd = nullptr;
    HWND menuBar = nullptr;  // never created; destroyed on WM_DESTROY when set
    std::vector<ViewNode> viewList;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    RECT clientRect{};
    std::atomic<int32_t> currentSection{-1};
    std::atomic<int32_t> sectionMode{1};
    std::atomic<int32_t> themeId{0};
    StartupEnvironment environment;

    // The service's current change counters, written by every change-counter
    // reply (and, for themes, by the theme list worker); the record guards
    // itself.
    Hashes serverHashes;

    // --- Device and request headers -----------------------------------------
    // Collects the device description (start-up, before the first request).
    void GetDeviceInfo();
    DeviceDescription Device() const;
    // Rebuilds the hash line and the request header text from the device
    // description, the options' program version and the checksum text ("0"
    // at start-up, then the checksum of the last version answer).
    void BuildRequestHeaders(const std::wstring& checksum);
    // The "hash:" line of the current headers, with its line end.
    std::wstring HashLine() const;
    // After the settings: when the options' language is not the one the
    // headers name, they name it from now on (the service answers in it);
    // then its help text is fetched when due (FetchHelpWhenDue).
    void FollowLanguageOption();

    // --- Version check --------------------------------------------------------
    // Asks the service for its version answer. Full (forced false): may offer
    // or announce a new version and install it, downloads a changed help text
    // or style sheet, saves the options. Forced: renews the headers only.
    // The effective command signal: 0 when the program goes on as it is.
    int32_t CheckVersion(bool forced);
    // Marks the installation in the registry and opens the installer package
    // in the browser; 1.
    int32_t InstallNewVersion();
    // Makes this object's CheckVersion the check that the service client runs
    // (the forced kind after the service's error 1, the full kind when a
    // change-counter reply reports an error). The shell removes it with
    // SetVersionCheckFunction(nullptr) before the object goes.
    void RegisterVersionCheck();

    // --- Change counters ------------------------------------------------------
    // Asks the service for its change counters into serverHashes.
    void GetCurrentHashes();

    // --- Style sheet and help ---------------------------------------------------
    // Reads "\user\styles.css"; a missing file sets the options' cssver to -1
    // so that the next full check downloads it.
    void LoadStyles();
    // The style sheet that article pages start with.
    std::wstring Stylesheet() const;
    // Downloads the style sheet of that version and keeps it in memory and in
    // "\user\styles.css"; only a sheet written whole records its version.
    void DownloadStyles(int32_t version);
    // The help version of the service's version answer; then the help of the
    // language shown is fetched when due.
    void OfferHelpVersion(int32_t version);
    // Fetches the help of the options' language, when online, on a worker
    // thread of its own when it is due: its file is missing, or the service's last
    // help version differs from the one recorded for that file. Once at a
    // time per language; the caller does not wait.
    void FetchHelpWhenDue();

    // --- Connection -------------------------------------------------------------
    // The connection manager's status message: when the connection came or
    // went, the shared session and the failed picture addresses go
    // (OnConnectionChanged); when it came back after a status of one gone
    // (disconnected, failed...), the help is fetched when due and the main
    // window is told that the service may answer again (WM_SERVICE_BACK).
    // Other statuses change nothing else.
    void FollowConnectionStatus(DWORD status);
    // The service answers again (WM_SERVICE_BACK): the change counters that
    // are still unknown are asked for on a background worker, and the help
    // is fetched when due.
    void AskWhatStartMissed();

private:
    // The main window (when it still exists) and the views, in list order,
    // each deactivated before it goes.
    void ReleaseWindowAndViews() {
        activeView = nullptr;
        if (mainWnd != nullptr && IsWindow(mainWnd)) DestroyWindow(mainWnd);
        mainWnd = nullptr;
        for (ViewNode& node : viewList) node.view.reset();
        viewList.clear();
    }

    // A message handler's exception ends whatever waits for the handler.
    void RethrowFailure() {
        if (!failure_) return;
        std::exception_ptr failure = failure_;
        failure_ = nullptr;
        std::rethrow_exception(failure);
    }

    // The program's ordered shut-down, set by StartBackground.
    static void ShutDownProcess(CApplication& application);
    void (*shutDown_)(CApplication&) = nullptr;
    std::exception_ptr failure_;

    mutable CLock serviceLock_;  // the device description, checksum_, hashLine_ and stylesheet_
    DeviceDescription device_;
    std::wstring checksum_;  // of the last BuildRequestHeaders
    // The help version of the last full version answer; none before one.
    static constexpr int32_t kNoHelpVersion = -1;
    std::atomic<int32_t> offeredHelpVersion_{kNoHelpVersion};
    // Set by a status of a connection gone, until the connection is back.
    std::atomic<bool> connectionGone_{false};
    std::wstring hashLine_;
    std::wstring stylesheet_;
};

// The process's application object, created on first use (from any thread:
// workers reach the service's counters through it). Null once
// DestroyApplication has cleared it (after stopping the workers), and for
// good after that: no second object, with threads of its own, is made.
CApplication* GetApplication();
// The service's current change counters of that object, as the workers
// compare them; only while it lives.
Hashes& ServiceCounters();
// Shut-down of the object, from the UI thread: refuses a new object from now
// on, stops what may still use this one (StopWorkers, then StopDocMgr, then
// the advertising manager's threads, all bounded; messages sent to this
// thread's windows are handled meanwhile), removes its version check, clears
// the pointer and deletes the object.
void DestroyApplication();
