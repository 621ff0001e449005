#include "DeviceSettingsFile.h"

#include "platform/support/DeviceSettings.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::wstring ProgramPath() {
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    return std::wstring(path, length);
}

// The stand-ins read this process's own file: another run of the same test
// program beside this one keeps a device of its own.
std::wstring SettingsPath() {
    return standin::ProcessSettingsFilePath();
}

// Named as this process's settings file: a process id alone is shared by
// runs under different Wine servers (the first process of each fresh server
// gets the same one), which would then record into one file.
std::wstring RecordPath() {
    const std::wstring settings = SettingsPath();
    const std::wstring suffix = L".device.ini";
    return settings.substr(0, settings.size() - suffix.size()) + L".actions.log";
}

std::string Utf8(const std::wstring& text) {
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(size_t(needed > 0 ? needed : 0), '\0');
    if (needed > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &bytes[0], needed, nullptr,
                            nullptr);
    }
    return bytes;
}

std::wstring Wide(const std::string& bytes) {
    const int needed = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring text(size_t(needed > 0 ? needed : 0), L'\0');
    if (needed > 0) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), &text[0], needed);
    return text;
}

}  // namespace

DeviceSettingsFile::DeviceSettingsFile(const std::wstring& lines) {
    ForgetRecorded();
    Rewrite(lines);
}

DeviceSettingsFile::~DeviceSettingsFile() {
    DeleteFileW(SettingsPath().c_str());
    DeleteFileW(RecordPath().c_str());
}

void DeviceSettingsFile::Rewrite(const std::wstring& lines) {
    std::ofstream file(std::filesystem::path(SettingsPath()), std::ios::binary | std::ios::trunc);
    file << Utf8(lines) << "\n";
}

std::wstring DeviceSettingsFile::Recording() {
    return L"record = " + RecordPath();
}

std::vector<std::wstring> DeviceSettingsFile::Recorded() const {
    std::ifstream file(std::filesystem::path(RecordPath()), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    const std::wstring text = Wide(content.str());
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void DeviceSettingsFile::ForgetRecorded() {
    DeleteFileW(RecordPath().c_str());
}

std::wstring DeviceSettingsFile::ProgramFolder() {
    const std::wstring path = ProgramPath();
    return path.substr(0, path.find_last_of(L'\\'));
}
