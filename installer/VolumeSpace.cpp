/*
 * Reads the caller's usable bytes through GetDiskFreeSpaceExW, which honors quotas; bytes stays
 * unchanged on failure.
 */
#include "installer/FreeSpace.h"

bool CallerFreeBytes(const std::wstring& folder, ULONGLONG& bytes) {
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return false;
    bytes = available.QuadPart;
    return true;
}
