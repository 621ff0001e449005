// The device description and the identifying header text of every request.
#include "service/Application.h"

#include "core/DeviceIdentity.h"
#include "core/Digest.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "platform/coredll/coredll.h"
#include "service/HeaderText.h"
#include "service/RegistryHelper.h"

#include <windows.h>

#include <vector>

namespace {

const wchar_t kFallbackDeviceId[] = L"012345";
const UINT kHashCodePage = 1251;
// The platform type is a short name; a longer one is not believed.
const UINT kMaxPlatformTypeBytes = 64 * 1024;
// The OS build text is read into a buffer of this size first.
const DWORD kOsBuildBufferBytes = 128;

std::wstring PlatformType() {
    std::vector<wchar_t> buffer(260);
    for (;;) {
        const UINT bytes = static_cast<UINT>(buffer.size() * sizeof(wchar_t));
        if (CeSystemParametersInfoW(SPI_GETPLATFORMTYPE, bytes, buffer.data(), 0)) {
            buffer.back() = L'\0';
            return buffer.data();
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes * 2 > kMaxPlatformTypeBytes) {
            return std::wstring();
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The string value "Aku" of HKEY_LOCAL_MACHINE\System\Versions, without a
// leading "."; empty when it cannot be read.
std::wstring OsBuildText() {
    std::vector<BYTE> buffer(kOsBuildBufferBytes);
    RegValue value;
    value.type = REG_SZ;
    value.data = buffer.data();
    value.size = static_cast<DWORD>(buffer.size());
    if (!CRegistryHelper::Instance().QueryValue(HKEY_LOCAL_MACHINE, L"System\\Versions", L"Aku", value)) {
        // A longer text than the first buffer holds: the query told its size.
        if (value.size <= buffer.size()) return std::wstring();
        buffer.assign(value.size, 0);
        value.type = REG_SZ;
        value.data = buffer.data();
        value.size = static_cast<DWORD>(buffer.size());
        if (!CRegistryHelper::Instance().QueryValue(HKEY_LOCAL_MACHINE, L"System\\Versions", L"Aku",
                                                    value)) {
            return std::wstring();
        }
    }
    if (value.type != REG_SZ) return std::wstring();
    // The stored text need not end with a zero.
    std::wstring text(reinterpret_cast<const wchar_t*>(buffer.data()), value.size / sizeof(wchar_t));
    text.resize(wcsnlen(text.c_str(), text.size()));
    if (!text.empty() && text[0] == L'.') text.erase(0, 1);
    return text;
}

std::wstring OsVersionText() {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version)) version = OSVERSIONINFOW{};
    return std::to_wstring(version.dwMajorVersion) + L"." + std::to_wstring(version.dwMinorVersion) +
           L"." + std::to_wstring(version.dwBuildNumber) + L" " + OsBuildText();
}

}  // namespace

void CApplication::GetDeviceInfo() {
    DeviceDescription device = Device();
    std::wstring id;
    if (GetImei(id)) {
        device.deviceId = id;
        device.deviceIdHex.clear();
    } else if (GetDeviceId(id)) {
        device.deviceId = id;
        device.deviceIdHex = id;
    } else {
        device.deviceId = kFallbackDeviceId;
    }
    device.langCode = LanguageCode(GetOptions().language);
    device.osName = L"WindowsMobile";
    device.osVersion = OsVersionText();
    device.screen = std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L"x" +
                    std::to_wstring(GetSystemMetrics(SM_CYSCREEN));
    device.deviceType = PlatformType();

    CLockHolder hold(serviceLock_);
    device_ = device;
}

DeviceDescription CApplication::Device() const {
    CLockHolder hold(serviceLock_);
    return device_;
}

void CApplication::BuildRequestHeaders(const std::wstring& checksum) {
    const Options& options = GetOptions();
    const std::string salted = WideToAnsi(options.HashSalt() + checksum, kHashCodePage);
    const std::string digest = Md5HexText(salted.data(), salted.size());
    const std::wstring hashLine = L"hash:" + std::wstring(digest.begin(), digest.end()) + L"\r\n";
    const std::wstring version = options.Progver();

    // Held while the header text is replaced, so that two checks finishing
    // at once leave a hash line and a header text that belong together.
    CLockHolder hold(serviceLock_);
    checksum_ = checksum;
    hashLine_ = hashLine;
    SetRequestHeaders(hashLine + L"\r\ndeviceid:" + device_.deviceId + L"\r\nosname:" + device_.osName +
                      L"\r\nosversion:" + device_.osVersion + L"\r\ndtype:" + device_.deviceType +
                      L"\r\nlangv:" + device_.langCode + L"\r\nscreen:" + device_.screen +
                      L"\r\npversion:" + version);
}

std::wstring CApplication::HashLine() const {
    CLockHolder hold(serviceLock_);
    return hashLine_;
}

void CApplication::FollowLanguageOption() {
    const int32_t language = GetOptions().language;
    {
        CLockHolder hold(serviceLock_);
        if (device_.langCode != LanguageCode(language)) {
            device_.langCode = LanguageCode(language);
            // Within the same hold: a version check that builds the headers
            // meanwhile is not overwritten with the checksum before it.
            BuildRequestHeaders(checksum_);
        }
    }
    // Also when the headers named the language already: a help file that is
    // missing (a switch made offline, a reader who upgraded) is due.
    FetchHelpWhenDue();
}
