// The removal of the program's data folders: the plain files of "\user",
// "\data" and "\stat" under the installation folder, and each folder once
// it is empty. Subfolders, files whose names begin with "." and the archive
// in the user's documents folder stay.
#pragma once

#include <windows.h>

#include <string>

// Appends folder's plain files (no names beginning with ".", no subfolders)
// to the collected paths; false when the folder cannot be listed.
bool CollectFiles(const std::wstring& folder);

// A folder of these attributes and reparse tag is a link to another: a
// junction or a symbolic link, or a reparse point whose tag the file system
// does not give. Other reparse folders hold their own files.
bool IsFolderLink(DWORD attributes, DWORD reparseTag);

// Deletes folder's collected files in the order found and then the folder;
// the first file that cannot be deleted stops the folder there (false). A
// folder that is a link is not entered; only the link itself is removed,
// and the answer is whether it was.
bool CleanFolder(const std::wstring& folder);

// CleanFolder on "\user", "\data" and "\stat" of the installation folder,
// each cleaned whatever became of the one before; nothing for a folder that
// is not rooted. Each folder left behind (a file that could not be deleted,
// a link that could not be removed) is traced, since the installer cannot be
// told; true when none was.
bool CleanDataFolders(const wchar_t* installDir);
