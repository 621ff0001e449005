// The volume that the hooks built into the tests measure in place of the
// system's (TestVolume.cpp links in for installer/VolumeSpace.cpp): a test
// sets its answer and reads which folders were measured.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct TestVolume {
    bool readable = true;
    ULONGLONG freeBytes = 0;
    std::vector<std::wstring> measured;
};

// Reset by each test that uses it.
TestVolume& TheTestVolume();
