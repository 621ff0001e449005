// The message loop's gate for key-ups. A key whose key-down another loop
// took (a message box, a dialog or a popup menu answered with Enter or
// Escape) must not act again when its key-up reaches the view under it:
// only a key-up whose key-down this loop dispatched, with no box, dialog or
// menu taking the input between the two (ui/HeldKeys.h), goes through.
#pragma once

#include "ui/HeldKeys.h"

#include <windows.h>

class CKeyUpGate {
public:
    // False for a key-up whose key went down in another loop; the loop
    // drops it. Every other message passes.
    bool Admit(const MSG& message);

private:
    HeldKeys down_;
};
