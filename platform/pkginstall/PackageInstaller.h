// The device's package installer as far as it meets a setup library: it
// loads "Brimlet.dll" by name, resolves its four entry points by name and
// calls them around the steps of an installation or a removal.
// pkginstall.exe runs it from the command line; tests drive it directly.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The entry points as the installer calls them; each answers 0 to go on.
typedef int (*InstallInitProc)(HWND parent, BOOL firstCall, BOOL previouslyInstalled, LPCWSTR installDir);
typedef int (*InstallExitProc)(HWND parent, LPCWSTR installDir, WORD failedDirs, WORD failedFiles,
                               WORD failedRegKeys, WORD failedRegValues, WORD failedShortcuts);
typedef int (*UninstallInitProc)(HWND parent, LPCWSTR installDir);
typedef int (*UninstallExitProc)(HWND parent);

// One entry point called and what it answered.
struct SetupCall {
    std::wstring name;
    int answer;
};

class PackageInstaller {
    // First, so that the entry points below are resolved from it.
    const HMODULE module_;

public:
    PackageInstaller();
    ~PackageInstaller();
    PackageInstaller(const PackageInstaller&) = delete;
    PackageInstaller& operator=(const PackageInstaller&) = delete;

    // The library was found and has all four entry points.
    bool Loaded() const;
    HMODULE Module() const { return module_; }

    // Install_Init (first call, not installed before), the folder created
    // where the files would be copied, Install_Exit without failures.
    std::vector<SetupCall> Install(HWND window, const wchar_t* folder) const;
    // Uninstall_Init, the files deleted (none here), Uninstall_Exit.
    std::vector<SetupCall> Uninstall(HWND window, const wchar_t* folder) const;

    // Null when missing.
    const InstallInitProc installInit;
    const InstallExitProc installExit;
    const UninstallInitProc uninstallInit;
    const UninstallExitProc uninstallExit;
};
