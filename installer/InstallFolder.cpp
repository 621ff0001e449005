/*
 * Classifies paths by their root and climbs them. RootLength recognizes a drive, a UNC share or a
 * single leading backslash; IsRootedFolder uses it to reject anything relative, and ParentFolder
 * uses it as the floor it never cuts below. NearestExistingFolder asks the file system at each
 * level and climbs one parent at a time until a folder exists or the root has been passed.
 */
#include "installer/InstallFolder.h"

#include <windows.h>

#include <algorithm>

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// How many characters of path name its root ("X:\", "\\server\share" or
// "\"); 0 when the path is not rooted in one of those forms.
size_t RootLength(const std::wstring& path) {
    if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == L':' && path[2] == L'\\') return 3;
    if (path.compare(0, 2, L"\\\\") == 0) {
        const size_t server = path.find(L'\\', 2);
        if (server == std::wstring::npos || server == 2) return 0;
        const size_t share = path.find(L'\\', server + 1);
        const size_t end = share == std::wstring::npos ? path.size() : share;
        // For "\\srv\sh\x", server is 5 and share is 8, so the root is 8 characters long. "\\srv"
        // alone has no share and is not rooted.
        return end > server + 1 ? end : 0;
    }
    return !path.empty() && path[0] == L'\\' ? 1 : 0;
}

bool IsExistingFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder one level up; empty at the root.
std::wstring ParentFolder(const std::wstring& path) {
    const size_t root = RootLength(path);
    size_t end = path.size();
    while (end > root && path[end - 1] == L'\\') --end;
    // Trailing backslashes are dropped first, so "C:\a\" climbs to "C:\". A bare root gives an
    // empty result, which ends the climb.
    if (end <= root) return std::wstring();
    const size_t separator = path.rfind(L'\\', end - 1);
    if (separator == std::wstring::npos) return std::wstring();
    // Taking the maximum keeps the root's backslash: for "C:\a" the separator is at 2 and the root
    // is 3 long, giving "C:\" rather than "C:".
    return path.substr(0, std::max(separator, root));
}

}  // namespace

bool IsRootedFolder(const wchar_t* folder) { return folder != nullptr && RootLength(folder) > 0; }

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    if (!folder.empty() && folder.back() == L'\\') return folder + name;
    return folder + L"\\" + name;
}

std::wstring NearestExistingFolder(const std::wstring& folder) {
    std::wstring path = folder;
    while (!IsExistingFolder(path)) {
        std::wstring parent = ParentFolder(path);
        // At the root the loop stops and returns the last path tried, even if it does not exist.
        if (parent.empty()) break;
        path.swap(parent);
    }
    return path;
}
