#include "store/DbMessageBox.h"

#include <atomic>

namespace {

std::atomic<MessageBoxFunction> g_DbMessageBox{&MessageBoxW};

}  // namespace

MessageBoxFunction SetDbMessageBoxFunction(MessageBoxFunction function) {
    return g_DbMessageBox.exchange(function != nullptr ? function : &MessageBoxW);
}

void ShowDbMessageBox(const wchar_t* text, const wchar_t* caption) {
    g_DbMessageBox.load()(nullptr, text, caption, MB_OK);
}
