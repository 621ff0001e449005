// Questions about the file system.
#pragma once

#include <string>

// A file or a folder exists at the path.
bool FileExists(const std::wstring& path);

// A name beside the path ("path.<digits>") that no other call in the process
// gives, so that threads working on the same file never share a file of
// their own. Nothing is created.
std::wstring UniqueNameBeside(const std::wstring& path);
