/*
 * Lists what a module already mapped in this process imports, by reading its PE headers in memory.
 * Each address in the headers is relative, so it is added to the module's base. FirstDescriptor
 * follows the DOS header to the NT headers and on to the import directory. Both public functions
 * walk the descriptor array up to its entry with a zero Name.
 */
#include "ModuleImports.h"

namespace {

const BYTE* Base(HMODULE module) { return reinterpret_cast<const BYTE*>(module); }

const IMAGE_IMPORT_DESCRIPTOR* FirstDescriptor(HMODULE module) {
    const BYTE* base = Base(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // The optional header is read in its 64-bit layout.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    return reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
}

}  // namespace

std::set<std::string> ImportedLibraries(HMODULE module) {
    std::set<std::string> libraries;
    for (auto* descriptor = FirstDescriptor(module); descriptor->Name != 0; ++descriptor) {
        // The set sorts and removes duplicates; names are kept as written, so two spellings of a
        // name that differ only in case stay separate.
        libraries.insert(reinterpret_cast<const char*>(Base(module) + descriptor->Name));
    }
    return libraries;
}

LibraryImports ImportsFrom(HMODULE module, const char* library) {
    LibraryImports imports;
    const BYTE* base = Base(module);
    for (auto* descriptor = FirstDescriptor(module); descriptor->Name != 0; ++descriptor) {
        if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), library) != 0) continue;
        // The lookup table keeps the names and ordinals after loading.
        const DWORD table = descriptor->OriginalFirstThunk != 0 ? descriptor->OriginalFirstThunk
                                                                 : descriptor->FirstThunk;
        // The table ends at a zero entry; an entry with the ordinal flag set holds an ordinal, any
        // other holds the offset of a hint-and-name record.
        for (auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + table);
             thunk->u1.AddressOfData != 0; ++thunk) {
            if (IMAGE_SNAP_BY_ORDINAL64(thunk->u1.Ordinal)) {
                imports.ordinals.insert(unsigned(IMAGE_ORDINAL64(thunk->u1.Ordinal)));
            } else {
                // The name follows the two-byte hint in that record.
                imports.names.insert(
                    reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + thunk->u1.AddressOfData)->Name);
            }
        }
    }
    return imports;
}
