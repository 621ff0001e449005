// The phone library. A device without a phone has no "phone.dll": with
// "phone = absent" in the settings the library refuses to load. In record
// mode a call is written to the record file; otherwise the desktop, which
// cannot dial, asks as the device's dialer does and then does nothing.
#include "platform/phone/phone.h"
#include "platform/support/ActionRecorder.h"
#include "platform/support/DeviceSettings.h"

#include <string>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, void* /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH && standin::SettingIs(L"phone", L"absent", L"present")) {
        return FALSE;
    }
    return TRUE;
}

extern "C" LONG WINAPI PhoneMakeCall(PHONEMAKECALLINFO* info) {
    if (info == nullptr || info->cbSize != sizeof(PHONEMAKECALLINFO) ||
        info->pszDestAddress == nullptr) {
        return E_INVALIDARG;
    }
    const std::wstring number = info->pszDestAddress;
    const std::wstring appName = info->pszAppName != nullptr ? info->pszAppName : L"";
    if (!standin::RecordFilePath().empty()) {
        return standin::RecordAction({L"PhoneMakeCall", number, appName}) ? S_OK : E_FAIL;
    }
    if ((info->dwFlags & PMCF_PROMPTBEFORECALLING) != 0) {
        const std::wstring question = L"Call " + number + L"?";
        if (MessageBoxW(nullptr, question.c_str(), appName.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            return E_ABORT;
        }
    }
    return S_OK;
}
