/*
 * Tests the core device library: unique ids and the HAL device-id record taken from the settings
 * file, event modification, transparent drawing, the mapping of priorities and stretch modes,
 * system parameters, and a recording mode that logs launches instead of running them. Tests that
 * depend on settings write a DeviceSettingsFile first, and some rewrite it partway through. The
 * next call then sees the new values.
 */
#include "platform/coredll/coredll.h"

#include "DeviceSettingsFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The array is 16 bytes with its terminator, and the terminator is not included in what is passed.
const BYTE kAppData[] = "ApplicationData";  // 15 bytes are passed

std::vector<uint8_t> UniqueId(HRESULT* result) {
    // The buffer starts at the V1 output size. It is trimmed to the reported size on success and
    // emptied on failure, so callers compare bytes directly.
    std::vector<uint8_t> id(GETDEVICEUNIQUEID_V1_OUTPUT);
    DWORD size = DWORD(id.size());
    *result = GetDeviceUniqueID(kAppData, 15, GETDEVICEUNIQUEID_V1, id.data(), &size);
    id.resize(SUCCEEDED(*result) ? size : 0);
    return id;
}

TEST(CoreDeviceId, UniqueIdIsTheConfiguredBytes) {
    // All 20 bytes, including high-bit ones such as 80 and ff, must come back unchanged and in
    // order.
    DeviceSettingsFile settings(L"unique_id = 00 01 7f 80 ff 10 20 30 40 50 60 70 80 90 a0 b0 c0 d0 e0 f0");
    HRESULT result = E_FAIL;
    const std::vector<uint8_t> id = UniqueId(&result);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(id, (std::vector<uint8_t>{0x00, 0x01, 0x7f, 0x80, 0xff, 0x10, 0x20, 0x30, 0x40, 0x50,
                                        0x60, 0x70, 0x80, 0x90, 0xa0, 0xb0, 0xc0, 0xd0, 0xe0, 0xf0}));
}

TEST(CoreDeviceId, UniqueIdRefusals) {
    DeviceSettingsFile settings(L"");
    BYTE output[GETDEVICEUNIQUEID_V1_OUTPUT];
    DWORD size = sizeof(output);
    // A length of 7 is refused where 15 is accepted, and so is version 2 in the next call.
    EXPECT_EQ(GetDeviceUniqueID(kAppData, 7, GETDEVICEUNIQUEID_V1, output, &size), E_INVALIDARG);
    EXPECT_EQ(GetDeviceUniqueID(kAppData, 15, 2, output, &size), E_INVALIDARG);
    // One byte short of the 20-byte id: the call fails with the Win32 insufficient-buffer code as
    // an HRESULT and writes back the 20 bytes it needs.
    size = 19;
    EXPECT_EQ(GetDeviceUniqueID(kAppData, 15, GETDEVICEUNIQUEID_V1, output, &size),
              HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 20u);

    settings.Rewrite(L"unique_id = fail");
    HRESULT result = S_OK;
    // With the id set to fail, the failure comes out through UniqueId, and its vector is then
    // empty.
    UniqueId(&result);
    EXPECT_TRUE(FAILED(result));
}

TEST(CoreDeviceId, HalDeviceIdRecordPointsAtThePresetBytes) {
    DeviceSettingsFile settings(L"preset_id = 0a0b0c");
    std::vector<uint8_t> record(256, 0);
    DWORD returned = 0;
    ASSERT_TRUE(KernelIoControl(IOCTL_HAL_GET_DEVICEID, nullptr, 0, record.data(), 256, &returned));
    DEVICE_ID head;
    std::memcpy(&head, record.data(), sizeof(head));
    EXPECT_EQ(head.dwSize, returned);
    EXPECT_EQ(head.dwPresetIDBytes, 3u);
    // Checking that the preset bytes lie inside what was returned keeps the read below within the
    // record.
    ASSERT_LE(head.dwPresetIDOffset + head.dwPresetIDBytes, returned);
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + head.dwPresetIDOffset,
                                   record.begin() + head.dwPresetIDOffset + 3),
              (std::vector<uint8_t>{0x0a, 0x0b, 0x0c}));

    DWORD small[2] = {};
    // 8 bytes hold only part of the record. The call fails but still writes the needed size into
    // the first DWORD, which is the record's dwSize field.
    EXPECT_FALSE(KernelIoControl(IOCTL_HAL_GET_DEVICEID, nullptr, 0, small, sizeof(small), &returned));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[0], head.dwSize);

    settings.Rewrite(L"preset_id = fail");
    EXPECT_FALSE(KernelIoControl(IOCTL_HAL_GET_DEVICEID, nullptr, 0, record.data(), 256, &returned));
    // A control code other than IOCTL_HAL_GET_DEVICEID fails as well.
    EXPECT_FALSE(KernelIoControl(0x01010000, nullptr, 0, record.data(), 256, &returned));
}

TEST(CoreEvents, EventModifySetsResetsAndPulses) {
    // The event is manual-reset and starts unsignalled, so a zero wait reads its state directly.
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_TRUE(EventModify(event, EVENT_SET));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(EventModify(event, EVENT_RESET));
    EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT));
    // A pulse releases only the current waiters and resets, so with none waiting the event ends
    // unsignalled.
    EXPECT_TRUE(EventModify(event, EVENT_PULSE));
    EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT));
    // An action value of 7 is refused.
    EXPECT_FALSE(EventModify(event, 7));
    CloseHandle(event);
}

// A 2 x 1 bitmap: magenta (the key) and green.
HBITMAP KeyAndGreen(HDC dc) {
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 1);
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    SetPixel(memory, 0, 0, RGB(255, 0, 255));
    SetPixel(memory, 1, 0, RGB(0, 255, 0));
    // The bitmap is deselected and its DC deleted before it is returned, so the caller can select
    // it elsewhere.
    SelectObject(memory, previous);
    DeleteDC(memory);
    return bitmap;
}

TEST(CoreDrawing, TransparentImageLeavesTheKeyColourOutFromABitmapOrADeviceContext) {
    const HDC screen = GetDC(nullptr);
    const HBITMAP source = KeyAndGreen(screen);
    const HDC target = CreateCompatibleDC(screen);
    const HBITMAP canvas = CreateCompatibleBitmap(screen, 4, 1);
    const HGDIOBJ previousCanvas = SelectObject(target, canvas);
    // The canvas is painted blue first, so any pixel that no call draws stays blue.
    for (int x = 0; x < 4; ++x) SetPixel(target, x, 0, RGB(0, 0, 255));

    // An HBITMAP source works while no DC holds it.
    EXPECT_TRUE(TransparentImage(target, 0, 0, 2, 1, source, 0, 0, 2, 1, RGB(255, 0, 255)));
    const HDC sourceDc = CreateCompatibleDC(screen);
    const HGDIOBJ previousSource = SelectObject(sourceDc, source);
    EXPECT_TRUE(TransparentImage(target, 2, 0, 2, 1, sourceDc, 0, 0, 2, 1, RGB(255, 0, 255)));
    // A bitmap that a device context holds cannot be selected again.
    EXPECT_FALSE(TransparentImage(target, 0, 0, 2, 1, source, 0, 0, 2, 1, RGB(255, 0, 255)));
    SelectObject(sourceDc, previousSource);
    DeleteDC(sourceDc);

    // At both pairs the magenta key pixel is skipped, leaving blue, and the green pixel is copied.
    EXPECT_EQ(GetPixel(target, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(target, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(target, 2, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(target, 3, 0), RGB(0, 255, 0));
    // A null source is refused.
    EXPECT_FALSE(TransparentImage(target, 0, 0, 2, 1, nullptr, 0, 0, 2, 1, 0));

    SelectObject(target, previousCanvas);
    DeleteObject(canvas);
    DeleteDC(target);
    DeleteObject(source);
    ReleaseDC(nullptr, screen);
}

TEST(CoreNumbers, WindowsCePrioritiesAndStretchModesMapToTheDesktopOnes) {
    // Levels 0 to 7 map in order, with 5 and 6 both LOWEST.
    const int desktop[] = {THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_HIGHEST,
                           THREAD_PRIORITY_ABOVE_NORMAL,  THREAD_PRIORITY_NORMAL,
                           THREAD_PRIORITY_BELOW_NORMAL,  THREAD_PRIORITY_LOWEST,
                           THREAD_PRIORITY_LOWEST,        THREAD_PRIORITY_IDLE};
    for (int level = 0; level < 8; ++level) EXPECT_EQ(DesktopThreadPriority(level), desktop[level]) << level;
    // Level 251 maps to NORMAL.
    EXPECT_EQ(DesktopThreadPriority(251), THREAD_PRIORITY_NORMAL);
    // Every mapped priority is one the desktop accepts.
    for (int level = 0; level < 8; ++level) {
        EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), DesktopThreadPriority(level))) << level;
    }
    // The last loop step set level 7, which maps to IDLE, so normal priority is restored for later
    // tests.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);

    // Mode 5 becomes HALFTONE, and COLORONCOLOR and BLACKONWHITE pass through unchanged.
    EXPECT_EQ(DesktopStretchMode(5), HALFTONE);
    EXPECT_EQ(DesktopStretchMode(COLORONCOLOR), COLORONCOLOR);
    EXPECT_EQ(DesktopStretchMode(BLACKONWHITE), BLACKONWHITE);
}

TEST(CoreSystemParameters, PlatformTypeAndEverythingElse) {
    DeviceSettingsFile settings(L"");
    wchar_t type[130] = {};
    ASSERT_TRUE(CeSystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof(type), type, 0));
    EXPECT_STREQ(type, L"PocketPC");
    // 8 bytes hold 4 wide characters, but "PocketPC" needs 9 with its terminator, so the call
    // fails.
    EXPECT_FALSE(CeSystemParametersInfoW(SPI_GETPLATFORMTYPE, 8, type, 0));

    settings.Rewrite(L"platform_type = SmartPhone");
    ASSERT_TRUE(CeSystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof(type), type, 0));
    EXPECT_STREQ(type, L"SmartPhone");

    RECT work{};
    RECT expected{};
    EXPECT_TRUE(CeSystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &expected, 0);
    // The work area is the desktop's own.
    EXPECT_TRUE(EqualRect(&work, &expected));
}

TEST(CoreLaunches, RecordModeWritesEachRequestInsteadOfStartingIt) {
    DeviceSettingsFile settings(DeviceSettingsFile::Recording());
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.lpFile = L"\\Windows\\tmail.exe";
    info.lpParameters = L"-service \"SMS\" -to \"+7 495\" ";
    info.nShow = SW_SHOW;
    ASSERT_TRUE(ShellExecuteEx(&info));
    // hInstApp above 32 is the shell's sign of success, even though nothing was started.
    EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);

    PROCESS_INFORMATION process;
    // The 0xCC fill shows that the call overwrites the handles with null.
    std::memset(&process, 0xCC, sizeof(process));
    ASSERT_TRUE(CeCreateProcessW(L"\\Windows\\iexplore.exe", L"http://example.org/a?b=1", nullptr,
                                 nullptr, FALSE, 0, nullptr, nullptr, nullptr, &process));
    EXPECT_EQ(process.hProcess, nullptr);
    EXPECT_EQ(process.hThread, nullptr);

    // Each request is one tab-separated line of call name, file and parameters, in call order,
    // with the parameters kept verbatim, including the trailing space.
    EXPECT_EQ(settings.Recorded(),
              (std::vector<std::wstring>{
                  L"ShellExecuteEx\t\\Windows\\tmail.exe\t-service \"SMS\" -to \"+7 495\" ",
                  L"CreateProcessW\t\\Windows\\iexplore.exe\thttp://example.org/a?b=1"}));
}

TEST(CoreLaunches, ShellRecordOfTheWrongSizeIsRefused) {
    DeviceSettingsFile settings(DeviceSettingsFile::Recording());
    SHELLEXECUTEINFOW info{};
    info.cbSize = 60;  // the device's 32-bit size
    info.lpFile = L"http://example.org/";
    EXPECT_FALSE(ShellExecuteEx(&info));
    // The refused call leaves the log empty.
    EXPECT_TRUE(settings.Recorded().empty());
}

}  // namespace
