/*
 * Holds one process-wide report sender in an atomic. Each report loads it once, so a sender
 * swapped in meanwhile gets only later reports.
 */
#include "core/ErrorReport.h"

#include <atomic>

namespace {

std::atomic<ErrorReportSender> g_ErrorReportSender{nullptr};

}  // namespace

ErrorReportSender SetErrorReportSender(ErrorReportSender sender) { return g_ErrorReportSender.exchange(sender); }

void SendErrorReport(const std::wstring& text) {
    const ErrorReportSender sender = g_ErrorReportSender.load();
    if (sender != nullptr) sender(text);
}
