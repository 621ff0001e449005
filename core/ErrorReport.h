// Errors found in the service's replies and data go back to the service;
// they are never shown to the user. The store and the other subsystems that
// find such errors report them here; the service client installs the sender
// that posts them, so that the core does not depend on the network.
#pragma once

#include <string>

using ErrorReportSender = void (*)(const std::wstring& text);

// Installs the sender (nullptr: reports are dropped) and returns the one
// installed before. Safe to call while other threads report.
ErrorReportSender SetErrorReportSender(ErrorReportSender sender);

// Hands the text to the installed sender on the calling thread; without a
// sender the report is dropped.
void SendErrorReport(const std::wstring& text);
