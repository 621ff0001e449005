/*
 * Sets up and tears down the fixture shared by the application service tests. SetUp saves the
 * global options it changes, points them at a fresh program folder with a user subfolder, fixes
 * the version and salt, and zeroes the help, style and language settings. It then rewrites the
 * device settings, sends message boxes to a recorder and creates the program's registry key, and
 * builds the device information and request headers as start-up does. TearDown clears the
 * version-check hook and waits for workers before it deletes the key and restores the options. The
 * box answer and the list of shown boxes are globals shared with the hook, and the list is guarded
 * by a mutex.
 */
#include "ApplicationTestSupport.h"

#include "core/Options.h"
#include "core/WholeFile.h"
#include "service/ServiceMessageBox.h"
#include "service/VersionCheckHook.h"

#include <windows.h>

#include <atomic>
#include <mutex>

const char kVersionPath[] = "/services/WinMobile.svc/version";
const char kStylesPath[] = "/services/WinMobile.svc/Getcss";
const char kHelpPath[] = "/services/WinMobile.svc/GetHelp";
const char kHashesPath[] = "/services/WinMobile.svc/GetCurrentHashes";
const wchar_t kTestImei[] = L"350123451234560";

namespace {

const wchar_t kProgramKey[] = L"Software\\Quillmarch";

// This is atomic so that AnswerBoxesWith and the hook can use it without taking the lock.
std::atomic<int> g_BoxAnswer{IDNO};
std::mutex g_BoxLock;
std::vector<std::pair<std::wstring, UINT>> g_ShownBoxes;

// It matches a message-box call's shape. The caption is ignored, and text and flags are recorded
// before the chosen button is returned.
int WINAPI AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT flags) {
    std::lock_guard<std::mutex> hold(g_BoxLock);
    g_ShownBoxes.emplace_back(text, flags);
    return g_BoxAnswer.load();
}

}  // namespace

std::string VersionReply(int32_t helpVersion, int32_t cssVersion, int32_t command,
                         const std::string& programVersion, const std::string& checksum) {
    // For example, helpVersion 3 gives "<HelpVersion>3</HelpVersion>" inside the clean frame, and
    // the other elements follow in this fixed order.
    return CleanReply("<HelpVersion>" + std::to_string(helpVersion) + "</HelpVersion><CssVersion>" +
                      std::to_string(cssVersion) + "</CssVersion><CmdSignal>" + std::to_string(command) +
                      "</CmdSignal><ProgramVersion>" + programVersion + "</ProgramVersion><ProgramCheckSum>" +
                      checksum + "</ProgramCheckSum>");
}

std::string CleanReply(const std::string& bodyContent) {
    return "<Reply><Technik><Errors/></Technik><Body>" + bodyContent + "</Body></Reply>";
}

std::wstring ExpectedHeaders(const CApplication& application, const std::wstring& md5,
                             const std::wstring& programVersion) {
    // The hash line is followed by an empty line (\r\n\r\n) before the device lines, and the OS
    // version and screen come from what GetDeviceInfo collected.
    const DeviceDescription device = application.Device();
    return L"hash:" + md5 + L"\r\n\r\ndeviceid:" + kTestImei + L"\r\nosname:WindowsMobile\r\nosversion:" +
           device.osVersion + L"\r\ndtype:PocketPC\r\nlangv:rus\r\nscreen:" + device.screen +
           L"\r\npversion:" + programVersion;
}

void ApplicationServiceTest::SetUp() {
    ServiceTest::SetUp();
    Options& options = GetOptions();
    savedFolder_ = options.ProgramFolder();
    savedProgver_ = options.Progver();
    savedSalt_ = options.HashSalt();
    savedHelpver_ = options.helpver;
    savedHelpverEn_ = options.helpverEn;
    savedCssver_ = options.cssver;
    savedLanguage_ = options.language;
    options.SetProgramFolder(ProgramFolder());
    // The assertion fails if the user folder already exists, so each test needs a fresh program
    // folder.
    ASSERT_TRUE(CreateDirectoryW((ProgramFolder() + L"\\user").c_str(), nullptr));
    options.SetProgver(L"1.0");
    options.SetHashSalt(L"Ab12Cd34Ef56");
    options.helpver = 0;
    options.helpverEn = 0;
    options.cssver = 0;
    options.language = 0;

    // device_ must exist before SetDevice, which writes through it.
    device_ = std::make_unique<DeviceSettingsFile>(L"");
    SetDevice(L"");
    {
        std::lock_guard<std::mutex> hold(g_BoxLock);
        g_ShownBoxes.clear();
    }
    // The answer is reset to IDNO before the hook is installed, so no box gets an earlier test's
    // answer.
    AnswerBoxesWith(IDNO);
    SetServiceMessageBoxFunction(&AnswerBox);
    HKEY key = nullptr;
    // InstallMark reads under this key, and TearDown deletes the whole tree.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // As at start-up.
    application.GetDeviceInfo();
    application.BuildRequestHeaders(L"0");
}

void ApplicationServiceTest::TearDown() {
    SetVersionCheckFunction(nullptr);
    // Workers are waited for before the key and options go, because a running worker could still
    // read them.
    EXPECT_TRUE(WaitForWorkersToEnd());
    RegDeleteTreeW(HKEY_CURRENT_USER, kProgramKey);
    device_.reset();
    Options& options = GetOptions();
    options.SetProgramFolder(savedFolder_);
    options.SetProgver(savedProgver_);
    options.SetHashSalt(savedSalt_);
    options.helpver = savedHelpver_;
    options.helpverEn = savedHelpverEn_;
    options.cssver = savedCssver_;
    options.language = savedLanguage_;
    ServiceTest::TearDown();
}

void ApplicationServiceTest::AnswerBoxesWith(int button) {
    g_BoxAnswer = button;
}

std::vector<std::pair<std::wstring, UINT>> ApplicationServiceTest::Boxes() {
    std::lock_guard<std::mutex> hold(g_BoxLock);
    return g_ShownBoxes;
}

std::wstring ApplicationServiceTest::ProgramFolder() const {
    std::wstring path = folder.File(L"");
    // This assumes File(L"") ends in a separator, which the call drops.
    path.pop_back();
    return path;
}

std::wstring ApplicationServiceTest::UserFile(const std::wstring& name) const {
    return ProgramFolder() + L"\\user\\" + name;
}

std::string ApplicationServiceTest::ReadUserFile(const std::wstring& name) const {
    std::string bytes;
    // Returns whatever ReadWholeFile left in bytes, which starts empty.
    ReadWholeFile(UserFile(name), bytes);
    return bytes;
}

bool ApplicationServiceTest::UserFileExists(const std::wstring& name) const {
    return GetFileAttributesW(UserFile(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int64_t ApplicationServiceTest::InstallMark() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD refuses any other value type, so a missing or mistyped value gives -1. The
    // int64_t result keeps -1 apart from every DWORD, 0xFFFFFFFF included.
    if (RegGetValueW(HKEY_CURRENT_USER, kProgramKey, L"QI", RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS) {
        return -1;
    }
    return value;
}

void ApplicationServiceTest::SetDevice(const std::wstring& lines) {
    // The file becomes "imei = <kTestImei>", the given lines, then the recording line.
    // ForgetRecorded then empties the launches recorded so far.
    device_->Rewrite(L"imei = " + std::wstring(kTestImei) + L"\n" + lines + L"\n" +
                     DeviceSettingsFile::Recording());
    device_->ForgetRecorded();
}
