#include "installer/DataFolders.h"

#include "installer/InstallFolder.h"

#include <windows.h>

#include <vector>

namespace {

// The files of the folder being cleaned; empty between folders.
std::vector<std::wstring> g_collectedPaths;

}  // namespace

bool CollectFiles(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(JoinPath(folder, L"*.*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        if (entry.cFileName[0] == L'.') continue;
        // Subfolders, linked ones too, are never entered; a linked file is
        // deleted as a link, which leaves its target alone.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        g_collectedPaths.push_back(JoinPath(folder, entry.cFileName));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return true;
}

bool IsFolderLink(DWORD attributes, DWORD reparseTag) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
    // No tag at all cannot be told from a link, and a link is never entered
    // (Wine lists its symbolic links so).
    return reparseTag == IO_REPARSE_TAG_MOUNT_POINT || reparseTag == IO_REPARSE_TAG_SYMLINK || reparseTag == 0;
}

bool CleanFolder(const std::wstring& folder) {
    g_collectedPaths.clear();
    // A folder that is a junction or a symbolic link is never entered: the
    // files of its target are not the program's. The link itself goes where
    // the folder would. Another reparse folder (a deduplicated or a cloud
    // one) holds its own files and is cleaned as any other.
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        WIN32_FIND_DATAW entry;
        const HANDLE found = FindFirstFileW(folder.c_str(), &entry);
        if (found == INVALID_HANDLE_VALUE) return false;
        FindClose(found);
        if (IsFolderLink(entry.dwFileAttributes, entry.dwReserved0)) return RemoveDirectoryW(folder.c_str()) != FALSE;
    }
    CollectFiles(folder);
    for (const std::wstring& path : g_collectedPaths) {
        if (!DeleteFileW(path.c_str())) {
            g_collectedPaths.clear();
            return false;
        }
    }
    // Fails, as it should, while a subfolder or a dotfile is left.
    RemoveDirectoryW(folder.c_str());
    g_collectedPaths.clear();
    return true;
}

bool CleanDataFolders(const wchar_t* installDir) {
    if (!IsRootedFolder(installDir)) return true;
    bool cleaned = true;
    for (const wchar_t* name : {L"user", L"data", L"stat"}) {
        const std::wstring folder = JoinPath(installDir, name);
        if (CleanFolder(folder)) continue;
        cleaned = false;
        OutputDebugStringW((L"[Brimlet] left behind: " + folder + L"\n").c_str());
    }
    return cleaned;
}
