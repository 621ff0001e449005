/*
 * Tests the registry helper singleton against a real key under HKEY_CURRENT_USER. It checks that a
 * DWORD written by SetDword reads back through QueryValue, that a text value fills the caller's
 * buffer, that a missing value leaves the buffer untouched, and that writing below a missing key
 * does not create it. SetUp creates a key named with the process id and seeds it with one REG_SZ
 * value. TearDown deletes the whole parent tree. Paths are passed both with and without a leading
 * backslash, and both forms must reach the same key.
 */
#include "service/RegistryHelper.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A key of its own under HKEY_CURRENT_USER, removed with its values.
class RegistryHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id makes the key name differ from one test process to another.
        keyPath = L"Software\\NorvaleTests\\Registry" + std::to_wstring(GetCurrentProcessId());
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        const wchar_t text[] = L".21234.5.3.0";
        // sizeof(text) counts the terminating null in bytes, so the stored string keeps its
        // terminator.
        RegSetValueExW(key, L"Aku", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
        RegCloseKey(key);
    }
    // Deletes the parent key and everything beneath it, not only keyPath.
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\NorvaleTests"); }

    std::wstring keyPath;
};

TEST_F(RegistryHelperTest, DwordWrittenIsReadBackAlsoWithTheDevicePathForm) {
    CRegistryHelper& registry = CRegistryHelper::Instance();
    // The leading backslash is the device path form, and SetDword reports success as 1.
    ASSERT_EQ(registry.SetDword(HKEY_CURRENT_USER, L"\\" + keyPath, L"QI", 1), 1);
    DWORD value = 0;
    RegValue query;
    query.data = &value;
    query.size = sizeof(value);
    // Read back without the backslash, so both spellings must name the same key; query.size goes
    // in as the buffer capacity and comes back as the bytes written, 4 for a DWORD.
    EXPECT_EQ(registry.QueryValue(HKEY_CURRENT_USER, keyPath, L"QI", query), 1);
    EXPECT_EQ(query.type, DWORD(REG_DWORD));
    EXPECT_EQ(query.size, DWORD(4));
    EXPECT_EQ(value, 1u);
}

TEST_F(RegistryHelperTest, TextValueFillsTheBufferAndAMissingOneLeavesIt) {
    CRegistryHelper& registry = CRegistryHelper::Instance();
    BYTE buffer[128];
    // The 0xCD fill lets the test detect any byte a query writes.
    std::memset(buffer, 0xCD, sizeof(buffer));
    RegValue query;
    query.type = REG_SZ;
    query.data = buffer;
    query.size = sizeof(buffer);
    ASSERT_EQ(registry.QueryValue(HKEY_CURRENT_USER, L"\\" + keyPath, L"Aku", query), 1);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(buffer)), L".21234.5.3.0");

    std::memset(buffer, 0xCD, sizeof(buffer));
    query.size = sizeof(buffer);
    // A missing value returns 0, and every byte must still be 0xCD afterwards.
    EXPECT_EQ(registry.QueryValue(HKEY_CURRENT_USER, keyPath, L"Missing", query), 0);
    for (BYTE b : buffer) ASSERT_EQ(b, 0xCD);
}

TEST_F(RegistryHelperTest, MissingKeyIsNotCreated) {
    const std::wstring missing = keyPath + L"\\Quillmarch";
    // SetDword returns 0 for a key that does not exist, and RegOpenKeyExW then confirms the subkey
    // was not created.
    EXPECT_EQ(CRegistryHelper::Instance().SetDword(HKEY_CURRENT_USER, missing, L"QI", 1), 0);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, missing.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
}

}  // namespace
