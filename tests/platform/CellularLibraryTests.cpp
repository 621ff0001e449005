/*
 * Tests the connection-manager and telephony functions against device settings files. Each case
 * writes a settings file and then checks readiness, connection results, status notices or a line's
 * general information. Connect maps a URL to a destination network and makes a synchronous
 * attempt. A process's own settings file takes precedence over the shared one beside the
 * executable, and a file named for the same process id with an earlier start time is not read.
 * Line opens the single line device when it is constructed and releases it when it is destroyed.
 */
#include "platform/cellcore/cellcore.h"

#include "DeviceSettingsFile.h"
#include "MessageWindow.h"
#include "platform/support/DeviceSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A null event counts as not ready, and the handle is closed whether or not it was signalled.
bool ReadyWithin(DWORD milliseconds) {
    const HANDLE ready = ConnMgrApiReadyEvent();
    if (ready == nullptr) return false;
    const bool signalled = WaitForSingleObject(ready, milliseconds) == WAIT_OBJECT_0;
    CloseHandle(ready);
    return signalled;
}

struct Attempt {
    HRESULT result;
    DWORD status;
};

Attempt Connect() {
    GUID network{};
    // The mapping's return value is not checked, and whatever GUID it leaves becomes the
    // destination.
    ConnMgrMapURL(L"http://example.org/", &network, nullptr);
    CONNMGR_CONNECTIONINFO info{};
    info.cbSize = sizeof(info);
    info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
    info.dwFlags = CONNMGR_FLAG_PROXY_HTTP;
    info.dwPriority = CONNMGR_PRIORITY_HIPRIBKGND;
    info.guidDestNet = network;
    HANDLE connection = nullptr;
    // Starting at CONNECTED means that every case expecting another status shows that the call
    // wrote it.
    DWORD status = CONNMGR_STATUS_CONNECTED;
    const HRESULT result = ConnMgrEstablishConnectionSync(&info, &connection, 5000, &status);
    // In every case a handle must come back exactly when the result succeeds.
    EXPECT_EQ(SUCCEEDED(result), connection != nullptr);
    return {result, status};
}

TEST(ConnectionManager, ModesOfTheSettingsFile) {
    const struct {
        const wchar_t* settings;
        bool ready;
        HRESULT result;
        DWORD status;
    } cases[] = {
        {L"", true, S_OK, CONNMGR_STATUS_CONNECTED},
        {L"connection = connected", true, S_OK, CONNMGR_STATUS_CONNECTED},
        {L"connection = offline", true, E_FAIL, CONNMGR_STATUS_NOPATHTODESTINATION},
        {L"connection = notready", false, E_FAIL, CONNMGR_STATUS_UNKNOWN},
        {L"connection = failure", true, E_FAIL, CONNMGR_STATUS_CONNECTIONFAILED},
        {L"connection = failure\nconnection_result = 0x80070079\nconnection_status = 0x2A", true,
         HRESULT(0x80070079), 0x2A},
    };
    // Each case's settings file lives for one iteration only. A ready case may wait up to 30 s on
    // a busy machine, while a not-ready case needs only 50 ms to show that no signal comes. In the
    // last row, the explicit result and status replace the failure mode's own values.
    for (const auto& c : cases) {
        DeviceSettingsFile settings(c.settings);
        EXPECT_EQ(ReadyWithin(c.ready ? 30000 : 50), c.ready) << c.settings;
        const Attempt attempt = Connect();
        EXPECT_EQ(attempt.result, c.result) << c.settings;
        EXPECT_EQ(attempt.status, c.status) << c.settings;
    }
}

// The file that every run of the program shares, as another run of this
// test program beside this one would find it.
std::wstring SharedSettingsPath() {
    // 32768 wide characters cover the longest Windows path. Everything from the last dot is
    // replaced, so "C:\t\cell.exe" gives "C:\t\cell.device.ini". A name with no dot keeps the
    // whole path and gets the suffix appended.
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, &path[0], DWORD(path.size())));
    return path.substr(0, path.find_last_of(L'.')) + L".device.ini";
}

TEST(ConnectionManager, AProcessWithASettingsFileOfItsOwnIsNotSteeredByTheSharedOne) {
    const std::wstring shared = SharedSettingsPath();
    {
        // Written and closed in its own scope, so the whole file is on disk before any connection
        // reads it.
        std::ofstream file(std::filesystem::path(shared), std::ios::binary | std::ios::trunc);
        file << "connection = offline\n";
    }
    {
        // While this object lives, the process's own file says connected, and that must win over
        // the shared offline file.
        DeviceSettingsFile own(L"connection = connected");
        EXPECT_EQ(Connect().status, DWORD(CONNMGR_STATUS_CONNECTED));
    }
    // Without a file of its own the process reads the shared one.
    EXPECT_EQ(Connect().status, DWORD(CONNMGR_STATUS_NOPATHTODESTINATION));
    DeleteFileW(shared.c_str());
}

// A run killed before it removed its own file leaves it behind; a later
// process that gets the same id (under Wine the first of a fresh server
// always does) is not steered by it.
TEST(ConnectionManager, AFileLeftByAnEndedProcessOfTheSameIdSteersNoLaterOne) {
    // GetProcessTimes gives this process's creation time.
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    ASSERT_TRUE(GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user));
    ULARGE_INTEGER earlier{};
    earlier.LowPart = created.dwLowDateTime;
    earlier.HighPart = created.dwHighDateTime;
    // FILETIME counts 100 ns units, so 600000000 units are 60 s.
    earlier.QuadPart -= 600000000ull;  // a minute before this process
    const FILETIME endedStart{earlier.LowPart, earlier.HighPart};
    // The path is built from the same process id and the earlier start, which names the file that
    // an ended process with this id would have left.
    const std::wstring left = standin::ProcessSettingsFilePath(GetCurrentProcessId(), endedStart);
    // The paths must differ, otherwise this test would be writing the current process's own file.
    ASSERT_NE(left, standin::ProcessSettingsFilePath());
    {
        std::ofstream file(std::filesystem::path(left), std::ios::binary | std::ios::trunc);
        file << "connection = offline\n";
    }
    // The offline file is ignored, so the default connected state applies.
    EXPECT_EQ(Connect().status, DWORD(CONNMGR_STATUS_CONNECTED));
    DeleteFileW(left.c_str());
}

TEST(ConnectionManager, WaitingConnectionComesUpAfterTheGivenAttempts) {
    // connection_waits = 2 makes the first two attempts report waiting with a failed result, and
    // the third attempt connects.
    DeviceSettingsFile settings(L"connection = waiting\nconnection_waits = 2");
    for (int i = 0; i < 2; ++i) {
        const Attempt waiting = Connect();
        EXPECT_EQ(waiting.status, DWORD(CONNMGR_STATUS_WAITINGCONNECTION)) << i;
        EXPECT_TRUE(FAILED(waiting.result)) << i;
    }
    const Attempt connected = Connect();
    EXPECT_EQ(connected.result, S_OK);
    EXPECT_EQ(connected.status, DWORD(CONNMGR_STATUS_CONNECTED));
}

TEST(ConnectionManager, RecordOfTheWrongSizeIsRefused) {
    CONNMGR_CONNECTIONINFO info{};
    info.cbSize = 64;  // the device's 32-bit size
    HANDLE connection = nullptr;
    DWORD status = 0;
    // Only cbSize is set, and the record is refused for its size alone.
    EXPECT_EQ(ConnMgrEstablishConnectionSync(&info, &connection, 5000, &status), E_INVALIDARG);
}

TEST(ConnectionManager, RegisteredWindowHearsOfEveryChange) {
    DeviceSettingsFile settings(L"connection = connected");
    const HWND window = CreateMessageWindow();
    ASSERT_NE(window, nullptr);
    // Registering by the same name yields the same message id that the manager posts with.
    const UINT notice = RegisterWindowMessageW(CONNMGR_STATUS_CHANGE_NOTIFICATION_MSG);
    ASSERT_EQ(ConnMgrRegisterForStatusChangeNotification(TRUE, window), S_OK);

    // Pumps this thread's messages (the notices come through its loop)
    // until the window is told a status or the time is up.
    auto nextStatus = [&](DWORD milliseconds) -> DWORD {
        // Messages other than the notice are dispatched so the thread's windows keep working while
        // the loop waits.
        const DWORD end = GetTickCount() + milliseconds;
        MSG message;
        while (GetTickCount() < end) {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                // The status is in wParam. The first notice for this window ends the wait, and
                // anything still queued is left for the next call.
                if (message.hwnd == window && message.message == notice) return DWORD(message.wParam);
                DispatchMessageW(&message);
            }
            Sleep(10);
        }
        // 0 stands for "no notice within the time".
        return 0;
    };

    // A change is waited for as long as a busy machine may take; its
    // absence below only for the manager's polls.
    settings.Rewrite(L"connection = offline");
    // Going offline is told to a registered window as DISCONNECTED, not the NOPATHTODESTINATION
    // that a connection attempt gets.
    EXPECT_EQ(nextStatus(30000), DWORD(CONNMGR_STATUS_DISCONNECTED));
    settings.Rewrite(L"connection = connected");
    EXPECT_EQ(nextStatus(30000), DWORD(CONNMGR_STATUS_CONNECTED));

    ASSERT_EQ(ConnMgrRegisterForStatusChangeNotification(FALSE, window), S_OK);
    settings.Rewrite(L"connection = offline");
    EXPECT_EQ(nextStatus(1000), 0u);  // four polls of the manager
    DestroyWindow(window);
}

// ---- Telephony -------------------------------------------------------------------

class Line {
public:
    Line() {
        DWORD devices = 0;
        DWORD version = TAPI_API_VERSION_2_0;
        LINEINITIALIZEEXPARAMS params{};
        params.dwTotalSize = sizeof(params);
        params.dwOptions = LINEINITIALIZEEXOPTION_USEEVENT;
        // Event-style notification must report exactly one line device and hand back an event
        // handle.
        EXPECT_EQ(lineInitializeEx(&app_, nullptr, nullptr, L"test", &devices, &version, &params), 0);
        EXPECT_EQ(devices, 1u);
        EXPECT_NE(params.Handles.hEvent, nullptr);
        // Device 0 is opened as owner for data-modem calls. Failures are only EXPECTs, so a failed
        // open leaves line_ at 0 for later calls.
        EXPECT_EQ(lineOpen(app_, 0, &line_, TAPI_API_VERSION_2_0, 0, 0, LINECALLPRIVILEGE_OWNER,
                           LINEMEDIAMODE_DATAMODEM, nullptr),
                  0);
    }
    ~Line() {
        // The line is closed before the application handle that owns it is shut down.
        lineClose(line_);
        lineShutdown(app_);
    }
    HLINE Get() const { return line_; }

private:
    HLINEAPP app_ = 0;
    HLINE line_ = 0;
};

std::wstring TextAt(const std::vector<uint8_t>& record, DWORD offset, DWORD size) {
    // size is rounded down to whole wide characters.
    std::wstring text(size / sizeof(wchar_t), L'\0');
    std::memcpy(&text[0], record.data() + offset, text.size() * sizeof(wchar_t));
    // c_str() cuts the string at the first null, so a terminator counted in the size is dropped:
    // 16 characters give the 15-digit IMEI.
    return text.c_str();
}

TEST(Telephony, GeneralInformationComesInTwoCalls) {
    DeviceSettingsFile settings(L"imei = 490154203237518");
    Line line;
    LINEGENERALINFO probe{};
    probe.dwTotalSize = sizeof(probe);
    // A record holding only the fixed header gets dwNeededSize filled in and no variable parts, so
    // used equals the header and the serial size is 0.
    ASSERT_EQ(lineGetGeneralInfo(line.Get(), &probe), 0);
    EXPECT_GT(probe.dwNeededSize, sizeof(probe));
    EXPECT_EQ(probe.dwUsedSize, sizeof(probe));
    EXPECT_EQ(probe.dwSerialNumberSize, 0u);

    // The second call gets a buffer of exactly the needed size, declared in dwTotalSize, and fills
    // everything, including the serial.
    std::vector<uint8_t> record(probe.dwNeededSize);
    auto* info = reinterpret_cast<LINEGENERALINFO*>(record.data());
    info->dwTotalSize = probe.dwNeededSize;
    ASSERT_EQ(lineGetGeneralInfo(line.Get(), info), 0);
    EXPECT_EQ(info->dwUsedSize, probe.dwNeededSize);
    // 15 digits plus a terminating null make 16 wide characters.
    EXPECT_EQ(info->dwSerialNumberSize, 16u * sizeof(wchar_t));
    EXPECT_EQ(TextAt(record, info->dwSerialNumberOffset, info->dwSerialNumberSize), L"490154203237518");
}

TEST(Telephony, FailuresAndMisuse) {
    {
        // With "imei = fail" even the header-only call fails.
        DeviceSettingsFile settings(L"imei = fail");
        Line line;
        LINEGENERALINFO probe{};
        probe.dwTotalSize = sizeof(probe);
        EXPECT_EQ(lineGetGeneralInfo(line.Get(), &probe), LINEERR_OPERATIONFAILED);
    }
    Line line;
    LINEGENERALINFO tooSmall{};
    tooSmall.dwTotalSize = 12;
    // 12 bytes is smaller than the fixed record.
    EXPECT_EQ(lineGetGeneralInfo(line.Get(), &tooSmall), LINEERR_STRUCTURETOOSMALL);
    // This record is too small as well, yet the result is the handle error, so the handle is
    // checked before the size.
    EXPECT_EQ(lineGetGeneralInfo(0xDEAD, &tooSmall), LINEERR_INVALLINEHANDLE);
    HLINE other = 0;
    EXPECT_EQ(lineOpen(0xDEAD, 0, &other, TAPI_API_VERSION_2_0, 0, 0, LINECALLPRIVILEGE_OWNER,
                       LINEMEDIAMODE_DATAMODEM, nullptr),
              LINEERR_INVALAPPHANDLE);
    EXPECT_EQ(lineShutdown(0xDEAD), LINEERR_INVALAPPHANDLE);
}

}  // namespace
