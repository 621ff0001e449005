#include "ui/KeyUpGate.h"

bool CKeyUpGate::Admit(const MSG& message) {
    const size_t key = static_cast<size_t>(message.wParam & 0xFF);
    if (message.message == WM_KEYDOWN) {
        down_.set(key);
        return true;
    }
    if (message.message != WM_KEYUP) return true;
    if (!down_.test(key)) return false;
    down_.reset(key);
    return true;
}
