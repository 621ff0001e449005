// The Windows CE core library functions that the desktop's kernel, user
// and GDI libraries lack or answer differently, as the program sees them on
// the device.
//
// Two device calls share their names with desktop calls that behave
// differently; the program reaches the device's behaviour through the
// names CeSystemParametersInfoW (which also answers the platform-type
// query) and CeCreateProcessW (whose launches can be recorded). Windows CE
// numbers for thread priorities and stretch modes are mapped to desktop
// ones by DesktopThreadPriority and DesktopStretchMode, the one place that
// knows both numberings.
#pragma once

#include <windows.h>
#include <shellapi.h>

// On the device the shell's execute call has one name only.
#undef ShellExecuteEx

#ifdef __cplusplus
extern "C" {
#endif

// ---- Device identity ---------------------------------------------------------

#define GETDEVICEUNIQUEID_V1 1
#define GETDEVICEUNIQUEID_V1_MIN_APPDATA 8
#define GETDEVICEUNIQUEID_V1_OUTPUT 20

// The device's ID as seen by one application (the application data tells
// applications apart): *outputSize bytes into output.
HRESULT WINAPI GetDeviceUniqueID(const BYTE* appData, DWORD appDataSize, DWORD version,
                                 BYTE* output, DWORD* outputSize);

#define IOCTL_HAL_GET_DEVICEID 0x01010054

// Head of the HAL device-ID record; the ID bytes follow at the offsets it
// gives, counted from the record's start.
typedef struct DEVICE_ID {
    DWORD dwSize;
    DWORD dwPresetIDOffset;
    DWORD dwPresetIDBytes;
    DWORD dwPlatformIDOffset;
    DWORD dwPlatformIDBytes;
} DEVICE_ID;

BOOL WINAPI KernelIoControl(DWORD code, void* input, DWORD inputSize, void* output,
                            DWORD outputSize, DWORD* bytesReturned);

// ---- Events ------------------------------------------------------------------

#define EVENT_PULSE 1
#define EVENT_RESET 2
#define EVENT_SET 3

BOOL WINAPI EventModify(HANDLE event, DWORD function);

// ---- Drawing -----------------------------------------------------------------

// Copies a rectangle, stretched as needed, leaving out the pixels of the
// transparent colour. The source is a device context or a bitmap that no
// device context holds.
BOOL WINAPI TransparentImage(HDC target, int x, int y, int width, int height, HANDLE source,
                             int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                             COLORREF transparent);

// Windows CE thread priority levels (0 time-critical ... 3 normal ... 7
// idle) and stretch modes (5 bilinear) to the desktop's.
int WINAPI DesktopThreadPriority(int cePriority);
int WINAPI DesktopStretchMode(int ceMode);

// ---- System parameters and programs ---------------------------------------

#define SPI_GETPLATFORMTYPE 257

// As SystemParametersInfoW; SPI_GETPLATFORMTYPE writes the platform-type
// text into data, a buffer of param bytes.
BOOL WINAPI CeSystemParametersInfoW(UINT action, UINT param, void* data, UINT winIni);

// As on the device, the command line holds the arguments only. When the
// settings ask for it the launch is recorded instead; "\Windows\iexplore.exe"
// is the desktop's default browser.
BOOL WINAPI CeCreateProcessW(const wchar_t* image, const wchar_t* commandLine,
                             SECURITY_ATTRIBUTES* processAttributes,
                             SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles,
                             DWORD creationFlags, void* environment, const wchar_t* folder,
                             STARTUPINFOW* startup, PROCESS_INFORMATION* process);

// The shell's execute call (recorded instead when the settings ask for it).
BOOL WINAPI ShellExecuteEx(SHELLEXECUTEINFOW* info);

#ifdef __cplusplus
}
#endif
