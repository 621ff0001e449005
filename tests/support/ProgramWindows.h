// Norvale.exe seen from outside: started as a process of its own, its main
// windows found on the desktop (the tests and the run command's helper).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The main windows ("QuillmarchMainWnd") of the process, or of every process
// for 0.
std::vector<HWND> ProgramMainWindows(DWORD processId);

// Starts the program in the current folder given; the thread handle is
// closed, the process handle is the caller's.
bool StartProgram(const std::wstring& program, const std::wstring& currentFolder, PROCESS_INFORMATION& started);
