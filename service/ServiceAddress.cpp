/*
 * The service's host comes from the options, and request paths are built on kServicePath.
 * Addresses are compared by parsing both sides into a host and a port.
 */
#include "service/ServiceAddress.h"

#include "core/Options.h"

#include <windows.h>

const wchar_t kServicePath[] = L"/services/WinMobile.svc/";

std::wstring ServiceHost() {
    return GetOptions().ServiceHost();
}

std::wstring ServicePath(const std::wstring& request) {
    // ServicePath(L"GetRubrics") gives "/services/WinMobile.svc/GetRubrics".
    return kServicePath + request;
}

void SplitHostPort(const std::wstring& address, std::wstring& host, uint16_t& port) {
    if (!ParseServiceAddress(address, host, port)) {
        host = address;
        port = 80;
    }
}

bool IsServiceHost(const std::wstring& address) {
    std::wstring host;
    uint16_t port = 0;
    std::wstring serviceHost;
    uint16_t servicePort = 0;
    // An address that does not parse, on either side, is never the service host, even when the two
    // texts are equal.
    if (!ParseServiceAddress(address, host, port) ||
        !ParseServiceAddress(ServiceHost(), serviceHost, servicePort)) {
        return false;
    }
    return port == servicePort && _wcsicmp(host.c_str(), serviceHost.c_str()) == 0;
}
