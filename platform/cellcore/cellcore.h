// The cellular library as the program sees it on the device: the
// connection manager and the telephony calls that read the radio's serial
// number (the IMEI). The connection manager's ready event, URL mapping and
// synchronous connection and the general-information call are imported by
// ordinal, as on the device (see cellcore.def).
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Connection manager ----------------------------------------------------

#define CONNMGR_PARAM_GUIDDESTNET 0x1
#define CONNMGR_FLAG_PROXY_HTTP 0x1
#define CONNMGR_PRIORITY_HIPRIBKGND 0x0200

#define CONNMGR_STATUS_UNKNOWN 0x00
#define CONNMGR_STATUS_CONNECTED 0x10
#define CONNMGR_STATUS_DISCONNECTED 0x20
#define CONNMGR_STATUS_CONNECTIONFAILED 0x21
#define CONNMGR_STATUS_NOPATHTODESTINATION 0x24
#define CONNMGR_STATUS_WAITINGCONNECTION 0x40

// The registered message that carries status changes (wParam: the status).
#define CONNMGR_STATUS_CHANGE_NOTIFICATION_MSG L"CONNMGR_STATUS_CHANGE_NOTIFICATION_MSG"

typedef struct CONNMGR_CONNECTIONINFO {
    DWORD cbSize;  // sizeof(CONNMGR_CONNECTIONINFO)
    DWORD dwParams;
    DWORD dwFlags;
    DWORD dwPriority;
    BOOL bExclusive;
    BOOL bDisabled;
    GUID guidDestNet;
    HWND hWnd;
    UINT uMsg;
    LPARAM lParam;
    ULONG ulMaxCost;
    ULONG ulMinRcvBw;
    ULONG ulMaxConnLatency;
} CONNMGR_CONNECTIONINFO;

// An event that is signalled once the connection manager is ready; the
// caller closes it.
HANDLE WINAPI ConnMgrApiReadyEvent(void);
// The destination network that serves the address.
HRESULT WINAPI ConnMgrMapURL(const wchar_t* url, GUID* network, DWORD* index);
// Brings up a connection and reports its status; S_OK when connected.
HRESULT WINAPI ConnMgrEstablishConnectionSync(CONNMGR_CONNECTIONINFO* info, HANDLE* connection,
                                              DWORD timeout, DWORD* status);
// While enabled, every change of the connection status is posted to the
// window as the registered status message.
HRESULT WINAPI ConnMgrRegisterForStatusChangeNotification(BOOL enable, HWND window);

// ---- Telephony ---------------------------------------------------------------

typedef DWORD HLINEAPP;
typedef DWORD HLINE;
typedef void(CALLBACK* LINECALLBACK)(DWORD device, DWORD message, DWORD_PTR instance,
                                     DWORD_PTR param1, DWORD_PTR param2, DWORD_PTR param3);
typedef struct LINECALLPARAMS LINECALLPARAMS;

#define TAPI_API_VERSION_2_0 0x00020000
#define LINEINITIALIZEEXOPTION_USEEVENT 0x00000002
#define LINECALLPRIVILEGE_OWNER 0x00000004
#define LINEMEDIAMODE_DATAMODEM 0x00000010

#define LINEERR_BADDEVICEID ((LONG)0x80000002)
#define LINEERR_INCOMPATIBLEAPIVERSION ((LONG)0x8000000C)
#define LINEERR_INVALAPPHANDLE ((LONG)0x80000015)
#define LINEERR_INVALLINEHANDLE ((LONG)0x8000002B)
#define LINEERR_INVALPOINTER ((LONG)0x80000035)
#define LINEERR_OPERATIONFAILED ((LONG)0x80000048)
#define LINEERR_STRUCTURETOOSMALL ((LONG)0x8000004D)

typedef struct LINEINITIALIZEEXPARAMS {
    DWORD dwTotalSize;  // sizeof(LINEINITIALIZEEXPARAMS)
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwOptions;
    union {
        HANDLE hEvent;
        HANDLE hCompletionPort;
    } Handles;
    DWORD dwCompletionKey;
} LINEINITIALIZEEXPARAMS;

// Variable-sized: the texts (zero-terminated wide texts; sizes in bytes
// with the terminator, offsets from the record's start) follow the fixed
// part. A record too small for them comes back with dwNeededSize set.
typedef struct LINEGENERALINFO {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwManufacturerSize;
    DWORD dwManufacturerOffset;
    DWORD dwModelSize;
    DWORD dwModelOffset;
    DWORD dwRevisionSize;
    DWORD dwRevisionOffset;
    DWORD dwSerialNumberSize;
    DWORD dwSerialNumberOffset;
    DWORD dwSubscriberNumberSize;
    DWORD dwSubscriberNumberOffset;
} LINEGENERALINFO;

LONG WINAPI lineInitializeEx(HLINEAPP* lineApp, HINSTANCE instance, LINECALLBACK callback,
                             const wchar_t* appName, DWORD* deviceCount, DWORD* apiVersion,
                             LINEINITIALIZEEXPARAMS* params);
LONG WINAPI lineOpen(HLINEAPP lineApp, DWORD device, HLINE* line, DWORD apiVersion,
                     DWORD extVersion, DWORD_PTR callbackInstance, DWORD privileges,
                     DWORD mediaModes, const LINECALLPARAMS* callParams);
LONG WINAPI lineGetGeneralInfo(HLINE line, LINEGENERALINFO* info);
LONG WINAPI lineClose(HLINE line);
LONG WINAPI lineShutdown(HLINEAPP lineApp);

#ifdef __cplusplus
}
#endif
