#include "core/WholeFile.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr) return false;
    char chunk[4096];
    size_t count;
    while ((count = fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.append(chunk, count);
    const bool ok = ferror(file) == 0;
    fclose(file);
    if (!ok) bytes.clear();
    return ok;
}

namespace {

// True when the file exists and holds exactly these bytes.
bool HoldsAlready(const std::wstring& path, const std::string& bytes) {
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) return false;
    const uint64_t size = (uint64_t(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    if (size != bytes.size()) return false;
    std::string stored;
    return ReadWholeFile(path, stored) && stored == bytes;
}

}  // namespace

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    // Nothing to change: the write would only wait for the disk (the
    // options are saved at every start, mostly as they were).
    if (HoldsAlready(path, bytes)) return true;
    // One temporary name per thread: two threads saving the same file must
    // not write into each other's temporary file.
    const std::wstring temporary =
        path + L"." + std::to_wstring(GetCurrentThreadId()) + L".tmp";
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) != FALSE && written == chunk;
        done += written;
    }
    // On the disk before the move: a power cut after the move must find the
    // new contents, not an empty file under the old name.
    ok = ok && FlushFileBuffers(file) != FALSE;
    ok = CloseHandle(file) != FALSE && ok;
    if (ok) {
        ok = MoveFileExW(temporary.c_str(), path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    }
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}
