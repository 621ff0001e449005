// The removal of the program's data folders: the plain files of "\user",
// "\data" and "\stat" under the installation folder, and each folder once
// it is empty. Subfolders, files whose names begin with "." and the archive
// in the user's documents folder stay.
#pragma once

#include <string>

// Appends folder's plain files (no names beginning with ".", no subfolders)
// to the collected paths; false when the folder cannot be listed.
bool CollectFiles(const std::wstring& folder);

// Deletes folder's collected files in the order found and then the folder;
// the first file that cannot be deleted stops the folder there (false). A
// folder that is a link (a reparse point) is not entered; only the link
// itself is removed.
bool CleanFolder(const std::wstring& folder);

// CleanFolder on "\user", "\data" and "\stat" of the installation folder,
// each cleaned whatever became of the one before; nothing for a folder that
// is not rooted.
void CleanDataFolders(const wchar_t* installDir);
