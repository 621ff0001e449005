// Keys that went down in one of the program's windows and whose key-up the
// holder awaits (the message loop's key-up gate, the update indicator's
// Enter, a list's Enter and arrows). A box, dialog or menu takes the input
// in a loop of its own, and with it the key-ups of the keys held when it
// came: every holder on the thread then forgets its keys (ForgetThreadKeys),
// so that a key-up that reaches a window after the box never finds a
// key-down of before it. A loop of this thread tells it through the thread's
// message filter; a box of another thread (a worker's no-connection box)
// disables the main window it belongs to, and another program's window
// deactivates it, which the main window tells.
//
// A holder belongs to the thread that makes it, whose keys it holds, and
// goes before that thread ends.
#pragma once

#include <bitset>
#include <cstdint>

class HeldKeys {
public:
    // Joins the thread's holders (the first puts the message filter in place).
    HeldKeys();
    // Leaves them (the last takes the filter away).
    ~HeldKeys();
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    void Press(uint32_t key) { down_.set(key & 0xFF); }
    // True when the key was held (its key-up is the holder's); it is then
    // held no longer.
    bool Release(uint32_t key);
    void ForgetAll() { down_.reset(); }

    // Every holder of the calling thread forgets its keys.
    static void ForgetThreadKeys();

    struct ThreadHolders;

private:
    std::bitset<256> down_;  // by virtual-key code
    ThreadHolders* home_;    // its thread's holders
};
