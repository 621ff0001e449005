// The free-space warning shown before the program's files are installed.
#pragma once

#include <windows.h>

#include <string>

// The KB that the caller may use on the installation folder's volume,
// saturated at 0xFFFFFFFF; 0 when they cannot be read or the folder is not
// rooted.
DWORD GetFreeSpaceKb(const wchar_t* folder);

// Shows the warning box over parent when the volume has less than 20 MB.
void WarnWhenSpaceIsLow(HWND parent, const wchar_t* folder);

// The bytes available to the caller on the volume of an existing folder;
// false when they cannot be read. VolumeSpace.cpp asks the system; tests
// link their own volume in its place.
bool CallerFreeBytes(const std::wstring& folder, ULONGLONG& bytes);
