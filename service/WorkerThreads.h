// The short-lived threads of the service side (list workers, the update-all
// pass, help downloads): counted, so that shut-down can ask them to stop and
// wait until the last one has ended before it frees what they use (the
// databases, the options, the events).
//
// Each worker's thread has a transfer of its own bound to it (HttpTransfer.h),
// so that every request it makes, down to the picture loaders, the version
// check and the error report post, can be broken off; asking the workers to
// stop breaks their running requests off and sets StopUpdateAllEvent, so
// that the update-all pass ends at its next check.
#pragma once

#include <windows.h>

#include <cstddef>

// Runs procedure(parameter) on a new thread at the Windows CE priority
// given, under the reader's request of the calling thread (ReaderRequest.h),
// or as part of its background download;
// the thread's handle is not kept. False when the thread could not
// be created or shut-down has begun: the procedure then never runs.
bool StartWorker(LPTHREAD_START_ROUTINE procedure, void* parameter, int cePriority);

// As StartWorker, for a download in the background (help, an archived
// gallery's photos) that the reader did not ask for, whichever thread starts
// it: it runs under no reader's request and speaks for nobody
// (BackgroundDownloadScope), so that its failure neither shows a box nor
// marks the request of the reader that happened to start it as failed.
bool StartBackgroundWorker(LPTHREAD_START_ROUTINE procedure, void* parameter, int cePriority);

// True once StopWorkers has been called (until AllowWorkers).
bool WorkersStopping();

// Refuses new workers, breaks off the running workers' requests, sets
// StopUpdateAllEvent and waits until every worker has ended, meanwhile
// handling the messages that they send to the calling thread's windows.
// Bounded: no worker waits for the network, a message box or another
// thread once stopping has begun.
void StopWorkers();
// Lets workers start again after StopWorkers.
void AllowWorkers();

// The number of workers that have not ended yet.
size_t RunningWorkerCount();
