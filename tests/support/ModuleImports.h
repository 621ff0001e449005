// What a loaded module's import table takes from other libraries.
#pragma once

#include <windows.h>

#include <set>
#include <string>

struct LibraryImports {
    std::set<unsigned> ordinals;
    std::set<std::string> names;
};

// The libraries named in the module's import table, as written there.
std::set<std::string> ImportedLibraries(HMODULE module);

// What the module imports from the library (its name compared without case).
LibraryImports ImportsFrom(HMODULE module, const char* library);
