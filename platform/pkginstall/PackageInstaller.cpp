/*
 * Loads the setup library when constructed, resolves its four entry points, and frees the library
 * when destroyed. Install and Uninstall replay an installation or a removal by calling those entry
 * points in the installer's order and collecting each answer. They call the pointers unchecked, so
 * Loaded must be true first.
 */
#include "platform/pkginstall/PackageInstaller.h"

#include <shlobj.h>

namespace {

template <typename Proc>
Proc EntryPoint(HMODULE module, const char* name) {
    // A missing library gives null pointers instead of a lookup on a null handle. The cast through
    // void* turns the FARPROC into the typed pointer.
    return module != nullptr ? reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

PackageInstaller::PackageInstaller()
    : module_(LoadLibraryW(L"Brimlet.dll")),
      installInit(EntryPoint<InstallInitProc>(module_, "Install_Init")),
      installExit(EntryPoint<InstallExitProc>(module_, "Install_Exit")),
      uninstallInit(EntryPoint<UninstallInitProc>(module_, "Uninstall_Init")),
      uninstallExit(EntryPoint<UninstallExitProc>(module_, "Uninstall_Exit")) {}

PackageInstaller::~PackageInstaller() {
    if (module_ != nullptr) FreeLibrary(module_);
}

bool PackageInstaller::Loaded() const {
    return installInit != nullptr && installExit != nullptr && uninstallInit != nullptr &&
           uninstallExit != nullptr;
}

std::vector<SetupCall> PackageInstaller::Install(HWND window, const wchar_t* folder) const {
    std::vector<SetupCall> calls;
    // Answers are recorded, not acted on: Install_Exit runs whatever Install_Init returned.
    calls.push_back({L"Install_Init", installInit(window, TRUE, FALSE, folder)});
    // Creates the folder with any missing parents; the result is ignored.
    if (folder != nullptr) SHCreateDirectoryExW(nullptr, folder, nullptr);
    calls.push_back({L"Install_Exit", installExit(window, folder, 0, 0, 0, 0, 0)});
    return calls;
}

std::vector<SetupCall> PackageInstaller::Uninstall(HWND window, const wchar_t* folder) const {
    std::vector<SetupCall> calls;
    calls.push_back({L"Uninstall_Init", uninstallInit(window, folder)});
    calls.push_back({L"Uninstall_Exit", uninstallExit(window)});
    return calls;
}
