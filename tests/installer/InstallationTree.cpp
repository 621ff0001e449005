/*
 * Defines the fixed installation layout and builds it on disk. The constructor makes the install
 * folder and writes every kept file into its own scratch folder, and Create can later add further
 * paths, such as the data files, to the same tree. Existing filters a path list down to the paths
 * that are present and keeps the input order, so a test can compare the result with the original
 * list to see what survived.
 */
#include "InstallationTree.h"

const wchar_t InstallationTree::kInstall[] = L"Program Files\\Norvale";

const std::vector<std::wstring> InstallationTree::kKeptFiles = {
    L"Program Files\\Norvale\\Norvale.exe",
    L"Program Files\\Norvale\\norres.dll",
    L"Program Files\\Norvale\\splash.bmp",
    L"Program Files\\Norvale\\res\\lang.txt",
    L"My Documents\\Quillmarch\\archive.db",
    L"My Documents\\Quillmarch\\d1024.html",
    L"My Documents\\Quillmarch\\i3f2a9c01.jpg",
};

const std::vector<std::wstring> InstallationTree::kDataFiles = {
    L"Program Files\\Norvale\\user\\options.xml",
    L"Program Files\\Norvale\\user\\languages.dat",
    L"Program Files\\Norvale\\user\\styles.css",
    L"Program Files\\Norvale\\data\\database.db",
    L"Program Files\\Norvale\\data\\hashes.dat",
    L"Program Files\\Norvale\\data\\d1024",
    L"Program Files\\Norvale\\data\\d2048",
    L"Program Files\\Norvale\\data\\i3f2a9c01",
    L"Program Files\\Norvale\\stat\\advdatabase.db",
    L"Program Files\\Norvale\\stat\\statdatabase.db",
    L"Program Files\\Norvale\\stat\\hash.xml",
    L"Program Files\\Norvale\\stat\\GetAdvUrls.adv",
};

InstallationTree::InstallationTree() {
    scratch_.MakeFolder(kInstall);
    Create(kKeptFiles);
}

void InstallationTree::Create(const std::vector<std::wstring>& paths) const {
    for (const std::wstring& path : paths) {
        // The folder part up to the last backslash is made first, and a file is written only when
        // something follows that backslash, so "a\b\" makes the folder "a\b" and no file. A path
        // with no backslash gives npos, npos + 1 wraps to 0, and so the file is written with no
        // folder made.
        const size_t slash = path.rfind(L'\\');
        if (slash != std::wstring::npos) scratch_.MakeFolder(path.substr(0, slash));
        if (slash + 1 < path.size()) scratch_.WriteBytes(path, "content of " + std::string(path.begin(), path.end()));
    }
}

std::vector<std::wstring> Existing(const InstallationTree& tree, const std::vector<std::wstring>& paths) {
    std::vector<std::wstring> existing;
    for (const std::wstring& path : paths) {
        if (tree.Exists(path)) existing.push_back(path);
    }
    return existing;
}
