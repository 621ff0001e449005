/*
 * Starts Norvale.exe as a separate process and keeps its handle and id. WaitForWindow polls for
 * that process's main windows. The destructor checks whether the process still runs; if so, it
 * posts WM_CLOSE to its main windows, waits up to ten seconds, and then terminates it.
 */
#include "ProgramProcess.h"

#include "ProgramWindows.h"

#include <vector>

bool CopyFolder(const std::wstring& from, const std::wstring& to) {
    // The result of CreateDirectoryW is not checked, so a target folder that already exists is
    // fine; failed copies still make the result false.
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool copied = true;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // The recursive call comes before && copied, so one failure does not stop the
            // remaining entries from being copied.
            copied = CopyFolder(from + L"\\" + name, to + L"\\" + name) && copied;
        } else {
            copied = CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) && copied;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return copied;
}

ProgramProcess::ProgramProcess(const std::wstring& programFolder, const std::wstring& currentFolder) {
    PROCESS_INFORMATION started{};
    if (StartProgram(programFolder + L"\\Norvale.exe", currentFolder, started)) {
        process_ = started.hProcess;
        processId_ = started.dwProcessId;
    }
}

ProgramProcess::~ProgramProcess() {
    if (process_ == nullptr) return;
    DWORD exitCode = 0;
    // A zero timeout checks whether the process has ended without waiting.
    if (!WaitForExit(0, exitCode)) {
        for (HWND window : ProgramMainWindows(processId_)) PostMessageW(window, WM_CLOSE, 0, 0);
        if (!WaitForExit(10000, exitCode)) TerminateProcess(process_, 1);
    }
    CloseHandle(process_);
}

bool ProgramProcess::WaitForExit(DWORD timeoutMs, DWORD& exitCode) const {
    if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(process_, &exitCode) != 0;
}

HWND ProgramProcess::WaitForWindow(DWORD timeoutMs) const {
    // The loop polls every 50 ms until the deadline and runs at least once, even with a zero
    // timeout.
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    do {
        const std::vector<HWND> windows = ProgramMainWindows(processId_);
        if (!windows.empty()) return windows.front();
        Sleep(50);
    } while (GetTickCount64() < end);
    return nullptr;
}

int CountMainWindows() {
    return static_cast<int>(ProgramMainWindows(0).size());
}
