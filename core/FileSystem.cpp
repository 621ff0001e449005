/*
 * FileExists treats any failure of GetFileAttributesW as absence. UniqueNameBeside appends the
 * thread id and a process-wide counter in hex.
 */
#include "core/FileSystem.h"

#include "core/TextUtils.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring UniqueNameBeside(const std::wstring& path) {
    static std::atomic<uint32_t> counter{0};
    return path + L"." + HexToWString(GetCurrentThreadId()) + HexToWString(++counter);
}
