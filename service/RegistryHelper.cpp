/*
 * Reads and writes single registry values. Each call strips the leading backslashes from the key
 * path and opens the existing key with only the access it needs. It then does one value operation,
 * closes the key and returns 1 or 0. SetDword wraps its number in a REG_DWORD block and goes
 * through SetValue.
 */
#include "service/RegistryHelper.h"

namespace {

// Device key paths start with a backslash, which the desktop's registry
// does not accept.
std::wstring DesktopKeyPath(const std::wstring& keyPath) {
    // For example, "\System\Versions" becomes "System\Versions"; a path of backslashes only, or an
    // empty one, gives an empty path.
    const size_t begin = keyPath.find_first_not_of(L'\\');
    return begin == std::wstring::npos ? std::wstring() : keyPath.substr(begin);
}

}  // namespace

CRegistryHelper& CRegistryHelper::Instance() {
    static CRegistryHelper instance;
    return instance;
}

int CRegistryHelper::SetValue(HKEY root, const std::wstring& keyPath, const std::wstring& name,
                              const RegValue& value) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, DesktopKeyPath(keyPath).c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS) {
        return 0;
    }
    const LONG result = RegSetValueExW(key, name.c_str(), 0, value.type,
                                       static_cast<const BYTE*>(value.data), value.size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 1 : 0;
}

int CRegistryHelper::QueryValue(HKEY root, const std::wstring& keyPath, const std::wstring& name,
                                RegValue& value) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, DesktopKeyPath(keyPath).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return 0;
    }
    // value.size goes in as the buffer's size and comes out as the value's size; when the buffer
    // is too small the call returns 0 but still leaves the needed size there, so a caller can
    // retry with a larger buffer.
    const LONG result = RegQueryValueExW(key, name.c_str(), nullptr, &value.type,
                                         static_cast<BYTE*>(value.data), &value.size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 1 : 0;
}

int CRegistryHelper::SetDword(HKEY root, const std::wstring& keyPath, const std::wstring& name,
                              uint32_t value) {
    DWORD data = value;
    RegValue block;
    block.type = REG_DWORD;
    block.data = &data;
    block.size = sizeof(data);
    return SetValue(root, keyPath, name, block);
}
