/*
 * Tests how the application builds the identifying HTTP headers it sends with requests. It covers
 * the hash line (MD5 of the salt followed by the checksum), the salt taken from the options, and
 * the device id chosen from the imei, the unique id or a fallback. It also covers the device
 * description and the OS version read from a registry value. BuildRequestHeaders and GetDeviceInfo
 * fill state on the fixture's application, and HashLine, Device and CurrentRequestHeaders read
 * that state, so each check calls a builder first. One test sends a real request to the loopback
 * service. The OsVersionTest fixture writes a build text into HKEY_LOCAL_MACHINE and restores the
 * earlier one afterwards.
 */
#include "ApplicationTestSupport.h"

#include "core/Options.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"

#include <windows.h>

namespace {

class RequestHeaderTest : public ApplicationServiceTest {};

TEST_F(RequestHeaderTest, HashIsMd5OfSaltAndChecksumInCodePage1251) {
    const struct {
        const wchar_t* checksum;
        const wchar_t* md5;  // of "Ab12Cd34Ef56" + checksum, the checksum in code page 1251
    } cases[] = {
        {L"0", L"9f570fdbf4bb7b14835a19bda49fb195"},
        {L"abc123", L"07e210863a60d94b5682a7a79a0e2a40"},
        {L"", L"b8600df7edcd510bffbdf96c572a9c99"},
        {L"\u0416x", L"34158d1efc23f9fa76608601cfbdc3fe"},  // "Жx": not its UTF-8 bytes
    };
    // The checksum is converted to code page 1251 before hashing, so the Cyrillic case hashes its
    // single-byte form. The whole header block must also equal the expected set built from the
    // same hash and version 1.0.
    for (const auto& c : cases) {
        application.BuildRequestHeaders(c.checksum);
        EXPECT_EQ(application.HashLine(), L"hash:" + std::wstring(c.md5) + L"\r\n") << c.checksum;
        EXPECT_EQ(CurrentRequestHeaders(), ExpectedHeaders(application, c.md5, L"1.0")) << c.checksum;
    }
}

TEST_F(RequestHeaderTest, SaltComesFromTheOptionsAndDefaultsToTheBuiltInOne) {
    // With no salt set, the options yield the built-in one; setting that same value explicitly
    // must give the same hash.
    EXPECT_EQ(Options().HashSalt(), kDefaultHashSalt);
    GetOptions().SetHashSalt(kDefaultHashSalt);
    application.BuildRequestHeaders(L"0");
    // MD5 of "Qv7mR2xK9pLw0".
    EXPECT_EQ(application.HashLine(), L"hash:656c419d6846cd41103cffc4ba202847\r\n");
    // Nothing of the salt itself travels.
    EXPECT_EQ(CurrentRequestHeaders().find(kDefaultHashSalt), std::wstring::npos);
}

TEST_F(RequestHeaderTest, StartUpHeadersReachTheServiceAsEightLinesInOrder) {
    std::string reply;
    service.Script("/services/WinMobile.svc/GetRubrics", ScriptedReply::Ok("<R/>"));
    // Sends the headers the fixture built; HttpGet returns 1 once a reply arrives.
    ASSERT_EQ(HttpGet(Host(), L"/services/WinMobile.svc/GetRubrics", L"", reply, CurrentRequestHeaders()), 1);
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const DeviceDescription device = application.Device();
    // The expected hash equals the one for checksum "0" in the first test. Values are narrowed
    // because the loopback service records header text as narrow strings.
    const std::pair<std::string, std::string> expected[] = {
        {"hash", "9f570fdbf4bb7b14835a19bda49fb195"},
        {"deviceid", Narrow(kTestImei)},
        {"osname", "WindowsMobile"},
        {"osversion", Narrow(device.osVersion)},
        {"dtype", "PocketPC"},
        {"langv", "rus"},
        {"screen", Narrow(device.screen)},
        {"pversion", "1.0"},
    };
    std::vector<std::pair<std::string, std::string>> sent;
    // Keeps only the identifying headers, in the order received, comparing names regardless of
    // case; any other headers the client adds are ignored.
    for (const auto& header : requests[0].headers) {
        for (const auto& name : kIdentifyingHeaderNames) {
            if (_stricmp(header.first.c_str(), name) == 0) sent.push_back(header);
        }
    }
    // Exactly eight must match, so a header sent twice or left out fails here before the order is
    // compared.
    ASSERT_EQ(sent.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(sent[i].first, expected[i].first);
        // The loopback server trims blanks; the OS version may end with one.
        EXPECT_EQ(sent[i].second, expected[i].second.substr(0, expected[i].second.find_last_not_of(' ') + 1));
    }
}

TEST_F(RequestHeaderTest, DeviceIdComesFromImeiElseUniqueIdElseFallback) {
    // SetDevice decides which id sources fail or answer. With a working imei, deviceId is
    // kTestImei and deviceIdHex is empty, even when a unique id is also available.
    const struct {
        const wchar_t* device;
        const wchar_t* deviceId;
        const wchar_t* deviceIdHex;
    } cases[] = {
        {L"imei = fail\nunique_id = 9f3c2a71d04e5b86a1f7c3e9d2b0486e5a7c1f30",
         L"9f3c2a71d04e5b86a1f7c3e9d2b0486e5a7c1f30", L"9f3c2a71d04e5b86a1f7c3e9d2b0486e5a7c1f30"},
        // Neither: the fallback, and the hexadecimal id of before stays.
        {L"imei = fail\nunique_id = fail\npreset_id = fail", L"012345", L"9f3c2a71d04e5b86a1f7c3e9d2b0486e5a7c1f30"},
        {L"unique_id = 0a0b0c0d", kTestImei, L""},
    };
    for (const auto& c : cases) {
        // The cases run in sequence on one application, so what one case leaves behind is seen by
        // the next; the second case depends on the first.
        SetDevice(c.device);
        application.GetDeviceInfo();
        const DeviceDescription device = application.Device();
        EXPECT_EQ(device.deviceId, c.deviceId) << c.device;
        EXPECT_EQ(device.deviceIdHex, c.deviceIdHex) << c.device;
    }
}

TEST_F(RequestHeaderTest, DescriptionNamesLanguageSystemScreenAndPlatform) {
    SetDevice(L"platform_type = SmartPhone");
    // Language 1 gives "eng" and 0 gives "rus". The screen text is the width, an "x", then the
    // height from the system metrics.
    GetOptions().language = 1;
    application.GetDeviceInfo();
    DeviceDescription device = application.Device();
    EXPECT_EQ(device.langCode, L"eng");
    EXPECT_EQ(device.osName, L"WindowsMobile");
    EXPECT_EQ(device.deviceType, L"SmartPhone");
    EXPECT_EQ(device.screen, std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L"x" +
                                 std::to_wstring(GetSystemMetrics(SM_CYSCREEN)));

    GetOptions().language = 0;
    application.GetDeviceInfo();
    EXPECT_EQ(application.Device().langCode, L"rus");
}

// The OS build text in HKEY_LOCAL_MACHINE\System\Versions, restored after.
class OsVersionTest : public RequestHeaderTest {
protected:
    void SetUp() override {
        RequestHeaderTest::SetUp();
        // Writing HKEY_LOCAL_MACHINE may need rights the run lacks. The test is then skipped, and
        // TearDown sees the null key and restores nothing.
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"System\\Versions", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key_, nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            GTEST_SKIP() << "HKEY_LOCAL_MACHINE cannot be written here";
        }
        // Saves any existing value of up to 4096 wide characters so that TearDown can put it back.
        std::vector<wchar_t> saved(4096);
        DWORD size = DWORD(saved.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key_, L"Aku", nullptr, nullptr, reinterpret_cast<BYTE*>(saved.data()), &size) ==
            ERROR_SUCCESS) {
            // size is in bytes and includes the terminator, so saved_ keeps the null and the
            // restore writes the same bytes back.
            saved_.assign(saved.data(), size / sizeof(wchar_t));
            hadValue_ = true;
        }
    }
    void TearDown() override {
        if (key_ != nullptr) {
            if (hadValue_) {
                RegSetValueExW(key_, L"Aku", 0, REG_SZ, reinterpret_cast<const BYTE*>(saved_.data()),
                               DWORD(saved_.size() * sizeof(wchar_t)));
            } else {
                // No value existed before, so the one the test wrote is removed.
                RegDeleteValueW(key_, L"Aku");
            }
            RegCloseKey(key_);
        }
        RequestHeaderTest::TearDown();
    }
    // Null: no value.
    void SetBuildText(const wchar_t* text) {
        if (text == nullptr) {
            RegDeleteValueW(key_, L"Aku");
            return;
        }
        // The byte count includes the terminating null.
        RegSetValueExW(key_, L"Aku", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       DWORD((wcslen(text) + 1) * sizeof(wchar_t)));
    }

    HKEY key_ = nullptr;
    bool hadValue_ = false;
    std::wstring saved_;
};

TEST_F(OsVersionTest, VersionNumbersAndBuildTextWithoutItsLeadingDot) {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    ASSERT_TRUE(GetVersionExW(&version));
    // osVersion is major.minor.build and a blank, then the build text with one leading dot
    // removed. So ".." shows ".", text without a leading dot stays as it is, and no value leaves
    // only the numbers and the blank.
    const std::wstring numbers = std::to_wstring(version.dwMajorVersion) + L"." +
                                 std::to_wstring(version.dwMinorVersion) + L"." +
                                 std::to_wstring(version.dwBuildNumber) + L" ";
    const std::wstring longText(100, L'7');  // 202 bytes: more than the first buffer holds
    const struct {
        const wchar_t* stored;
        std::wstring shown;
    } cases[] = {
        {L".21234.5.3.0", L"21234.5.3.0"},
        {L"5.2.1", L"5.2.1"},
        {L"..", L"."},
        {longText.c_str(), longText},
        {nullptr, L""},
    };
    for (const auto& c : cases) {
        SetBuildText(c.stored);
        application.GetDeviceInfo();
        EXPECT_EQ(application.Device().osVersion, numbers + c.shown) << c.shown;
    }
}

}  // namespace
