#include "service/ServiceMessageBox.h"

#include "core/StringTable.h"
#include "service/AppEvents.h"
#include "service/ServiceWindow.h"
#include "service/WorkerThreads.h"

#include <string>

namespace {

MessageBoxSeam g_ServiceMessageBox;

}  // namespace

ServiceMessageBoxFunction SetServiceMessageBoxFunction(ServiceMessageBoxFunction function) {
    return g_ServiceMessageBox.Replace(function);
}

int ShowServiceMessageBox(const wchar_t* textKey, UINT flags) {
    // Shut-down waits for the threads that would show it: a box then could
    // only hold it up (or, owned by a disabled window, never be answered).
    if (IsEventSet(g_AppEvents[StopThreadsEvent]) || WorkersStopping()) return 0;
    const std::wstring text = GetStringTable().GetString(textKey);
    const std::wstring caption = GetStringTable().GetString(L"title");
    return g_ServiceMessageBox.Show(RequestNotifyWindow(), text.c_str(), caption.c_str(), flags);
}
