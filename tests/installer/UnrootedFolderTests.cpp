// Null, empty and relative installation folders name no folder of their own:
// they would land in the current directory or at the root of its volume.
// The library deletes nothing for them and warns as for an unreadable volume.
#include "InstallationTree.h"
#include "MessageBoxWatcher.h"
#include "platform/pkginstall/PackageInstaller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The current directory for the life of the object.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::wstring& folder) {
        const DWORD length = GetCurrentDirectoryW(0, nullptr);
        previous_.resize(length);
        previous_.resize(GetCurrentDirectoryW(length, &previous_[0]));
        entered_ = SetCurrentDirectoryW(folder.c_str()) != FALSE;
    }
    ~CurrentDirectory() { SetCurrentDirectoryW(previous_.c_str()); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

    bool Entered() const { return entered_; }

private:
    std::wstring previous_;
    bool entered_ = false;
};

void ExpectAnswersZero(const std::vector<SetupCall>& calls) {
    for (const SetupCall& call : calls) EXPECT_EQ(call.answer, 0) << call.name;
}

// Install_Init on the folder: answers 0 and warns of 0 KB free.
void ExpectWarnedOfZero(const PackageInstaller& installer, const wchar_t* folder) {
    MessageBoxWatcher boxes;
    EXPECT_EQ(installer.installInit(nullptr, TRUE, FALSE, folder), 0);
    const std::vector<SeenMessageBox> seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].text.find(L" 0 K\u0431."), std::wstring::npos) << seen[0].text;
}

TEST(UnrootedFolder, RelativeFolderDeletesNothingInTheCurrentDirectory) {
    const PackageInstaller installer;
    ASSERT_TRUE(installer.Loaded());
    const InstallationTree tree;
    tree.Create(InstallationTree::kDataFiles);
    const CurrentDirectory here(tree.Path(L"Program Files"));
    ASSERT_TRUE(here.Entered());

    const std::wstring driveRelative = tree.Path(L"").substr(0, 2) + L"Norvale";
    for (const wchar_t* folder : {L"Norvale", L".\\Norvale", L"Norvale\\", driveRelative.c_str()}) {
        SCOPED_TRACE(folder);
        ExpectAnswersZero(installer.Uninstall(nullptr, folder));
        EXPECT_EQ(Existing(tree, InstallationTree::kDataFiles), InstallationTree::kDataFiles);
        ExpectWarnedOfZero(installer, folder);
    }
}

// The folder that ctest maps to a drive for these tests ("N:"), so that the
// root of the current directory's volume is a scratch folder.
std::wstring MappedRootDrive() {
    const wchar_t* drive = _wgetenv(L"NORVALE_TEST_ROOT_DRIVE");
    return drive != nullptr ? drive : L"";
}

// The data folders at the mapped drive's root, removed again at the end.
class DataFoldersAtTheRoot {
public:
    static const std::vector<std::wstring> kFiles;

    explicit DataFoldersAtTheRoot(const std::wstring& drive) : root_(drive + L"\\") {
        for (const std::wstring& file : kFiles) {
            CreateDirectoryW((root_ + file.substr(0, file.find(L'\\'))).c_str(), nullptr);
            const HANDLE handle = CreateFileW((root_ + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        }
    }
    ~DataFoldersAtTheRoot() {
        for (const std::wstring& file : kFiles) DeleteFileW((root_ + file).c_str());
        for (const wchar_t* folder : {L"user", L"data", L"stat"}) RemoveDirectoryW((root_ + folder).c_str());
    }
    DataFoldersAtTheRoot(const DataFoldersAtTheRoot&) = delete;
    DataFoldersAtTheRoot& operator=(const DataFoldersAtTheRoot&) = delete;

    const std::wstring& Root() const { return root_; }
    size_t ExistingCount() const {
        size_t count = 0;
        for (const std::wstring& file : kFiles) {
            if (GetFileAttributesW((root_ + file).c_str()) != INVALID_FILE_ATTRIBUTES) ++count;
        }
        return count;
    }

private:
    std::wstring root_;
};

const std::vector<std::wstring> DataFoldersAtTheRoot::kFiles = {
    L"user\\options.xml", L"data\\database.db", L"data\\d1024", L"stat\\hash.xml"};

// A test at the root of the current directory's volume: the mapped drive,
// its data folders filled, entered as the current directory.
class AtTheVolumeRoot : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring drive = MappedRootDrive();
        if (drive.empty()) GTEST_SKIP() << "needs NORVALE_TEST_ROOT_DRIVE, a drive mapped to a scratch folder";
        ASSERT_TRUE(installer_.Loaded());
        root_ = std::make_unique<DataFoldersAtTheRoot>(drive);
        ASSERT_EQ(root_->ExistingCount(), DataFoldersAtTheRoot::kFiles.size());
        here_ = std::make_unique<CurrentDirectory>(root_->Root());
        ASSERT_TRUE(here_->Entered());
    }

    const PackageInstaller installer_;
    std::unique_ptr<DataFoldersAtTheRoot> root_;
    std::unique_ptr<CurrentDirectory> here_;  // left before the folders go
};

TEST_F(AtTheVolumeRoot, NullAndEmptyFolderDeleteNothing) {
    for (const wchar_t* folder : {static_cast<const wchar_t*>(nullptr), L""}) {
        SCOPED_TRACE(folder == nullptr ? "null" : "empty");
        ExpectAnswersZero(installer_.Uninstall(nullptr, folder));
        EXPECT_EQ(root_->ExistingCount(), DataFoldersAtTheRoot::kFiles.size());
        ExpectWarnedOfZero(installer_, folder);
    }
}

// The device's rooted "\" names the root itself: its data folders are
// "\user", "\data" and "\stat", not "\\user" (a network name).
TEST_F(AtTheVolumeRoot, RootedRootFolderCleansTheRootsDataFolders) {
    ExpectAnswersZero(installer_.Uninstall(nullptr, L"\\"));

    EXPECT_EQ(root_->ExistingCount(), 0u);
    EXPECT_EQ(GetFileAttributesW((root_->Root() + L"data").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
