// The settings file through which tests and the demo steer the stand-ins:
// "<program>.device.ini" beside the running program, one "key = value" a
// line, '#' or ';' starting a comment line. It is read afresh at every call,
// so the device's state can be changed while the program runs. A missing
// file or key means an ordinary connected device. A process that has a
// file of its own (ProcessSettingsFilePath) reads that one instead: two runs
// of one test program side by side then steer a device each.
//
// Keys:
//   connection        connected | offline | notready | waiting | failure
//   connection_waits  waiting: how many connection attempts report
//                     "waiting for the connection" before it comes up
//   connection_result failure: the connection call's result (default E_FAIL)
//   connection_status failure: the status it reports (default 0x21)
//   unique_id         hex bytes of the per-application device ID, or "fail"
//   preset_id         hex bytes of the HAL device ID's preset part, or "fail"
//   imei              the serial number the radio reports, or "fail"
//   platform_type     the platform-type text (default "PocketPC")
//   phone             present | absent (absent: phone.dll refuses to load)
//   dpi               the screen density htmlview.dll and htmlayout.dll lay
//                     out for (the viewer's windows read it when they are
//                     created, the banner kit at every document it loads)
//   record            a file name: browser, messaging, shell and phone
//                     requests are written to it instead of being carried
//                     out (relative names are beside the program)
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// The full path of the module's file (null: the running program), of any
// length; empty when it cannot be had.
std::wstring ModuleFilePath(HMODULE module);
// Folder of the running program, without a trailing backslash.
std::wstring ProgramFolder();
// The file shared by every run of the program.
std::wstring SettingsFilePath();
// The file of this process alone: "<program>.<process id>.<start>.device.ini",
// the start being the process's creation time in 16 hexadecimal digits. The
// time tells apart a later process that gets the same id (under Wine the
// first process of a fresh server always does), so that a file left by a
// killed run steers no later one.
std::wstring ProcessSettingsFilePath();
// The same name for the process of that id that started then.
std::wstring ProcessSettingsFilePath(DWORD processId, const FILETIME& started);

// The value of the key (compared without regard to case), or the fallback.
std::wstring Setting(const std::wstring& key, const std::wstring& fallback);
bool SettingIs(const std::wstring& key, const std::wstring& value, const std::wstring& fallback);
// Texts equal without regard to case.
bool SameText(const std::wstring& a, const std::wstring& b);

// Decimal or "0x" hexadecimal; the fallback when missing or malformed.
uint32_t NumberSetting(const std::wstring& key, uint32_t fallback);

// The screen's LOGPIXELSY, or the "dpi" setting when there is one (tests
// steer high-resolution screens that way).
int ScreenDpi();

// Hexadecimal digits in pairs (blanks allowed between pairs) to bytes.
bool ParseHexBytes(const std::wstring& text, std::vector<uint8_t>& bytes);

}  // namespace standin
