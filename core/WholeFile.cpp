#include "core/WholeFile.h"

#include <windows.h>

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

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    // One temporary name per thread: two threads saving the same file must
    // not write into each other's temporary file.
    const std::wstring temporary =
        path + L"." + std::to_wstring(GetCurrentThreadId()) + L".tmp";
    FILE* file = _wfopen(temporary.c_str(), L"wb");
    if (file == nullptr) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = fflush(file) == 0 && ok;
    ok = fclose(file) == 0 && ok;
    if (ok) {
        ok = MoveFileExW(temporary.c_str(), path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    }
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}
