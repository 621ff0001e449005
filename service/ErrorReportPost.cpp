#include "service/ErrorReportPost.h"

#include "service/FormEncoding.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "service/ServiceAddress.h"
#include "service/WorkerThreads.h"

#include <memory>

namespace {

// The device's "below normal" thread priority.
const int kReportPriority = 4;

}  // namespace

void PostErrorReport(const std::wstring& text) {
    if (text.empty() || !IsConnected()) return;
    auto* report = new std::wstring(text);
    if (!StartWorker(&ErrorReportThread, report, kReportPriority)) delete report;
}

DWORD WINAPI ErrorReportThread(LPVOID parameter) {
    const std::unique_ptr<std::wstring> text(static_cast<std::wstring*>(parameter));
    try {
        std::string reply;
        HttpPost(ServiceHost(), ServicePath(L"SendErrors"), L"Errordata=" + FormValue(*text), CurrentRequestHeaders(),
                 reply);
    } catch (...) {
        // Nothing leaves a worker; the report is lost.
    }
    return 0;
}
