#include "installer/InstallerHooks.h"

#include "installer/DataFolders.h"
#include "installer/FreeSpace.h"

namespace {

// The installer's two exit calls pass different arguments, so each has its
// own export; neither has anything left to do.
SetupAnswer StepDone() { return kSetupDone; }

}  // namespace

// No exception may unwind into the installer, which is not C++; a failed
// allocation leaves the step undone and the installer going.
SetupAnswer Install_Init(HWND parent, BOOL /*firstCall*/, BOOL /*previouslyInstalled*/, LPCWSTR installDir) {
    try {
        WarnWhenSpaceIsLow(parent, installDir);
    } catch (...) {
    }
    return kSetupContinue;
}

SetupAnswer Install_Exit(HWND /*parent*/, LPCWSTR /*installDir*/, WORD /*failedDirs*/, WORD /*failedFiles*/,
                         WORD /*failedRegKeys*/, WORD /*failedRegValues*/, WORD /*failedShortcuts*/) {
    return StepDone();
}

SetupAnswer Uninstall_Init(HWND /*parent*/, LPCWSTR installDir) {
    // What was left behind is traced: the installer's answer can only let
    // the removal go on.
    try {
        CleanDataFolders(installDir);
    } catch (...) {
    }
    return kSetupContinue;
}

SetupAnswer Uninstall_Exit(HWND /*parent*/) { return StepDone(); }
