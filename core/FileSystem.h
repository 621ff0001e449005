// Questions about the file system.
#pragma once

#include <string>

// A file or a folder exists at the path.
bool FileExists(const std::wstring& path);
