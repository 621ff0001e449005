/*
 * Poses the system for the application object. Screen size and free disk space come from atomics,
 * reached through the function pointers that Environment() puts in a StartupEnvironment. Message
 * boxes are recorded into a locked list rather than shown. SetUp lays out the folders and copies
 * languages.dat and norres.dll. It then resets the poses, frees anything an earlier Init left, and
 * installs the recorder; TearDown frees again and removes the recorder.
 */
#include "ShellTestSupport.h"

#include "core/Hashes.h"
#include "core/Options.h"
#include "core/StringTable.h"
#include "service/VersionCheckHook.h"
#include "store/DbManager.h"
#include "ui/BitmapCache.h"
#include "ui/MessageBox.h"

#include <atomic>
#include <mutex>

namespace {

// These defaults match the poses SetUp sets: a 480 by 640 screen and 1ull << 30 = 1073741824 free
// bytes.
std::atomic<int> g_ScreenWidth{480};
std::atomic<int> g_ScreenHeight{640};
std::atomic<ULONGLONG> g_FreeBytes{1ull << 30};
std::atomic<bool> g_FreeSpaceFails{false};
// Every access to g_Boxes takes this lock.
std::mutex g_BoxesLock;
std::vector<ShownBox> g_Boxes;

int WINAPI PosedMetric(int index) {
    // Only the screen width and height are posed; any other metric comes from the real system.
    if (index == SM_CXSCREEN) return g_ScreenWidth;
    if (index == SM_CYSCREEN) return g_ScreenHeight;
    return GetSystemMetrics(index);
}

BOOL WINAPI PosedFreeSpace(LPCWSTR, PULARGE_INTEGER available, PULARGE_INTEGER total, PULARGE_INTEGER free) {
    // While failing, the query returns FALSE with ERROR_NOT_READY. Otherwise available and free
    // are the posed bytes and total is twice that, so 1 GiB free gives a 2 GiB total. Any null
    // output is skipped.
    if (g_FreeSpaceFails) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    if (available != nullptr) available->QuadPart = g_FreeBytes;
    if (total != nullptr) total->QuadPart = g_FreeBytes * 2;
    if (free != nullptr) free->QuadPart = g_FreeBytes;
    return TRUE;
}

int WINAPI RecordBox(HWND, LPCWSTR text, LPCWSTR caption, UINT flags) {
    std::lock_guard<std::mutex> hold(g_BoxesLock);
    g_Boxes.push_back(ShownBox{text, caption, flags});
    // Every box answers IDOK, so code waiting on an answer carries on as if OK were pressed.
    return IDOK;
}

}  // namespace

void ProgramFolderTest::SetUp() {
    folder.MakeFolder(L"program\\user");
    folder.MakeFolder(L"personal");
    ASSERT_TRUE(CopyFileW(NORVALE_SOURCE_DIR L"\\res\\install\\user\\languages.dat",
                          (ProgramFolder() + L"\\user\\languages.dat").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(NORVALE_PROGRAM_DIR L"\\norres.dll", (ProgramFolder() + L"\\norres.dll").c_str(), FALSE));
    PoseAsScreen(480, 640);
    PoseAsFreeBytes(1ull << 30);
    // Leftovers from an earlier test's Init are freed, and its boxes forgotten, before the
    // recorder goes in.
    FreeWhatInitMade();
    SetScreenMessageBoxFunction(&RecordBox);
}

void ProgramFolderTest::TearDown() {
    FreeWhatInitMade();
    SetScreenMessageBoxFunction(nullptr);
}

void ProgramFolderTest::FreeWhatInitMade() {
    // Frees, in order: the version check hook, the database manager, hashes, the string table, the
    // bitmap cache and the options; then the recorded boxes are cleared under the lock.
    SetVersionCheckFunction(nullptr);
    ReleaseDbManager();
    DestroyHashes();
    DestroyStringTable();
    DestroyBitmapCache();
    DestroyOptions();
    std::lock_guard<std::mutex> hold(g_BoxesLock);
    g_Boxes.clear();
}

void ProgramFolderTest::WriteOptions(int32_t language, const std::string& mainElements) const {
    // The elements in mainElements come after autoimages inside <main>. The verinfo block is
    // always the same.
    folder.WriteBytes(L"program\\user\\options.xml",
                      "<options><main><language>" + std::to_string(language) +
                          "</language><newstimeout>1</newstimeout><autoupdate>1</autoupdate><autoimages>1</autoimages>" +
                          mainElements +
                          "</main><verinfo><servver>0</servver><progver>1.0</progver><progsum></progsum>"
                          "<helpver>0</helpver><cssver>0</cssver></verinfo></options>");
}

void ProgramFolderTest::WriteServiceOptions(const std::wstring& address) const {
    // The wide address is narrowed to char one character at a time before it goes into
    // <servicehost>, with language 0.
    WriteOptions(0, "<servicehost>" + std::string(address.begin(), address.end()) + "</servicehost>");
}

CApplication* ProgramFolderTest::InitApplicationFor(const std::wstring& serviceAddress) const {
    WriteServiceOptions(serviceAddress);
    // This initialises the program's own application object from GetApplication(), not a
    // test-owned one.
    CApplication* application = GetApplication();
    application->environment = Environment();
    application->Init();
    return application;
}

void ProgramFolderTest::PoseAsScreen(int width, int height) {
    g_ScreenWidth = width;
    g_ScreenHeight = height;
}

void ProgramFolderTest::PoseAsFreeBytes(ULONGLONG bytes) {
    // Posing a byte count also ends any posed failure.
    g_FreeSpaceFails = false;
    g_FreeBytes = bytes;
}

void ProgramFolderTest::PoseAsFailingFreeSpaceQuery() {
    g_FreeSpaceFails = true;
}

StartupEnvironment ProgramFolderTest::Environment() const {
    StartupEnvironment environment;
    environment.programFolder = ProgramFolder();
    environment.personalFolder = PersonalFolder();
    environment.freeSpace = &PosedFreeSpace;
    environment.systemMetric = &PosedMetric;
    return environment;
}

bool ProgramFolderTest::ProgramFileExists(const std::wstring& relative) const {
    return GetFileAttributesW((ProgramFolder() + L"\\" + relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<ShownBox> ProgramFolderTest::Boxes() {
    std::lock_guard<std::mutex> hold(g_BoxesLock);
    // Returns a copy taken under the lock, so later boxes do not change it.
    return g_Boxes;
}

void ProgramFolderTest::ForgetBoxes() {
    std::lock_guard<std::mutex> hold(g_BoxesLock);
    g_Boxes.clear();
}
