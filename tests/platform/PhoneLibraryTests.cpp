/*
 * Loads the phone library under two settings files made for the test. In recording mode,
 * PhoneMakeCall accepts a record of this build's size, writes one tab-separated line per accepted
 * call, and rejects a record of any other size with E_INVALIDARG. When the settings say the phone
 * is absent, the library does not load.
 */
#include "platform/phone/phone.h"

#include "DeviceSettingsFile.h"

#include <gtest/gtest.h>

namespace {

TEST(PhoneLibrary, RecordModeWritesTheCall) {
    DeviceSettingsFile settings(DeviceSettingsFile::Recording());
    const HMODULE phone = LoadLibraryW(L"phone.dll");
    ASSERT_NE(phone, nullptr);
    const auto makeCall = reinterpret_cast<PhoneMakeCallProc>(
        reinterpret_cast<void*>(GetProcAddress(phone, "PhoneMakeCall")));
    ASSERT_NE(makeCall, nullptr);
    PHONEMAKECALLINFO call{};
    call.cbSize = sizeof(call);
    call.dwFlags = PMCF_PROMPTBEFORECALLING;
    call.pszDestAddress = L"+7 (495) 123-45-67";
    call.pszAppName = L"Reader";
    EXPECT_EQ(makeCall(&call), 0);
    call.cbSize = 24;  // the device's 32-bit size
    EXPECT_EQ(makeCall(&call), E_INVALIDARG);
    FreeLibrary(phone);
    // The line holds the call name, the destination and the app name, separated by tabs; the
    // rejected second call leaves no line.
    EXPECT_EQ(settings.Recorded(),
              (std::vector<std::wstring>{L"PhoneMakeCall\t+7 (495) 123-45-67\tReader"}));
}

TEST(PhoneLibrary, DeviceWithoutAPhoneHasNoPhoneLibrary) {
    DeviceSettingsFile settings(L"phone = absent");
    const HMODULE phone = LoadLibraryW(L"phone.dll");
    EXPECT_EQ(phone, nullptr);
    if (phone != nullptr) FreeLibrary(phone);
}

}  // namespace
