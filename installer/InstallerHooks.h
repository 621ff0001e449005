// Brimlet, the setup library: the four entry points that the device's
// package installer calls, by name or by the ordinals of Brimlet.def.
// Implemented in InstallerHooks.cpp over FreeSpace and DataFolders; the
// library's entry point is in DllMain.cpp.
#pragma once

#include <windows.h>

extern "C" {

// What the installer reads back. The library never stops an installation
// or a removal, so every entry point answers 0.
enum SetupAnswer { kSetupContinue = 0, kSetupDone = 0 };

// Before the program's files are copied: warns when the volume is short of
// space.
SetupAnswer Install_Init(HWND parent, BOOL firstCall, BOOL previouslyInstalled, LPCWSTR installDir);
// After they were copied.
SetupAnswer Install_Exit(HWND parent, LPCWSTR installDir, WORD failedDirs, WORD failedFiles,
                         WORD failedRegKeys, WORD failedRegValues, WORD failedShortcuts);
// Before the program's files are deleted: empties the data folders.
SetupAnswer Uninstall_Init(HWND parent, LPCWSTR installDir);
// After they were deleted.
SetupAnswer Uninstall_Exit(HWND parent);

}
