// Removal through Brimlet.dll as the package installer calls it: the plain
// files of "\user", "\data" and "\stat" go, and each folder once empty;
// everything else stays.
#include "InstallationTree.h"
#include "MessageBoxWatcher.h"
#include "TraceCapture.h"
#include "installer/DataFolders.h"
#include "platform/pkginstall/PackageInstaller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::wstring kInstall = InstallationTree::kInstall;

std::wstring InInstall(const std::wstring& relative) { return kInstall + L"\\" + relative; }

std::vector<std::wstring> AllInInstall(const std::vector<std::wstring>& relatives) {
    std::vector<std::wstring> paths;
    for (const std::wstring& relative : relatives) paths.push_back(InInstall(relative));
    return paths;
}

class DataFolderRemoval : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(installer_.Loaded()); }

    // Uninstall_Init and Uninstall_Exit on the folder; both answer 0 and no
    // box is shown.
    void Uninstall(const std::wstring& folder) {
        MessageBoxWatcher boxes;
        for (const SetupCall& call : installer_.Uninstall(nullptr, folder.c_str())) {
            EXPECT_EQ(call.answer, 0) << call.name;
        }
        EXPECT_TRUE(boxes.Seen().empty());
    }

    PackageInstaller installer_;
    InstallationTree tree_;
};

struct RemovalCase {
    const char* name;
    bool dataFolder;  // the program's "\data" was made at all
    std::vector<std::wstring> created;  // under the installation folder; "\" ends a folder
    std::vector<std::wstring> stays;
    std::vector<std::wstring> gone;
};

TEST_F(DataFolderRemoval, RemovesPlainFilesAndEmptiedFoldersOnly) {
    const RemovalCase cases[] = {
        {"the program's data", true,
         {},
         {},
         {L"user", L"data", L"stat"}},
        {"empty folders", true,
         {L"user\\", L"data\\", L"stat\\"},
         {},
         {L"user", L"data", L"stat"}},
        {"a dotfile keeps its folder", true,
         {L"user\\.keep", L"stat\\.hidden"},
         {L"user\\.keep", L"stat\\.hidden"},
         {L"user\\options.xml", L"stat\\hash.xml", L"data"}},
        {"a subfolder keeps its folder and its files", true,
         {L"data\\cache\\i77", L"data\\empty\\"},
         {L"data\\cache\\i77", L"data\\empty"},
         {L"data\\database.db", L"data\\d1024", L"user", L"stat"}},
        {"no data folder", false,
         {},
         {},
         {L"user", L"stat"}},
        {"other folders and files of the program", true,
         {L"users\\a", L"datastore\\b", L"stat.txt"},
         {L"users\\a", L"datastore\\b", L"stat.txt"},
         {L"user", L"data", L"stat"}},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        InstallationTree tree;
        for (const std::wstring& file : InstallationTree::kDataFiles) {
            if (c.dataFolder || file.find(L"\\data\\") == std::wstring::npos) tree.Create({file});
        }
        tree.Create(AllInInstall(c.created));
        ASSERT_EQ(tree.Exists(InInstall(L"data")), c.dataFolder);

        Uninstall(tree.Path(kInstall));

        EXPECT_EQ(Existing(tree, AllInInstall(c.stays)), AllInInstall(c.stays));
        EXPECT_TRUE(Existing(tree, AllInInstall(c.gone)).empty());
        EXPECT_EQ(Existing(tree, InstallationTree::kKeptFiles), InstallationTree::kKeptFiles);
    }
}

// The installer may name the folder with a trailing backslash; the data
// folders are found all the same.
TEST_F(DataFolderRemoval, TrailingBackslashIsNotDoubled) {
    tree_.Create(InstallationTree::kDataFiles);
    Uninstall(tree_.Path(kInstall) + L"\\");
    EXPECT_TRUE(Existing(tree_, InstallationTree::kDataFiles).empty());
    EXPECT_TRUE(Existing(tree_, AllInInstall({L"user", L"data", L"stat"})).empty());
    EXPECT_EQ(Existing(tree_, InstallationTree::kKeptFiles), InstallationTree::kKeptFiles);
}

TEST_F(DataFolderRemoval, PathsLongerThanMaxPathAreCleaned) {
    std::wstring deep = kInstall;
    while (deep.size() < MAX_PATH + 40) deep += L"\\a-long-folder-name-for-a-deep-installation";
    const std::vector<std::wstring> files = {deep + L"\\user\\options.xml", deep + L"\\data\\d1024",
                                             deep + L"\\stat\\hash.xml"};
    tree_.Create(files);
    ASSERT_EQ(Existing(tree_, files), files);

    Uninstall(tree_.Path(deep));

    EXPECT_TRUE(Existing(tree_, files).empty());
    EXPECT_FALSE(tree_.Exists(deep + L"\\data"));
}

TEST_F(DataFolderRemoval, MissingInstallationFolderChangesNothing) {
    Uninstall(tree_.Path(L"Program Files\\Elsewhere"));
    EXPECT_EQ(Existing(tree_, InstallationTree::kKeptFiles), InstallationTree::kKeptFiles);
}

// The names of a folder's files in the order the system lists them, which
// is the order the library deletes them in.
std::vector<std::wstring> ListedFiles(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((folder + L"\\*.*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

// A file that cannot be deleted stops its folder there; the next folder is
// still cleaned.
TEST_F(DataFolderRemoval, FileHeldOpenStopsItsFolderOnly) {
    tree_.Create(InstallationTree::kDataFiles);
    const std::vector<std::wstring> listed = ListedFiles(tree_.Path(InInstall(L"data")));
    ASSERT_GE(listed.size(), 3u);
    const size_t heldAt = listed.size() / 2;
    const HANDLE held = CreateFileW(tree_.Path(InInstall(L"data\\" + listed[heldAt])).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    Uninstall(tree_.Path(kInstall));
    CloseHandle(held);

    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(tree_.Exists(InInstall(L"data\\" + listed[i])), i >= heldAt) << listed[i];
    }
    EXPECT_TRUE(Existing(tree_, AllInInstall({L"user", L"stat"})).empty());
    EXPECT_EQ(Existing(tree_, InstallationTree::kKeptFiles), InstallationTree::kKeptFiles);
}

// The Unix name of a path, as Wine maps it; empty outside Wine.
std::string UnixPath(const std::wstring& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    // Through void*: the address's own type is a function of another kind.
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return std::string();
    char* name = unixName(path.c_str());
    if (name == nullptr) return std::string();
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Makes link a symbolic link to target (Wine lists it as a reparse point);
// false when no link could be made here.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
    const std::string from = UnixPath(target);
    const std::string to = UnixPath(link);
    if (from.empty() || to.empty()) return false;
    std::wstring command = L"Z:\\bin\\ln -s \"" + std::wstring(from.begin(), from.end()) + L"\" \"" +
                           std::wstring(to.begin(), to.end()) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\ln", &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // A Unix process's handle does not tell when it ends: the link is waited for.
    for (int i = 0; i < 600; ++i) {
        const DWORD attributes = GetFileAttributesW(link.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        Sleep(50);
    }
    return false;
}

// A data folder that is a link to another folder: the target's files are
// not the program's and survive; the other folders are cleaned.
TEST_F(DataFolderRemoval, ALinkedDataFolderIsNotFollowed) {
    tree_.Create({L"elsewhere\\database.db", L"elsewhere\\d1024", InInstall(L"user\\options.xml"),
                  InInstall(L"stat\\hash.xml")});
    if (!MakeFolderLink(tree_.Path(InInstall(L"data")), tree_.Path(L"elsewhere"))) {
        GTEST_SKIP() << "no folder link can be made here";
    }
    Uninstall(tree_.Path(kInstall));
    EXPECT_TRUE(tree_.Exists(L"elsewhere\\database.db"));
    EXPECT_TRUE(tree_.Exists(L"elsewhere\\d1024"));
    EXPECT_TRUE(Existing(tree_, AllInInstall({L"user", L"stat"})).empty());
}

// Removing a linked folder answers whether the link went (Wine cannot
// remove its symbolic links); its target is never entered.
TEST_F(DataFolderRemoval, CleaningALinkedFolderAnswersWhetherTheLinkWent) {
    tree_.Create({L"elsewhere\\database.db", InInstall(L"user\\")});
    if (!MakeFolderLink(tree_.Path(InInstall(L"data")), tree_.Path(L"elsewhere"))) {
        GTEST_SKIP() << "no folder link can be made here";
    }
    const bool removed = CleanFolder(tree_.Path(InInstall(L"data")));
    EXPECT_EQ(removed, !tree_.Exists(InInstall(L"data")));
    EXPECT_TRUE(tree_.Exists(L"elsewhere\\database.db"));
}

// The cleaning tells whether every folder went as it should: a file held
// open, or a linked folder whose link stayed, is left behind and said so in
// the trace, the only place the installer's removal can say it: one line
// for each folder left behind, none when all went.
TEST_F(DataFolderRemoval, CleaningTheDataFoldersTracesEachFolderLeftBehind) {
    const std::wstring data = tree_.Path(InInstall(L"data"));
    const std::vector<std::wstring> leftBehindData{L"[Brimlet] left behind: " + data + L"\n"};
    TraceCapture trace;
    tree_.Create(InstallationTree::kDataFiles);
    const std::vector<std::wstring> listed = ListedFiles(data);
    ASSERT_FALSE(listed.empty());
    const HANDLE held = CreateFileW((data + L"\\" + listed[0]).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CleanDataFolders(tree_.Path(kInstall).c_str()));
    EXPECT_EQ(trace.Lines(), leftBehindData);
    CloseHandle(held);
    trace.Clear();
    EXPECT_TRUE(CleanDataFolders(tree_.Path(kInstall).c_str()));
    EXPECT_TRUE(trace.Lines().empty());
    EXPECT_TRUE(Existing(tree_, AllInInstall({L"user", L"data", L"stat"})).empty());

    tree_.Create({L"elsewhere\\database.db", InInstall(L"user\\options.xml")});
    if (!MakeFolderLink(data, tree_.Path(L"elsewhere"))) return;
    trace.Clear();
    const bool linkWent = CleanDataFolders(tree_.Path(kInstall).c_str());
    EXPECT_EQ(linkWent, !tree_.Exists(InInstall(L"data")));
    EXPECT_EQ(trace.Lines(), linkWent ? std::vector<std::wstring>() : leftBehindData);
    EXPECT_TRUE(tree_.Exists(L"elsewhere\\database.db"));
}

// Only a junction or a symbolic link, told by its reparse tag, is a link;
// other reparse folders (deduplicated, cloud, compressed) hold their own
// files and are cleaned.
TEST(FolderLink, OnlyJunctionsAndSymbolicLinksAreLinks) {
    const DWORD reparseFolder = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    const struct {
        const char* name;
        DWORD attributes;
        DWORD tag;
        bool link;
    } cases[] = {
        {"plain folder", FILE_ATTRIBUTE_DIRECTORY, 0, false},
        {"junction", reparseFolder, IO_REPARSE_TAG_MOUNT_POINT, true},
        {"symbolic link", reparseFolder, IO_REPARSE_TAG_SYMLINK, true},
        {"deduplicated folder", reparseFolder, IO_REPARSE_TAG_DEDUP, false},
        {"cloud folder", reparseFolder, 0x9000001Au, false},
        {"compressed folder", reparseFolder, 0x80000017u, false},
        {"no tag given (Wine's symbolic links)", reparseFolder, 0, true},
        {"a tag without the reparse attribute", FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_SYMLINK, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsFolderLink(c.attributes, c.tag), c.link) << c.name;
}

}  // namespace
