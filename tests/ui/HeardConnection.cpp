/*
 * Writes the device settings, then tells the program the connection state those lines imply:
 * offline or notready is heard as disconnected, anything else as connected. Rewrite does both
 * again, and the destructor hears connected.
 */
#include "HeardConnection.h"

#include "platform/cellcore/cellcore.h"
#include "service/HttpClient.h"

namespace {

void Hear(const std::wstring& lines) {
    const bool gone = lines.find(L"connection = offline") != std::wstring::npos ||
                      lines.find(L"connection = notready") != std::wstring::npos;
    HearConnectionStatus(gone ? CONNMGR_STATUS_DISCONNECTED : CONNMGR_STATUS_CONNECTED);
}

}  // namespace

HeardConnection::HeardConnection(const std::wstring& lines) : device_(lines) { Hear(lines); }

HeardConnection::~HeardConnection() { HearConnectionStatus(CONNMGR_STATUS_CONNECTED); }

void HeardConnection::Rewrite(const std::wstring& lines) {
    device_.Rewrite(lines);
    Hear(lines);
}
