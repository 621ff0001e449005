/*
 * Finds the record file from the "record" setting and appends requests to it as UTF-8 lines. The
 * path is looked up again on each RecordAction, so a change to the setting while the program runs
 * takes effect at the next request.
 */
#include "platform/support/ActionRecorder.h"

#include "platform/support/DeviceSettings.h"

#include <windows.h>

namespace standin {

std::wstring RecordFilePath() {
    const std::wstring name = Setting(L"record", std::wstring());
    if (name.empty()) return std::wstring();
    // A drive letter or a leading slash makes the name absolute; "calls.txt" becomes the program
    // folder plus "\calls.txt". A one-character name always counts as relative.
    const bool absolute = name.size() > 1 && (name[1] == L':' || name[0] == L'\\' || name[0] == L'/');
    return absolute ? name : ProgramFolder() + L"\\" + name;
}

bool RecordAction(const std::vector<std::wstring>& fields) {
    const std::wstring path = RecordFilePath();
    if (path.empty()) return false;
    std::wstring line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += L'\t';
        line += fields[i];
    }
    line += L"\r\n";
    const int length = static_cast<int>(line.size());
    // Two passes: the first measures the UTF-8 length, and the second converts into a buffer of
    // that size.
    const int needed = WideCharToMultiByte(CP_UTF8, 0, line.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return false;
    std::string bytes(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), length, &bytes[0], needed, nullptr, nullptr);
    // One appending write per line, so that lines from several libraries
    // and threads never interleave.
    const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // OPEN_ALWAYS creates the file at the first record. When the file cannot be opened, the
    // function returns false and nothing is written.
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // True only when the whole line was written.
    return ok && written == bytes.size();
}

}  // namespace standin
