// The program must import from the device's libraries exactly as it would
// on the device: the calls the device exports only by ordinal, by ordinal.
#include "platform/aygshell/aygshell.h"
#include "platform/cellcore/cellcore.h"
#include "ModuleImports.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// What this test program's import table takes from the library.
LibraryImports ImportsFrom(const char* library) {
    return ::ImportsFrom(GetModuleHandleW(nullptr), library);
}

TEST(ImportTable, ShellLibraryOrdinalCallsAreImportedByOrdinal) {
    const LibraryImports imports = ImportsFrom("aygshell.dll");
    for (unsigned ordinal : {4u, 56u, 64u, 75u}) EXPECT_EQ(imports.ordinals.count(ordinal), 1u) << ordinal;
    EXPECT_EQ(imports.names, (std::set<std::string>{"SHFullScreen", "SHHandleWMActivate"}));
}

TEST(ImportTable, CellularLibraryOrdinalCallsAreImportedByOrdinal) {
    const LibraryImports imports = ImportsFrom("cellcore.dll");
    EXPECT_EQ(imports.ordinals, (std::set<unsigned>{47, 128, 129, 130}));
    EXPECT_EQ(imports.names,
              (std::set<std::string>{"ConnMgrRegisterForStatusChangeNotification", "lineClose",
                                     "lineInitializeEx", "lineOpen", "lineShutdown"}));
}

TEST(ImportTable, OrdinalExportsHaveNoNames) {
    const HMODULE shell = GetModuleHandleW(L"aygshell.dll");
    ASSERT_NE(shell, nullptr);
    EXPECT_NE(GetProcAddress(shell, MAKEINTRESOURCEA(75)), nullptr);
    EXPECT_EQ(GetProcAddress(shell, "SHLoadImageFile"), nullptr);
    EXPECT_NE(GetProcAddress(shell, "SHFullScreen"), nullptr);
}

}  // namespace
