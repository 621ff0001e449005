// Norvale's entry point: one instance, the application object's run, and its
// destruction, which stops every thread.
#include "core/ScreenState.h"
#include "service/Application.h"
#include "ui/SingleInstance.h"

#include <windows.h>
#include <commctrl.h>

namespace {

constexpr int kInstanceTries = 10;
constexpr DWORD kInstanceWaitMs = 1000;

// Loaded by name and not called; only from the program's folder or the
// system's, never from the current folder or the PATH. A missing one is no
// error.
void PreloadLibrary(const wchar_t* name) {
    LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void DestroyApplicationQuietly() {
    try {
        DestroyApplication();
    } catch (...) {
        // Nothing is left to report to.
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    PreloadLibrary(L"zlib.dll");
    PreloadLibrary(L"imaging.dll");

    // Until the main page becomes active.
    ShowWaitCursor(true);
    if (BringRunningInstanceForward()) {
        ShowWaitCursor(false);
        return 0;
    }
    HANDLE mutex = ClaimSingleInstance(kInstanceTries, kInstanceWaitMs);
    if (mutex == nullptr) return 0;

    int32_t exitCode = 0;
    try {
        CApplication* application = GetApplication();
        application->StartBackground();
        exitCode = application->Run();
        DestroyApplication();
    } catch (...) {
        // A failure inside the run still stops every thread before the end.
        DestroyApplicationQuietly();
    }
    CloseHandle(mutex);
    return exitCode;
}
