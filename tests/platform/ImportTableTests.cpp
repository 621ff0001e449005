// The program must import from the device's libraries exactly as it would
// on the device: the calls the device exports only by ordinal, by ordinal.
#include "platform/aygshell/aygshell.h"
#include "platform/cellcore/cellcore.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct Imports {
    std::set<unsigned> ordinals;
    std::set<std::string> names;
};

// What this test program's import table takes from the library.
Imports ImportsFrom(const char* library) {
    Imports imports;
    const BYTE* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), library) != 0) continue;
        // The lookup table keeps the names and ordinals after loading.
        const DWORD table = descriptor->OriginalFirstThunk != 0 ? descriptor->OriginalFirstThunk
                                                                 : descriptor->FirstThunk;
        for (auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + table);
             thunk->u1.AddressOfData != 0; ++thunk) {
            if (IMAGE_SNAP_BY_ORDINAL64(thunk->u1.Ordinal)) {
                imports.ordinals.insert(unsigned(IMAGE_ORDINAL64(thunk->u1.Ordinal)));
            } else {
                imports.names.insert(reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(
                                         base + thunk->u1.AddressOfData)->Name);
            }
        }
    }
    return imports;
}

TEST(ImportTable, ShellLibraryOrdinalCallsAreImportedByOrdinal) {
    const Imports imports = ImportsFrom("aygshell.dll");
    for (unsigned ordinal : {4u, 56u, 64u, 75u}) EXPECT_EQ(imports.ordinals.count(ordinal), 1u) << ordinal;
    EXPECT_EQ(imports.names, (std::set<std::string>{"SHFullScreen", "SHHandleWMActivate"}));
}

TEST(ImportTable, CellularLibraryOrdinalCallsAreImportedByOrdinal) {
    const Imports imports = ImportsFrom("cellcore.dll");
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
