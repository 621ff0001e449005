// Writes the platform stand-ins' settings file of this process beside the
// test program for the length of a test, and reads what they recorded.
#pragma once

#include <string>
#include <vector>

class DeviceSettingsFile {
public:
    // Writes the lines ("key = value", separated by "\n").
    explicit DeviceSettingsFile(const std::wstring& lines);
    // Removes the settings file and the record file.
    ~DeviceSettingsFile();
    DeviceSettingsFile(const DeviceSettingsFile&) = delete;
    DeviceSettingsFile& operator=(const DeviceSettingsFile&) = delete;

    void Rewrite(const std::wstring& lines);

    // "record = " this process's record file, to add to the lines.
    static std::wstring Recording();
    // The recorded lines, without their line ends.
    std::vector<std::wstring> Recorded() const;
    // Empties the record.
    void ForgetRecorded();

    static std::wstring ProgramFolder();
};
