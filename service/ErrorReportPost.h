// The service's side of error reports: SendErrorReport (core/ErrorReport.h)
// hands each report to the installed sender, and this sender queues it for
// the report worker, one long-lived thread that posts the reports in turn to
// the service's "SendErrors" request. The program starts it (and installs
// the sender) before anything can report, and stops it at shut-down before
// the other workers stop.
//
// A report speaks for nobody: the worker runs under no reader's request, so
// a report that finds no reply shows no box and marks no request failed,
// and the thread that made the report never waits for the service nor for
// the connection manager: the worker asks for the connection before each
// post, and a report made offline waits in the queue until a connection is
// there.
#pragma once

#include <windows.h>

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
// the worker runs and the queue has room; otherwise the report is dropped.
// Returns at once. The worker posts "Errordata=" + the text with the
// request headers of the moment once a connection is there, and does not
// read the reply.
void PostErrorReport(const std::wstring& text);

// A connection came: reports that wait for one are posted now.
void WakeErrorReports();
// How long waiting reports wait before the worker asks for the connection
// again when none is heard of (0: a minute).
void SetErrorReportRetryPause(DWORD pauseMs);

// Reports queued or being posted.
size_t PendingErrorReports();
