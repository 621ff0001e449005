#include "ProgramProcess.h"
#include "ScratchFolder.h"

#include "ui/SingleInstance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(SingleInstance, AMutexThatExistsMakesEveryTryFailAndWait) {
    HANDLE held = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
    ASSERT_NE(held, nullptr);
    const auto start = Clock::now();
    EXPECT_EQ(ClaimSingleInstance(3, 50), nullptr);
    EXPECT_GE(MillisecondsSince(start), 140);  // three waits, the last one included
    CloseHandle(held);

    HANDLE ours = ClaimSingleInstance(3, 50);
    EXPECT_NE(ours, nullptr);
    CloseHandle(ours);
}

TEST(SingleInstance, ATryThatGetsNoHandleIsAFailedTry) {
    // Another kind of object under the name: CreateMutexW gives no handle.
    HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, kInstanceMutexName);
    ASSERT_NE(squatter, nullptr);
    std::thread leave([squatter] {
        Sleep(150);
        CloseHandle(squatter);
    });
    HANDLE ours = ClaimSingleInstance(200, 50);
    leave.join();
    ASSERT_NE(ours, nullptr);
    // It is the mutex, held by this thread.
    EXPECT_EQ(WaitForSingleObject(ours, 0), WAIT_OBJECT_0);
    ReleaseMutex(ours);
    ReleaseMutex(ours);
    CloseHandle(ours);
}

// The program itself, started from a copy of its assembled folder.
class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CountMainWindows(), 0) << "a program window is open already";
        ASSERT_TRUE(CopyFolder(NORVALE_PROGRAM_DIR, ProgramFolder()));
    }
    std::wstring ProgramFolder() const { return folder.Path() + L"\\program"; }

    ScratchFolder folder;
};

TEST_F(ProgramStart, ASecondStartBringsTheFirstForwardAndEndsAtOnceLoadingNothingPlanted) {
    ProgramProcess first(ProgramFolder(), ProgramFolder());
    ASSERT_TRUE(first.Started());
    HWND window = first.WaitForWindow(60000);
    ASSERT_NE(window, nullptr);

    // A "zlib.dll" in the second start's current folder and on its PATH.
    const std::wstring planted = folder.Path() + L"\\planted";
    ASSERT_TRUE(CopyFolder(NORVALE_PLANTED_DIR, planted));
    wchar_t savedPath[32768] = {};
    GetEnvironmentVariableW(L"PATH", savedPath, 32768);
    SetEnvironmentVariableW(L"PATH", (planted + L";" + savedPath).c_str());
    const auto start = Clock::now();
    ProgramProcess second(ProgramFolder(), planted);
    SetEnvironmentVariableW(L"PATH", savedPath);
    ASSERT_TRUE(second.Started());
    DWORD exitCode = 99;
    ASSERT_TRUE(second.WaitForExit(30000, exitCode));
    EXPECT_EQ(exitCode, 0u);
    // At once: a start that waited for the instance would take its ten
    // tries of a second; a busy machine may slow the start itself.
    EXPECT_LT(MillisecondsSince(start), 9000);
    EXPECT_EQ(CountMainWindows(), 1);
    EXPECT_EQ(GetFileAttributesW((planted + L"\\loaded.txt").c_str()), INVALID_FILE_ATTRIBUTES);

    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.WaitForExit(30000, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST_F(ProgramStart, WaitsForAMutexThatIsReleasedAfterTwoSecondsAndThenRuns) {
    HANDLE held = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
    ASSERT_NE(held, nullptr);
    ProgramProcess program(ProgramFolder(), ProgramFolder());
    ASSERT_TRUE(program.Started());
    Sleep(2000);
    DWORD exitCode = 99;
    EXPECT_FALSE(program.WaitForExit(0, exitCode));
    EXPECT_EQ(CountMainWindows(), 0);
    CloseHandle(held);

    HWND window = program.WaitForWindow(60000);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(program.WaitForExit(30000, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
