// The application object's start-up and shut-down: the background threads,
// Init's start-up sequence, the run, and the ordered release of everything
// at the end.
#include "service/Application.h"

#include "adv/AdvMgr.h"
#include "core/Hashes.h"
#include "core/Options.h"
#include "core/ScreenState.h"
#include "core/StringTable.h"
#include "service/AppEvents.h"
#include "service/DocumentQueue.h"
#include "service/ErrorReportPost.h"
#include "service/VersionCheckHook.h"
#include "service/WebImageMgr.h"
#include "service/WorkerThreads.h"
#include "store/DbManager.h"
#include "ui/BitmapCache.h"
#include "ui/MessageBox.h"

namespace {

// 3072 KB of 1024 bytes.
constexpr ULONGLONG kNeededFreeBytes = 3072ull * 1024ull;
// A screen whose smaller side is larger than this takes the high-resolution
// bitmaps.
constexpr int kLargestLowResolutionSide = 320;

}  // namespace

void CApplication::StartBackground() {
    CWebImageMgr::InitImaging();
    CreateAppEvents();
    CWebImageMgr::StartImagesThread();
    StartDocMgr();
    // Before anything can find a fault to report (the databases' opening).
    StartErrorReports();
    shutDown_ = &CApplication::ShutDownProcess;
}

void CApplication::Init() {
    Options& options = StartOptions();
    if (environment.programFolder.empty()) {
        LoadOptions(options);
    } else {
        LoadOptionsFromFolders(options, environment.programFolder, environment.personalFolder);
    }
    const std::wstring programFolder = options.ProgramFolder();

    StringTable& strings = GetStringTable();
    strings.SetFile(programFolder + L"\\user\\languages.dat");
    strings.LoadLanguage(options.language);

    // The request headers before the databases open: a damaged database is
    // reported to the service, with them.
    LoadStyles();
    GetDeviceInfo();
    BuildRequestHeaders(L"0");

    const int width = environment.systemMetric(SM_CXSCREEN);
    const int height = environment.systemMetric(SM_CYSCREEN);
    const int smallerSide = width < height ? width : height;
    options.highResolution = smallerSide > kLargestLowResolutionSide ? 1 : 0;
    if (options.highResolution != 0) {
        GetBitmapCache().SetModule((programFolder + L"\\norres.dll").c_str());
    } else {
        GetBitmapCache().SetModule(nullptr);
    }

    if (HasFreeSpace() == 0) {
        ShowScreenMessageBox(nullptr, strings.GetString(L"disk_full").c_str(), strings.GetString(L"title").c_str(),
                             MB_ICONEXCLAMATION);
    }

    const std::wstring dataFolder = programFolder + L"\\data";
    CreateDirectoryW(dataFolder.c_str(), nullptr);
    GetDbManager()->OpenMainDatabase(dataFolder + L"\\database.db");
    const std::wstring documentsFolder = options.DocumentsFolder();
    CreateDirectoryW(documentsFolder.c_str(), nullptr);
    GetDbManager()->OpenArchiveDatabase(documentsFolder + L"\\archive.db");

    LoadHashes(GetHashes());
    RegisterVersionCheck();
}

int32_t CApplication::Run() {
    Init();
    mainWnd = CreateMainWindow();
    // Without a window nothing could ever end the loop.
    if (mainWnd == nullptr) return 0;
    // Over the program's own window, once it shows.
    TellOfArchiveSetAside(mainWnd);
    return MessageLoop();
}

int32_t CApplication::HasFreeSpace() {
    ULARGE_INTEGER available{};
    if (!environment.freeSpace(GetOptions().ProgramFolder().c_str(), &available, nullptr, nullptr)) return 1;
    return available.QuadPart >= kNeededFreeBytes ? 1 : 0;
}

void CApplication::TellOfArchiveSetAside(HWND owner) {
    if (GetDbManager()->TakeArchiveSetAside().empty()) return;
    StringTable& strings = GetStringTable();
    ShowScreenMessageBox(owner, strings.GetString(L"archive_set_aside").c_str(), strings.GetString(L"title").c_str(),
                         MB_ICONEXCLAMATION);
}

void CApplication::ShutDownProcess(CApplication& application) {
    ShowWaitCursor(true);
    application.ReleaseWindowAndViews();
    // What the stopping workers still find is not reported.
    StopErrorReports();
    // Every worker has ended before anything that workers use goes.
    StopWorkers();
    CWebImageMgr::StopImagesThread();
    StopDocMgr();
    SetVersionCheckFunction(nullptr);
    SaveHashes(GetHashes());
    DestroyHashes();
    DestroyStringTable();
    DestroyBitmapCache();
    // The advertising threads use the databases and the options: they end
    // first (bounded; a request still running is broken off).
    DestroyAdvMgr();
    // The purge builds its file paths from the options' program folder.
    ReleaseDbManager();
    DestroyOptions();
    CloseAppEvents();
    CWebImageMgr::ReleaseImaging();
    ShowWaitCursor(false);
    application.shutDown_ = nullptr;
}
