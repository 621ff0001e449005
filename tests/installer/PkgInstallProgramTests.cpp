// pkginstall.exe as a user runs it: install on a roomy disk, then, once
// the program has filled its data folders, uninstall.
#include "DeviceSettingsFile.h"
#include "InstallationTree.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct ProgramRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;  // standard output, "\r" dropped
};

// Runs pkginstall.exe beside this test with the arguments; a run that does
// not end within a minute (a box nobody answers) is ended and fails.
ProgramRun RunPkgInstall(const std::wstring& arguments) {
    ProgramRun run;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::wstring commandLine = L"\"" + DeviceSettingsFile::ProgramFolder() + L"\\pkginstall.exe\" " + arguments;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    CloseHandle(writeEnd);
    if (started) {
        if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "pkginstall.exe did not end";
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        char chunk[512];
        DWORD count = 0;
        while (ReadFile(readEnd, chunk, sizeof(chunk), &count, nullptr) && count > 0) run.output.append(chunk, count);
        run.output.erase(std::remove(run.output.begin(), run.output.end(), '\r'), run.output.end());
    }
    CloseHandle(readEnd);
    return run;
}

TEST(PkgInstallProgram, InstallsSilentlyAndUninstallRemovesTheDataFoldersOnly) {
    const InstallationTree tree;
    const std::wstring folder = L"\"" + tree.Path(InstallationTree::kInstall) + L"\"";

    const ProgramRun install = RunPkgInstall(L"install " + folder);
    EXPECT_EQ(install.exitCode, 0u);
    EXPECT_EQ(install.output, "Install_Init 0\nInstall_Exit 0\n");

    // What the program leaves there after it has run.
    tree.Create(InstallationTree::kDataFiles);
    const ProgramRun uninstall = RunPkgInstall(L"uninstall " + folder);
    EXPECT_EQ(uninstall.exitCode, 0u);
    EXPECT_EQ(uninstall.output, "Uninstall_Init 0\nUninstall_Exit 0\n");
    EXPECT_TRUE(Existing(tree, InstallationTree::kDataFiles).empty());
    EXPECT_EQ(Existing(tree, InstallationTree::kKeptFiles), InstallationTree::kKeptFiles);
}

TEST(PkgInstallProgram, UnknownCommandIsAUsageError) {
    for (const wchar_t* arguments : {L"", L"remove C:\\Norvale", L"install"}) {
        const ProgramRun run = RunPkgInstall(arguments);
        EXPECT_EQ(run.exitCode, 2u) << arguments;
        EXPECT_NE(run.output.find("usage: pkginstall install <folder>"), std::string::npos) << arguments;
    }
}

}  // namespace
