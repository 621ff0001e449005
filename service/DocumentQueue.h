// The full texts of articles, fetched in the background: list imports and
// list reloads queue the articles that are due, and the document thread
// fetches them five at a time, newest request first, for as long as the
// program runs. The same download serves the opening of one article and the
// last step of the update-all pass.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// Puts the ids, in their order, at the front of the queue (ahead of the ids
// queued earlier) and wakes the document thread. Only the first 300 ids of
// one call are queued, and the queue keeps its newest 600; the others stay
// due in the database. 0 when the thread does not
// exist; else 1, also when autoupdate is off and nothing was queued.
int32_t QueueDocuments(const std::vector<int32_t>& ids);

// Fetches the full texts of the ids that are still due, five to a
// "GetDocsByDocIdList/" request, and stores them. With follow, the related
// articles that the replies name and that are still due are fetched the
// same way afterwards (their own related articles are not followed). Returns
// at once when StopThreadsEvent is set; the calling thread's transfer breaks
// a running request off. Database failures pass to the caller. True when
// every request got its reply and every reply was stored.
bool FetchDocsByIdList(const std::vector<int32_t>& ids, bool follow);

// Empties the queue and starts the document thread (below normal priority);
// true when it runs.
bool StartDocMgr();
// Sets StopThreadsEvent, breaks off the thread's running request and waits
// for the thread to end, meanwhile handling the messages sent to the calling
// thread's windows; 1.
int32_t StopDocMgr();

// The document thread: sleeps until ids are queued, then fetches them until
// the queue is empty. The parameter is the thread's HttpTransfer.
DWORD WINAPI DocMgr(LPVOID parameter);
