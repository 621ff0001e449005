// Paths under the installation folder, always built as growing strings.
#pragma once

#include <string>

// The folder is absolute: "X:\...", "\\server\share..." or the device's
// rooted "\...". Anything else (null, empty, relative) would resolve against
// the current directory, so the library touches nothing for it.
bool IsRootedFolder(const wchar_t* folder);

// folder + "\" + name, without doubling a backslash that ends folder.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// The folder itself when it exists, else its nearest existing parent (the
// volume root at most): a folder the installer has yet to create is
// measured where it will be created.
std::wstring NearestExistingFolder(const std::wstring& folder);
