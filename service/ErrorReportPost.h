// The service's side of error reports: SendErrorReport (core/ErrorReport.h)
// hands each report to the installed sender, and this is the sender that
// posts it to the service's "SendErrors" request. The application object
// installs it at start-up with SetErrorReportSender(&PostErrorReport).
#pragma once

#include <windows.h>

#include <string>

// Posts "Errordata=" + the text to the service when the device is online and
// the text is not empty, on a worker thread of its own: the caller (the UI
// thread among others) does not wait for the exchange. Nothing is queued: a
// report made offline, or once shut-down has begun, is dropped, and the reply
// is not read.
void PostErrorReport(const std::wstring& text);

// The worker's procedure; the parameter is the report's text made with new,
// which the procedure deletes. Exit code 0.
DWORD WINAPI ErrorReportThread(LPVOID text);
