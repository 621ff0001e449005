// Norvale.exe as a process of its own: the assembled program folder copied
// into a scratch folder, started there, its main window found, its end
// awaited.
#pragma once

#include <windows.h>

#include <string>

// Copies the folder with its subfolders; false when anything failed.
bool CopyFolder(const std::wstring& from, const std::wstring& to);

class ProgramProcess {
public:
    // Starts programFolder\Norvale.exe in the current folder given.
    ProgramProcess(const std::wstring& programFolder, const std::wstring& currentFolder);
    // A process still running is closed through its window, else ended.
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool Started() const { return process_ != nullptr; }
    // The exit code once it ended within the time; false when still running.
    bool WaitForExit(DWORD timeoutMs, DWORD& exitCode) const;
    // The process's main window ("QuillmarchMainWnd"), waited for up to the time.
    HWND WaitForWindow(DWORD timeoutMs) const;

private:
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
};

// Every window of the main window's class on the desktop, of any process.
int CountMainWindows();
