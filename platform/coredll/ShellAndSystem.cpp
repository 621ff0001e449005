// System parameters and the calls that start other programs: the browser,
// the messaging program and documents opened through the shell. In record
// mode (see platform/support/DeviceSettings.h) launches are written to the
// record file instead.
#include "platform/coredll/coredll.h"
#include "platform/support/ActionRecorder.h"
#include "platform/support/DeviceSettings.h"

#include <cstring>
#include <string>

namespace {

const wchar_t kBrowser[] = L"\\Windows\\iexplore.exe";

std::wstring TextOrEmpty(const wchar_t* text) {
    return text != nullptr ? std::wstring(text) : std::wstring();
}

bool Recording() {
    return !standin::RecordFilePath().empty();
}

}  // namespace

extern "C" BOOL WINAPI CeSystemParametersInfoW(UINT action, UINT param, void* data, UINT winIni) {
    if (action != SPI_GETPLATFORMTYPE) return SystemParametersInfoW(action, param, data, winIni);
    const std::wstring type = standin::Setting(L"platform_type", L"PocketPC");
    const size_t bytes = (type.size() + 1) * sizeof(wchar_t);
    if (data == nullptr || param < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, type.c_str(), bytes);
    return TRUE;
}

extern "C" BOOL WINAPI CeCreateProcessW(const wchar_t* image, const wchar_t* commandLine,
                                        SECURITY_ATTRIBUTES* processAttributes,
                                        SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles,
                                        DWORD creationFlags, void* environment,
                                        const wchar_t* folder, STARTUPINFOW* startup,
                                        PROCESS_INFORMATION* process) {
    if (image == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (process != nullptr) std::memset(process, 0, sizeof(*process));
    if (Recording()) {
        return standin::RecordAction({L"CreateProcessW", image, TextOrEmpty(commandLine)});
    }
    if (standin::SameText(image, kBrowser)) {
        // No process of its own: the desktop's browser takes the address.
        const INT_PTR result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", TextOrEmpty(commandLine).c_str(), nullptr, nullptr, SW_SHOW));
        return result > 32;
    }
    // The desktop's command line starts with the program itself.
    std::wstring line = L"\"" + std::wstring(image) + L"\"";
    if (commandLine != nullptr && *commandLine != L'\0') line += L" " + std::wstring(commandLine);
    STARTUPINFOW defaultStartup{};
    defaultStartup.cb = sizeof(defaultStartup);
    PROCESS_INFORMATION started{};
    const BOOL ok = CreateProcessW(image, &line[0], processAttributes, threadAttributes, inheritHandles,
                                   creationFlags, environment, folder,
                                   startup != nullptr ? startup : &defaultStartup, &started);
    if (!ok) return FALSE;
    if (process != nullptr) {
        *process = started;
    } else {
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
    return TRUE;
}

extern "C" BOOL WINAPI ShellExecuteEx(SHELLEXECUTEINFOW* info) {
    if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Recording()) {
        info->hProcess = nullptr;
        // Above 32 is the shell's success.
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));
        return standin::RecordAction(
            {L"ShellExecuteEx", TextOrEmpty(info->lpFile), TextOrEmpty(info->lpParameters)});
    }
    return ShellExecuteExW(info);
}
