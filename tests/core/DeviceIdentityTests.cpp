/*
 * Checks reading the device id and IMEI. Each DeviceSettingsFile supplies the values the device
 * calls see while it lives, and a value of "fail" makes that call fail. The id is written as
 * lowercase hex from the unique id, falls back to the preset id, and stays unchanged when both
 * fail. The IMEI is read at any length and emptied when it cannot be read.
 */
#include "core/DeviceIdentity.h"

#include "DeviceSettingsFile.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceIdentity, UniqueIdComesAsLowerCaseHex) {
    DeviceSettingsFile settings(L"unique_id = 00 1A ff 7f 80 09 10 20 30 40 50 60 70 80 90 A0 B0 C0 D0 E0");
    std::wstring id = L"previous";
    // The old value is overwritten: 20 bytes give 40 lowercase hex digits, whatever the case of
    // the input.
    ASSERT_TRUE(GetDeviceId(id));
    EXPECT_EQ(id, L"001aff7f8009102030405060708090a0b0c0d0e0");
}

TEST(DeviceIdentity, FallsBackToTheHalPresetId) {
    const wchar_t* cases[] = {
        L"unique_id = fail\npreset_id = DEADbeef0001",
        // More than the 20 bytes asked for: the unique-ID call refuses.
        L"unique_id = 000102030405060708090a0b0c0d0e0f1011121314\npreset_id = DEADbeef0001",
    };
    for (const wchar_t* lines : cases) {
        DeviceSettingsFile settings(lines);
        std::wstring id;
        ASSERT_TRUE(GetDeviceId(id)) << lines;
        // The preset id is lowercased too.
        EXPECT_EQ(id, L"deadbeef0001") << lines;
    }
}

TEST(DeviceIdentity, BothFailingLeaveTheIdAsItWas) {
    DeviceSettingsFile settings(L"unique_id = fail\npreset_id = fail");
    std::wstring id = L"012345";
    // Unlike GetImei, a failure here leaves the caller's string untouched.
    EXPECT_FALSE(GetDeviceId(id));
    EXPECT_EQ(id, L"012345");
}

TEST(DeviceIdentity, ImeiIsReadWhateverItsLength) {
    const wchar_t* imeis[] = {L"490154203237518", L"35693803564380912345678901234567890123456789", L"1"};
    for (const wchar_t* imei : imeis) {
        DeviceSettingsFile settings(std::wstring(L"imei = ") + imei);
        std::wstring read;
        ASSERT_TRUE(GetImei(read)) << imei;
        EXPECT_EQ(read, imei);
    }
}

TEST(DeviceIdentity, UnreadableRadioGivesAnEmptyImei) {
    DeviceSettingsFile settings(L"imei = fail");
    std::wstring imei = L"old";
    // The failure empties the string rather than keeping "old".
    EXPECT_FALSE(GetImei(imei));
    EXPECT_TRUE(imei.empty());
}

}  // namespace
