/*
 * Keeps the four application events in g_AppEvents by slot, creating them under names that carry a
 * per-process suffix and closing them again; a slot stays null when its creation failed or after
 * closing.
 */
#include "service/AppEvents.h"

#include "core/TextUtils.h"
#include "platform/coredll/coredll.h"

#include <string>

HANDLE g_AppEvents[AppEventCount] = {};

const std::wstring& AppEventSuffix() {
    // A function-local static is worked out on the first call only, so every later name uses the
    // same suffix.
    static const std::wstring suffix = HexToWString(GetTickCount() & 0xFFFF).substr(4);
    return suffix;
}

void CreateAppEvents() {
    const std::wstring& suffix = AppEventSuffix();
    const struct {
        AppEventSlot slot;
        const wchar_t* name;
    } events[] = {
        {StopThreadsEvent, L"StopThreadsEvent"},
        {AddNewImageEvent, L"AddNewImageEvent"},
        {AddNewDocEvent, L"AddNewDocEvent"},
        {StopUpdateAllEvent, L"StopUpdateAllEvent"},
    };
    for (const auto& event : events) {
        const std::wstring name = std::wstring(event.name) + suffix;
        const HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
        g_AppEvents[event.slot] = handle;
        // An event of that name that another instance left set starts reset.
        if (handle != nullptr) EventModify(handle, EVENT_RESET);
    }
}

void CloseAppEvents() {
    for (AppEventSlot slot : {StopThreadsEvent, AddNewDocEvent, AddNewImageEvent, StopUpdateAllEvent}) {
        if (g_AppEvents[slot] != nullptr) CloseHandle(g_AppEvents[slot]);
        g_AppEvents[slot] = nullptr;
    }
}

bool IsEventSet(HANDLE event) {
    // A zero time-out only polls, and a manual-reset event stays set after it.
    return event != nullptr && WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}
