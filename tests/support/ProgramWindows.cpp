/*
 * Finds the program's main windows by walking every top-level window and matching its class name,
 * and starts the program as a separate process. CollectMainWindow is the EnumWindows callback. It
 * fills the WindowSearch passed through the LPARAM, which lives on ProgramMainWindows' stack for
 * the whole enumeration.
 */
#include "ProgramWindows.h"

#include <cwchar>

namespace {

struct WindowSearch {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectMainWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // A process id of 0 accepts windows of any process.
    if (wcscmp(className, L"QuillmarchMainWnd") == 0 && (search->processId == 0 || owner == search->processId)) {
        search->found.push_back(window);
    }
    return TRUE;
}

}  // namespace

std::vector<HWND> ProgramMainWindows(DWORD processId) {
    WindowSearch search{processId, {}};
    EnumWindows(CollectMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool StartProgram(const std::wstring& program, const std::wstring& currentFolder, PROCESS_INFORMATION& started) {
    // Quoting keeps a path with spaces as one argument. CreateProcessW may write into the buffer,
    // so it must be a modifiable string.
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, currentFolder.c_str(), &startup,
                        &started)) {
        return false;
    }
    // Only the thread handle is closed here; the process handle stays in started for the caller.
    CloseHandle(started.hThread);
    return true;
}
