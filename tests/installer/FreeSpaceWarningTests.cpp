// The free-space warning of Install_Init, built from the library's sources
// over a test volume whose free space each case sets.
#include "installer/InstallerHooks.h"
#include "MessageBoxWatcher.h"
#include "ScratchFolder.h"
#include "TestVolume.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const wchar_t kCaption[] = L"Квиллмарч";

// The K of "Kб" is the Latin letter, the М of "20Мб" the Cyrillic one.
std::wstring WarningText(const std::wstring& freeKb) {
    return L"В каталоге установки свободно " + freeKb +
           L" K\u0431.\r\nДля работы приложения понадобится до 20\u041c\u0431 свободного места на диске.";
}

// Install_Init on the folder, every box answered; the boxes it showed.
std::vector<SeenMessageBox> RunInstallInit(const wchar_t* folder) {
    MessageBoxWatcher boxes;
    EXPECT_EQ(Install_Init(nullptr, TRUE, FALSE, folder), 0);
    return boxes.Seen();
}

class FreeSpaceWarning : public ::testing::Test {
protected:
    void SetUp() override { TheTestVolume() = TestVolume(); }

    ScratchFolder folder_;
};

struct SpaceCase {
    const char* name;
    bool readable;
    ULONGLONG freeBytes;
    const wchar_t* shownKb;  // null: no warning
};

TEST_F(FreeSpaceWarning, WarnsBelowTwentyMegabytesWithTheFreeKilobytes) {
    const SpaceCase cases[] = {
        {"one KB short", true, 20479ull * 1024, L"20479"},
        {"one byte short counts whole KB only", true, 20480ull * 1024 - 1, L"20479"},
        {"exactly 20480 KB", true, 20480ull * 1024, nullptr},
        {"empty volume", true, 0, L"0"},
        {"unreadable volume", false, 0, L"0"},
        {"4 TB saturates instead of wrapping to 0 KB", true, 4ull << 40, nullptr},
        {"2^32 KB + 100 KB saturates instead of wrapping to 100 KB", true, ((1ull << 32) + 100) << 10, nullptr},
    };
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TheTestVolume().readable = c.readable;
        TheTestVolume().freeBytes = c.freeBytes;
        TheTestVolume().measured.clear();

        const std::vector<SeenMessageBox> boxes = RunInstallInit(folder_.Path().c_str());

        EXPECT_EQ(TheTestVolume().measured, std::vector<std::wstring>{folder_.Path()});
        if (c.shownKb == nullptr) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, kCaption);
            EXPECT_EQ(boxes[0].text, WarningText(c.shownKb));
        }
    }
}

// A folder the installer has yet to create is measured where it will be
// created, so a fresh installation on a roomy disk is not warned of 0 KB.
TEST_F(FreeSpaceWarning, MissingFolderIsMeasuredAtItsNearestExistingParent) {
    TheTestVolume().freeBytes = 1ull << 40;
    const std::wstring install = folder_.Path() + L"\\Program Files\\Norvale";
    for (const std::wstring& asked : {install, install + L"\\"}) {
        TheTestVolume().measured.clear();
        EXPECT_TRUE(RunInstallInit(asked.c_str()).empty());
        EXPECT_EQ(TheTestVolume().measured, std::vector<std::wstring>{folder_.Path()});
    }
}

TEST_F(FreeSpaceWarning, NetworkFolderClimbsNoHigherThanItsShare) {
    TheTestVolume().readable = false;
    RunInstallInit(L"\\\\nohost\\noshare\\Program Files\\Norvale");
    EXPECT_EQ(TheTestVolume().measured, std::vector<std::wstring>{L"\\\\nohost\\noshare"});
}

// Null, empty and relative folders would measure the current directory's
// volume; they are taken as unreadable and nothing is measured.
TEST_F(FreeSpaceWarning, UnrootedFolderMeasuresNothingAndWarnsOfZero) {
    TheTestVolume().freeBytes = 1ull << 40;
    const std::wstring driveRelative = folder_.Path().substr(0, 2) + L"Norvale";
    const wchar_t* folders[] = {nullptr, L"", L"Norvale", L".\\Norvale", driveRelative.c_str(), L"\\\\", L"\\\\server"};
    for (const wchar_t* folder : folders) {
        SCOPED_TRACE(folder == nullptr ? L"(null)" : folder);
        TheTestVolume().measured.clear();
        const std::vector<SeenMessageBox> boxes = RunInstallInit(folder);
        EXPECT_TRUE(TheTestVolume().measured.empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, WarningText(L"0"));
    }
}

}  // namespace
