/*
 * Records each key-down as held and lets a key-up through only when Release answers true.
 */
#include "ui/KeyUpGate.h"

bool CKeyUpGate::Admit(const MSG& message) {
    const auto key = static_cast<uint32_t>(message.wParam);
    if (message.message == WM_KEYDOWN) {
        down_.Press(key);
        return true;
    }
    if (message.message != WM_KEYUP) return true;
    return down_.Release(key);
}
