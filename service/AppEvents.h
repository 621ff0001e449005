// The four events that coordinate the background threads with the rest of
// the program. All are manual-reset; the application object creates them
// before any thread starts and closes them after every thread has stopped.
#pragma once

#include <windows.h>

#include <string>

enum AppEventSlot {
    StopUpdateAllEvent = 0,  // cancels the update-all pass
    AddNewDocEvent = 1,      // wakes the document thread
    AddNewImageEvent = 2,    // wakes the image thread
    StopThreadsEvent = 3,    // ends every waiting background thread at shut-down
    AppEventCount = 4
};

// A slot whose creation failed holds null.
extern HANDLE g_AppEvents[AppEventCount];

// Creates the events reset, named by their role and AppEventSuffix().
void CreateAppEvents();
// The suffix of this process's event names: four hexadecimal digits of the
// tick count at its first use, so that two runs differ and a bare name that
// another program uses is not shared.
const std::wstring& AppEventSuffix();
void CloseAppEvents();

// False for a null handle; true when the event is signalled.
bool IsEventSet(HANDLE event);
