/*
 * Holds one process-wide volume and answers free-space queries from it, logging every asked folder
 * even when the volume is unreadable.
 */
#include "TestVolume.h"

#include "installer/FreeSpace.h"

TestVolume& TheTestVolume() {
    static TestVolume volume;
    return volume;
}

bool CallerFreeBytes(const std::wstring& folder, ULONGLONG& bytes) {
    TestVolume& volume = TheTestVolume();
    volume.measured.push_back(folder);
    if (!volume.readable) return false;
    bytes = volume.freeBytes;
    return true;
}
