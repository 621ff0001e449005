// The identifying header text of the requests (g_RequestHeaders): rebuilt
// by the version check on whatever thread runs it while other threads send
// it, so it is read and written only through these two functions.
//
// The header lines name the device and the program, so they go only to the
// service: the picture, banner and statistics addresses that the data name
// are other servers and get the text without them.
#pragma once

#include <cstdint>
#include <string>

// The "langv" value of the options' language number: "eng" for 1, else "rus".
std::wstring LanguageCode(int32_t language);

// The header text with the value of the named line replaced (the line
// added when it has none).
std::wstring WithHeaderValue(const std::wstring& headers, const std::wstring& name, const std::wstring& value);

// A copy of the current header text.
std::wstring CurrentRequestHeaders();
void SetRequestHeaders(const std::wstring& headers);

// The header text to send to the host (with its ":port"): the given lines
// without empty ones (an empty line would end the header block on the wire),
// and, unless the host is the service host, without the identifying lines
// "hash", "deviceid", "osname", "osversion", "dtype", "langv", "screen" and
// "pversion". Lines are joined with "\r\n", without one after the last.
std::wstring HeadersForHost(const std::wstring& host, const std::wstring& headers);
