// The service's side of error reports: SendErrorReport (core/ErrorReport.h)
// hands each report to the installed sender, and this sender queues it for
// the report worker, one long-lived thread that posts the reports in turn to
// the service's "SendErrors" request. The program starts it (and installs
// the sender) before anything can report, and stops it at shut-down before
// the other workers stop.
//
// A report speaks for nobody: the worker runs under no reader's request, so
// a report that finds no reply shows no box and marks no request failed,
// and the thread that made the report never waits for the service.
#pragma once

#include <cstddef>
#include <string>

// The most reports that wait for the worker; a report beyond them is
// dropped (a burst against a slow service must not pile up).
constexpr size_t kMaxQueuedErrorReports = 32;

// Starts the report worker and installs PostErrorReport as the sender.
// False when the worker could not start: reports are then dropped.
bool StartErrorReports();
// Uninstalls the sender, drops the reports still queued, breaks off the one
// being posted and waits until the worker has ended. Bounded.
void StopErrorReports();

// The sender: queues the report for the worker when the text is not empty,
// the device is online, the worker runs and the queue has room; otherwise
// the report is dropped. The worker posts "Errordata=" + the text with the
// request headers of the moment and does not read the reply.
void PostErrorReport(const std::wstring& text);

// Reports queued or being posted.
size_t PendingErrorReports();
