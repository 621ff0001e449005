// The service's side of error reports: SendErrorReport (core/ErrorReport.h)
// hands each report to the installed sender, and this is the sender that
// posts it to the service's "SendErrors" request. The application object
// installs it at start-up with SetErrorReportSender(&PostErrorReport).
#pragma once

#include <string>

// Posts "Errordata=" + the text to the service when the device is online and
// the text is not empty; blocks the calling thread for the exchange. Nothing
// is queued: a report made offline is dropped, and the reply is not read.
void PostErrorReport(const std::wstring& text);
