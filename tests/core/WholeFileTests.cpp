/*
 * Checks that WriteWholeFile rewrites a file only when its bytes differ and creates a missing
 * file. Each case backdates the file's last-write time with SetWriteTime, calls WriteWholeFile,
 * then uses WrittenSince to see whether that time moved.
 */
#include "core/WholeFile.h"

#include "ScratchFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// A last-write time long past, so that any new write shows.
const FILETIME kOldTime = {0x2A69C000u, 0x01D00000u};

bool SetWriteTime(const std::wstring& path, const FILETIME& time) {
    // FILE_WRITE_ATTRIBUTES is enough to change times; the two null arguments below leave creation
    // and access times as they are.
    const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool set = SetFileTime(file, nullptr, nullptr, &time) != FALSE;
    CloseHandle(file);
    return set;
}

bool WrittenSince(const std::wstring& path, const FILETIME& time) {
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    // A file whose attributes cannot be read counts as written, so a missing file never passes as
    // untouched.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) return true;
    return CompareFileTime(&attributes.ftLastWriteTime, &time) != 0;
}

// Cases cover equal content, different content of the same size, longer and shorter content, and
// two empty texts; only byte-for-byte equal content may keep the old time.
TEST(WriteWholeFile, LeavesAFileAloneOnlyWhenItHoldsTheSameBytes) {
    const struct {
        const char* stored;
        const char* written;
        bool rewritten;
    } cases[] = {
        {"<options>same</options>", "<options>same</options>", false},
        {"<options>same</options>", "<options>diff</options>", true},  // same size
        {"<options>same</options>", "<options>same</options>\r\n", true},
        {"<options>same</options>", "<options>", true},
        {"", "", false},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case keeps one row's file from affecting the next.
        ScratchFolder folder;
        folder.WriteBytes(L"file.xml", c.stored);
        const std::wstring path = folder.Path() + L"\\file.xml";
        ASSERT_TRUE(SetWriteTime(path, kOldTime));
        EXPECT_TRUE(WriteWholeFile(path, c.written)) << c.written;
        EXPECT_EQ(folder.ReadBytes(L"file.xml"), c.written);
        EXPECT_EQ(WrittenSince(path, kOldTime), c.rewritten) << c.stored << " -> " << c.written;
    }
}

TEST(WriteWholeFile, WritesAFileThatDoesNotExist) {
    ScratchFolder folder;
    EXPECT_TRUE(WriteWholeFile(folder.Path() + L"\\new.xml", ""));
    EXPECT_TRUE(folder.Exists(L"new.xml"));
}

}  // namespace
