/*
 * Implements the folder that tests write into. The constructor makes a uniquely named folder
 * inside the user's temporary folder, the helpers create subfolders and read and write files by
 * paths relative to it, and the destructor deletes the whole tree.
 */
#include "ScratchFolder.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace {

// Deletes files and subfolders depth-first and the folder itself last. Failures are ignored, so an
// entry that cannot be deleted stays behind.
void DeleteTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            // FindFirstFileW also lists . and .., which must be skipped or the recursion would
            // climb to the parent or revisit the folder itself.
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder() {
    // The process id, tick count and this counter together keep folders apart, both between
    // objects in one process and between processes running at the same time.
    static std::atomic<int> counter{0};
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // GetTempPathW returns 0 on failure and a count larger than the buffer when the path does not
    // fit.
    if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary folder");
    std::wstring base(temp, length);
    // The temporary path ends in a backslash, and dropping it keeps Path() without one.
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    path_ = base + L"\\norvale-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++counter);
    // Creation fails if the name already exists, so an object never shares another one's folder.
    if (!CreateDirectoryW(path_.c_str(), nullptr)) {
        throw std::runtime_error("cannot create the scratch folder");
    }
}

ScratchFolder::~ScratchFolder() { DeleteTree(path_); }

std::wstring ScratchFolder::MakeFolder(const std::wstring& relative) const {
    std::wstring path = path_;
    size_t start = 0;
    // The <= lets the piece after the final backslash be handled once before start moves past the
    // end.
    while (start <= relative.size()) {
        size_t end = relative.find(L'\\', start);
        if (end == std::wstring::npos) end = relative.size();
        path += L"\\" + relative.substr(start, end - start);
        CreateDirectoryW(path.c_str(), nullptr);
        start = end + 1;
    }
    return path;
}

void ScratchFolder::WriteBytes(const std::wstring& relative, const std::string& bytes) const {
    FILE* file = _wfopen((path_ + L"\\" + relative).c_str(), L"wb");
    if (file == nullptr) throw std::runtime_error("cannot write a scratch file");
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// A missing file reads as an empty string instead of raising an error.
std::string ScratchFolder::ReadBytes(const std::wstring& relative) const {
    std::string bytes;
    FILE* file = _wfopen((path_ + L"\\" + relative).c_str(), L"rb");
    if (file == nullptr) return bytes;
    char chunk[4096];
    size_t count;
    while ((count = fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.append(chunk, count);
    fclose(file);
    return bytes;
}

bool ScratchFolder::Exists(const std::wstring& relative) const {
    return GetFileAttributesW((path_ + L"\\" + relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}
