// A program folder as the program leaves it, laid out in a scratch folder:
// settings in "\user", the main database with article texts ("d" + id) and
// picture-cache files ("i" + key) in "\data", advertising files in "\stat",
// the program's own files beside them, and the archive with a saved page in
// a documents folder. Paths are relative to the scratch folder.
#pragma once

#include "ScratchFolder.h"

#include <string>
#include <vector>

class InstallationTree {
public:
    // The installation folder, under the scratch folder.
    static const wchar_t kInstall[];
    // The program's own files and the archive: never the setup library's.
    static const std::vector<std::wstring> kKeptFiles;
    // What the program writes into "\user", "\data" and "\stat".
    static const std::vector<std::wstring> kDataFiles;

    InstallationTree();

    const ScratchFolder& Scratch() const { return scratch_; }
    std::wstring Path(const std::wstring& relative) const { return scratch_.Path() + L"\\" + relative; }
    // Creates each file (and its folders); a path ending in "\" is a folder.
    void Create(const std::vector<std::wstring>& paths) const;
    bool Exists(const std::wstring& relative) const { return scratch_.Exists(relative); }

private:
    ScratchFolder scratch_;
};

// The relative paths of those that exist.
std::vector<std::wstring> Existing(const InstallationTree& tree, const std::vector<std::wstring>& paths);
