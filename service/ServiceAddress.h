// Where the web service lives: the host (with an optional ":port") named by
// the options, and the path under which every request name sits.
#pragma once

#include <cstdint>
#include <string>

// The folder of every request: "/services/WinMobile.svc/" + request name.
extern const wchar_t kServicePath[];

// The service host as the options name it, with its ":port" when it has one.
std::wstring ServiceHost();
// kServicePath followed by the request name and its parameters.
std::wstring ServicePath(const std::wstring& request);

// Splits "host[:port]" into the host name and the port, 80 without one. A
// text that is no valid address is returned whole with port 80, so that the
// connection attempt itself fails.
void SplitHostPort(const std::wstring& address, std::wstring& host, uint16_t& port);

// True when the address names the service host and port (host names compared
// without regard to case).
bool IsServiceHost(const std::wstring& address);
