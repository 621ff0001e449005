/*
 * Edits and filters header text made of "name:value" lines, and guards the shared request header
 * text with a lock. WithHeaderValue replaces the value of one named line or appends the line.
 * HeadersForHost drops blank lines. For any host other than the service host, it also drops every
 * line whose name is in the identifying list. CurrentRequestHeaders and SetRequestHeaders copy the
 * text under the lock.
 */
#include "service/HeaderText.h"

#include "core/Globals.h"
#include "core/Lock.h"
#include "service/ServiceAddress.h"

#include <windows.h>

namespace {

const wchar_t* const kIdentifyingHeaders[] = {L"hash",      L"deviceid", L"osname", L"osversion",
                                              L"dtype",     L"langv",    L"screen", L"pversion"};

// Created on first use: the version check may run before any other code of
// this file, and it must exist while g_RequestHeaders does.
CLock& RequestHeadersLock() {
    static CLock lock;
    return lock;
}

// The name is the text before the first colon, with trailing spaces and tabs trimmed, compared
// without case: "DeviceID :x" matches, but " hash:1" keeps its leading space and does not. A line
// without a colon is never identifying.
bool IsIdentifyingLine(const std::wstring& line) {
    const size_t colon = line.find(L':');
    if (colon == std::wstring::npos) return false;
    std::wstring name = line.substr(0, colon);
    const size_t last = name.find_last_not_of(L" \t");
    name.resize(last == std::wstring::npos ? 0 : last + 1);
    for (const wchar_t* identifying : kIdentifyingHeaders) {
        if (_wcsicmp(name.c_str(), identifying) == 0) return true;
    }
    return false;
}

}  // namespace

std::wstring LanguageCode(int32_t language) {
    return language != 0 ? L"eng" : L"rus";
}

// Example: in "a:1\r\nb:2", setting "a" to "9" finds "a" before the colon at 1, keeps the '\r' at
// 3 and gives "a:9\r\nb:2". Names are compared untrimmed.
std::wstring WithHeaderValue(const std::wstring& headers, const std::wstring& name, const std::wstring& value) {
    const std::wstring line = name + L":" + value;
    size_t begin = 0;
    while (begin <= headers.size()) {
        size_t end = headers.find(L'\n', begin);
        if (end == std::wstring::npos) end = headers.size();
        // This colon may lie on a later line; the colon < end test rejects it.
        const size_t colon = headers.find(L':', begin);
        if (colon < end && _wcsicmp(headers.substr(begin, colon - begin).c_str(), name.c_str()) == 0) {
            const size_t valueEnd = end > begin && headers[end - 1] == L'\r' ? end - 1 : end;
            return headers.substr(0, begin) + line + headers.substr(valueEnd);
        }
        begin = end + 1;
    }
    return headers.empty() ? line : headers + L"\r\n" + line;
}

std::wstring CurrentRequestHeaders() {
    CLockHolder hold(RequestHeadersLock());
    return g_RequestHeaders;
}

void SetRequestHeaders(const std::wstring& headers) {
    CLockHolder hold(RequestHeadersLock());
    g_RequestHeaders = headers;
}

std::wstring HeadersForHost(const std::wstring& host, const std::wstring& headers) {
    const bool toService = IsServiceHost(host);
    std::wstring result;
    size_t begin = 0;
    // Both "\n" and "\r\n" end a line, and a final line without either is kept.
    while (begin < headers.size()) {
        size_t end = headers.find(L'\n', begin);
        if (end == std::wstring::npos) end = headers.size();
        std::wstring line = headers.substr(begin, end - begin);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        begin = end + 1;
        if (line.find_first_not_of(L" \t") == std::wstring::npos) continue;
        if (!toService && IsIdentifyingLine(line)) continue;
        if (!result.empty()) result += L"\r\n";
        result += line;
    }
    return result;
}
