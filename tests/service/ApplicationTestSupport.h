// What the tests of the application object's service operations share: a
// loopback service, a program folder with its "user" folder that the options
// point at, a device whose browser launches are recorded, the program's key
// in the registry, and message boxes answered with a chosen button.
#pragma once

#include "ServiceTestSupport.h"
#include "DeviceSettingsFile.h"
#include "service/Application.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern const char kVersionPath[];
extern const char kStylesPath[];
extern const char kHelpPath[];
extern const char kHashesPath[];
// The IMEI of the test device.
extern const wchar_t kTestImei[];

// A version answer with every element of its Body.
std::string VersionReply(int32_t helpVersion, int32_t cssVersion, int32_t command,
                         const std::string& programVersion, const std::string& checksum);
// A reply with the frame of a clean answer around the body's content.
std::string CleanReply(const std::string& bodyContent);

// The header text for the device of these tests (its OS version and screen
// as the application collected them) with the hash and program version.
std::wstring ExpectedHeaders(const CApplication& application, const std::wstring& md5,
                             const std::wstring& programVersion);

class ApplicationServiceTest : public ServiceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every box is answered with this button from now on.
    static void AnswerBoxesWith(int button);
    // The boxes shown since SetUp: text and flags.
    static std::vector<std::pair<std::wstring, UINT>> Boxes();

    std::wstring ProgramFolder() const;
    std::wstring UserFile(const std::wstring& name) const;
    std::string ReadUserFile(const std::wstring& name) const;
    bool UserFileExists(const std::wstring& name) const;
    // The DWORD "QI" under the program's key; -1 when it is not there.
    static int64_t InstallMark();
    std::vector<std::wstring> RecordedActions() const { return device_->Recorded(); }
    // Replaces the lines of the device's settings (recording stays on) and
    // empties the record of launches.
    void SetDevice(const std::wstring& lines);

    CApplication application;

private:
    std::unique_ptr<DeviceSettingsFile> device_;
    std::wstring savedFolder_;
    std::wstring savedProgver_;
    std::wstring savedSalt_;
    int32_t savedHelpver_ = 0;
    int32_t savedHelpverEn_ = 0;
    int32_t savedCssver_ = 0;
    int32_t savedLanguage_ = 0;
};
