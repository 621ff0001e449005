// Reading and writing single registry values: the OS build text of the
// request headers and the marker written before a new version is installed.
// Key paths may be written as on the device, with a leading backslash.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct RegValue {
    DWORD type = REG_NONE;    // a REG_* type
    void* data = nullptr;     // the caller's buffer
    DWORD size = 0;           // bytes; for a query the buffer's size in, the value's size out
};

class CRegistryHelper {
public:
    virtual ~CRegistryHelper() = default;

    static CRegistryHelper& Instance();

    // The key must exist; it is not created. 1 on success, 0 on failure.
    int SetValue(HKEY root, const std::wstring& keyPath, const std::wstring& name, const RegValue& value);
    // 1 on success; 0 on failure, the buffer then left as it was when the
    // value is missing.
    int QueryValue(HKEY root, const std::wstring& keyPath, const std::wstring& name, RegValue& value);
    int SetDword(HKEY root, const std::wstring& keyPath, const std::wstring& name, uint32_t value);
};
