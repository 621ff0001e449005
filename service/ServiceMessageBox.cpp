#include "service/ServiceMessageBox.h"

#include "core/StringTable.h"
#include "service/ServiceWindow.h"

#include <atomic>
#include <string>

namespace {

std::atomic<ServiceMessageBoxFunction> g_ServiceMessageBox{&MessageBoxW};

}  // namespace

ServiceMessageBoxFunction SetServiceMessageBoxFunction(ServiceMessageBoxFunction function) {
    return g_ServiceMessageBox.exchange(function != nullptr ? function : &MessageBoxW);
}

int ShowServiceMessageBox(const wchar_t* textKey, UINT flags) {
    const std::wstring text = GetStringTable().GetString(textKey);
    const std::wstring caption = GetStringTable().GetString(L"title");
    return g_ServiceMessageBox.load()(RequestNotifyWindow(), text.c_str(), caption.c_str(), flags);
}
