/*
 * Reads the device settings file and builds the paths around it. Each Setting call picks the file
 * afresh (the per-process one when it exists, else the shared one), reads it whole as UTF-8 and
 * scans it line by line. SettingIs, NumberSetting and ScreenDpi therefore all see changes made
 * while the program runs. The paths come from the running program's full file name with its
 * extension removed. ParseHexBytes turns hexadecimal setting values into bytes.
 */
#include "platform/support/DeviceSettings.h"

#include <cwchar>
#include <cwctype>
#include <string>

namespace standin {

namespace {

std::wstring Trim(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L" \t\r\n");
    // An all-blank text trims to empty instead of reaching substr with npos.
    if (first == std::wstring::npos) return std::wstring();
    const size_t last = text.find_last_not_of(L" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::wstring ReadUtf8File(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::wstring();
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    // Reads until end of file (a zero-byte read) or a read error, keeping whatever arrived.
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) {
        bytes.append(chunk, read);
    }
    CloseHandle(file);
    // A UTF-8 byte order mark is dropped before conversion, so it never sticks to the first key.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    // A missing file, an empty file or bytes that do not convert all give an empty text, which
    // makes every Setting fall back.
    if (bytes.empty()) return std::wstring();
    const int length = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0) return std::wstring();
    std::wstring text(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, &text[0], needed);
    return text;
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

std::wstring ProgramPath() {
    return ModuleFilePath(nullptr);
}

std::wstring ProgramPathWithoutExtension() {
    std::wstring program = ProgramPath();
    const size_t slash = program.find_last_of(L"\\/");
    const size_t dot = program.find_last_of(L'.');
    // The dot counts only after the last slash: "C:\a.b\prog" stays whole, while "C:\x\prog.exe"
    // becomes "C:\x\prog".
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) {
        program.resize(dot);
    }
    return program;
}

// This process's own file when it has one, else the shared one.
std::wstring SettingsFileInUse() {
    const std::wstring own = ProcessSettingsFilePath();
    // Checked on each call, so a per-process file created while the program runs takes over at
    // once.
    return GetFileAttributesW(own.c_str()) != INVALID_FILE_ATTRIBUTES ? own : SettingsFilePath();
}

}  // namespace

std::wstring ProcessSettingsFilePath(DWORD processId, const FILETIME& started) {
    const uint64_t start = (static_cast<uint64_t>(started.dwHighDateTime) << 32) | started.dwLowDateTime;
    std::wstring digits(16, L'0');
    for (size_t i = 0; i < digits.size(); ++i) {
        // Most significant digit first, in upper case: a start of 0x1A gives "000000000000001A".
        digits[digits.size() - 1 - i] = L"0123456789ABCDEF"[(start >> (4 * i)) & 0xF];
    }
    return ProgramPathWithoutExtension() + L"." + std::to_wstring(processId) + L"." + digits + L".device.ini";
}

std::wstring ProcessSettingsFilePath() {
    // Built once per process, since the creation time cannot change; the static's initialisation
    // is thread-safe.
    static const std::wstring path = [] {
        FILETIME created{};
        FILETIME exited{};
        FILETIME kernel{};
        FILETIME user{};
        GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
        return ProcessSettingsFilePath(GetCurrentProcessId(), created);
    }();
    return path;
}

std::wstring ModuleFilePath(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        // A result equal to the buffer size means the name was cut short, so the buffer doubles
        // (260, 520, and so on) and the call repeats.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Each character is lowered on its own, so only single-character case pairs match.
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

std::wstring ProgramFolder() {
    const std::wstring path = ProgramPath();
    const size_t slash = path.find_last_of(L"\\/");
    // No slash gives an empty folder.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring SettingsFilePath() {
    return ProgramPathWithoutExtension() + L".device.ini";
}

std::wstring Setting(const std::wstring& key, const std::wstring& fallback) {
    const std::wstring text = ReadUtf8File(SettingsFileInUse());
    std::wstring value = fallback;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = Trim(text.substr(start, end - start));
        start = end + 1;
        // Trim has already removed the carriage return of CRLF lines, and a comment must start the
        // trimmed line.
        if (line.empty() || line[0] == L'#' || line[0] == L';') continue;
        // Splits at the first '=', so the value may hold more: "a = b = c" gives key "a" and value
        // "b = c".
        const size_t equals = line.find(L'=');
        if (equals == std::wstring::npos) continue;
        // A later line with the same key wins, as in most settings files.
        if (SameText(Trim(line.substr(0, equals)), key)) value = Trim(line.substr(equals + 1));
    }
    return value;
}

bool SettingIs(const std::wstring& key, const std::wstring& value, const std::wstring& fallback) {
    return SameText(Setting(key, fallback), value);
}

uint32_t NumberSetting(const std::wstring& key, uint32_t fallback) {
    const std::wstring text = Setting(key, std::wstring());
    if (text.empty()) return fallback;
    wchar_t* end = nullptr;
    const unsigned long long value = std::wcstoull(text.c_str(), &end, 0);
    // Base 0 makes wcstoull read decimal, "0x" as hexadecimal and a leading 0 as octal. Trailing
    // characters or a value above 32 bits give the fallback.
    if (end == text.c_str() || *end != L'\0' || value > 0xFFFFFFFFull) return fallback;
    return static_cast<uint32_t>(value);
}

int ScreenDpi() {
    // The default when the screen DC cannot be had; a "dpi" setting overrides either value.
    int dpi = 96;
    if (HDC screen = GetDC(nullptr)) {
        dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    return static_cast<int>(NumberSetting(L"dpi", static_cast<uint32_t>(dpi)));
}

bool ParseHexBytes(const std::wstring& text, std::vector<uint8_t>& bytes) {
    // Cleared first. On failure, the bytes parsed so far stay in it, and an empty or all-blank
    // text succeeds with none.
    bytes.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == L' ' || text[i] == L'\t') {
            ++i;
            continue;
        }
        // A lone digit at the end makes the text malformed, as in "0A1".
        if (i + 1 >= text.size()) return false;
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) return false;
        // The high digit comes first: "0A 1b" gives 0x0A and 0x1B.
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
        i += 2;
    }
    return true;
}

}  // namespace standin
