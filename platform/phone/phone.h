// The phone library as the program sees it on the device. The program
// loads it for each call and looks up "PhoneMakeCall" by name.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PMCF_DEFAULT 0x00000001
#define PMCF_PROMPTBEFORECALLING 0x00000002

typedef struct PHONEMAKECALLINFO {
    DWORD cbSize;  // sizeof(PHONEMAKECALLINFO)
    DWORD dwFlags;
    const wchar_t* pszDestAddress;
    const wchar_t* pszAppName;
    const wchar_t* pszCalledParty;
    const wchar_t* pszComment;
} PHONEMAKECALLINFO;

typedef LONG(WINAPI* PhoneMakeCallProc)(PHONEMAKECALLINFO* info);

#ifdef __cplusplus
}
#endif
