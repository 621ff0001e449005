#include "ui/SingleInstance.h"

#include "ui/MainWindow.h"

const wchar_t kInstanceMutexName[] = L"QuillmarchAppIsRunning";

bool BringRunningInstanceForward() {
    HWND running = FindWindowW(kMainWindowClass, nullptr);
    if (running == nullptr) return false;
    SetForegroundWindow(running);
    return true;
}

HANDLE ClaimSingleInstance(int tries, DWORD waitMs) {
    for (int attempt = 0; attempt < tries; ++attempt) {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
        // No handle (the name taken by another kind of object, say) is a
        // failed try, not ownership.
        if (mutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS) return mutex;
        if (mutex != nullptr) CloseHandle(mutex);
        Sleep(waitMs);
    }
    return nullptr;
}
