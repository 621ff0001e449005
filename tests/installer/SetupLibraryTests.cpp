// Brimlet.dll as the device's package installer finds it: its entry points
// by name and by ordinal, its imports, and an installation on a roomy disk.
#include "InstallationTree.h"
#include "MessageBoxWatcher.h"
#include "ModuleImports.h"
#include "platform/pkginstall/PackageInstaller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace {

void* EntryPoint(HMODULE module, const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); }

TEST(SetupLibrary, OrdinalsResolveToTheNamedEntryPoints) {
    const PackageInstaller installer;
    ASSERT_TRUE(installer.Loaded());
    const struct {
        WORD ordinal;
        void* byName;
    } exports[] = {
        {1, reinterpret_cast<void*>(installer.installExit)},
        {2, reinterpret_cast<void*>(installer.installInit)},
        {3, reinterpret_cast<void*>(installer.uninstallExit)},
        {4, reinterpret_cast<void*>(installer.uninstallInit)},
    };
    for (const auto& entry : exports) {
        EXPECT_EQ(EntryPoint(installer.Module(), MAKEINTRESOURCEA(entry.ordinal)), entry.byName) << entry.ordinal;
    }
    EXPECT_EQ(EntryPoint(installer.Module(), MAKEINTRESOURCEA(5)), nullptr);
}

// The installer loads the library alone: no runtime library of the compiler
// may be needed beside it.
TEST(SetupLibrary, ImportsSystemLibrariesOnly) {
    const PackageInstaller installer;
    ASSERT_TRUE(installer.Loaded());
    const std::set<std::string> system = {"kernel32.dll", "user32.dll", "msvcrt.dll"};
    const std::set<std::string> imported = ImportedLibraries(installer.Module());
    EXPECT_FALSE(imported.empty());
    for (std::string library : imported) {
        std::transform(library.begin(), library.end(), library.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        EXPECT_EQ(system.count(library), 1u) << library;
    }
}

TEST(SetupLibrary, ExitCallsAnswerZeroWhateverTheyAreGiven) {
    const PackageInstaller installer;
    ASSERT_TRUE(installer.Loaded());
    EXPECT_EQ(installer.installExit(nullptr, nullptr, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(installer.installExit(HWND(1), L"", 3, 5, 7, 11, 0xFFFF), 0);
    EXPECT_EQ(installer.uninstallExit(nullptr), 0);
    EXPECT_EQ(installer.uninstallExit(HWND(1)), 0);
}

// A fresh installation on a roomy disk: the folder does not exist when
// Install_Init measures it, and no warning comes.
TEST(SetupLibrary, FreshInstallationOnRoomyDiskIsSilent) {
    const InstallationTree tree;
    const PackageInstaller installer;
    ASSERT_TRUE(installer.Loaded());
    const std::wstring folder = tree.Path(L"Program Files\\Fresh\\Norvale");
    MessageBoxWatcher boxes;

    const std::vector<SetupCall> calls = installer.Install(nullptr, folder.c_str());

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, L"Install_Init");
    EXPECT_EQ(calls[1].name, L"Install_Exit");
    for (const SetupCall& call : calls) EXPECT_EQ(call.answer, 0) << call.name;
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_TRUE(tree.Exists(L"Program Files\\Fresh\\Norvale"));
}

}  // namespace
