// The update-all pass: brings the whole content store up to date on a
// thread of its own (the news, the rubric list and every rubric's
// documents, the theme list and every theme's documents, the issue list and
// every issue's documents, then the full texts of all articles still due,
// five at a time), fetching what the change counters say is out of date.
//
// While it runs the main page's input is locked (WM_LOCK_INPUT) and the
// update indicator shows its progress (WM_UPDATE_STATUS); the indicator's
// cancel button (CancelUpdateAll) sets StopUpdateAllEvent, which the pass
// checks between its steps, and breaks off the request it waits in. It
// always ends by unlocking the input, hiding the indicator and sending
// WM_UPDATE_ALL_DONE with 1 when everything was fetched, else 0 and why: no
// connection (offline, or not one reply from the service), the reader's
// cancel, or a part that was not fetched or stored. A request without reply
// shows no box of its own: the main page tells the outcome.
// Its messages are sent, so each text shows before the pass goes on.
#pragma once

#include <windows.h>

// Resets StopUpdateAllEvent (so that a cancel from now on is not lost) and
// starts the pass at the normal priority; false when its thread could not
// be started.
bool StartUpdateAll(HWND indicator);

// Sets StopUpdateAllEvent and breaks off the running pass's request in
// flight, so that a reply that trickles cannot hold the pass; from any thread.
void CancelUpdateAll();

// The pass; the parameter is the update indicator's window. Exit code 0.
DWORD WINAPI UpdateAllThread(LPVOID indicator);
