// The message loop's gate for key-ups. A key whose key-down another loop
// took (a message box, a dialog or a popup menu answered with Enter or
// Escape) must not act again when its key-up reaches the view under it:
// only a key-up whose key-down this loop dispatched goes through.
#pragma once

#include <windows.h>

#include <bitset>

class CKeyUpGate {
public:
    // False for a key-up whose key went down in another loop; the loop
    // drops it. Every other message passes.
    bool Admit(const MSG& message);

private:
    std::bitset<256> down_;  // by virtual-key code
};
