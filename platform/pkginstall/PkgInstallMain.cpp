// pkginstall.exe install <folder> | uninstall <folder>: installs or removes
// the program in the folder as the device's package installer would, as far
// as the setup library sees it, and prints each entry point's answer.
#include "platform/pkginstall/PackageInstaller.h"

#include <cstdio>
#include <string>

namespace {

int Usage() {
    std::fputws(L"usage: pkginstall install <folder>\n       pkginstall uninstall <folder>\n", stderr);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return Usage();
    const std::wstring command = argv[1];
    if (command != L"install" && command != L"uninstall") return Usage();

    const PackageInstaller installer;
    if (!installer.Loaded()) {
        std::fputws(L"pkginstall: Brimlet.dll or one of its entry points is missing\n", stderr);
        return 1;
    }
    // The installer's own window, the parent of the library's boxes.
    const HWND window = CreateWindowExW(0, L"STATIC", L"pkginstall", WS_OVERLAPPED | WS_CAPTION, CW_USEDEFAULT,
                                        CW_USEDEFAULT, 240, 120, nullptr, nullptr, nullptr, nullptr);
    const std::vector<SetupCall> calls =
        command == L"install" ? installer.Install(window, argv[2]) : installer.Uninstall(window, argv[2]);
    for (const SetupCall& call : calls) std::wprintf(L"%ls %d\n", call.name.c_str(), call.answer);
    if (window != nullptr) DestroyWindow(window);
    return 0;
}
