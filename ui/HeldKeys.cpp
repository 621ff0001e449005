#include "ui/HeldKeys.h"

#include <windows.h>

#include <algorithm>
#include <vector>

struct HeldKeys::ThreadHolders {
    std::vector<HeldKeys*> holders;
    HHOOK filter = nullptr;
};

namespace {

// Made by the thread's first holder and deleted by its last, so that
// thread-local storage holds only a pointer: a destructor there would run at
// the thread's end under the runtime's locks, which the process's exit can
// then wait on for good.
thread_local HeldKeys::ThreadHolders* t_Holders = nullptr;

// Called for the messages of the modal loops of boxes, dialogs and menus
// (and scroll bars): the keys held before belong to that loop now.
LRESULT CALLBACK ForgetHeldKeys(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0) HeldKeys::ForgetThreadKeys();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

HeldKeys::HeldKeys() {
    if (t_Holders == nullptr) {
        t_Holders = new ThreadHolders();
        t_Holders->filter = SetWindowsHookExW(WH_MSGFILTER, &ForgetHeldKeys, nullptr, GetCurrentThreadId());
    }
    home_ = t_Holders;
    home_->holders.push_back(this);
}

HeldKeys::~HeldKeys() {
    auto& holders = home_->holders;
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
    if (!holders.empty()) return;
    if (home_->filter != nullptr) UnhookWindowsHookEx(home_->filter);
    if (t_Holders == home_) t_Holders = nullptr;
    delete home_;
}

void HeldKeys::ForgetThreadKeys() {
    if (t_Holders == nullptr) return;
    for (HeldKeys* holder : t_Holders->holders) holder->ForgetAll();
}

bool HeldKeys::Release(uint32_t key) {
    const size_t index = key & 0xFF;
    if (!down_.test(index)) return false;
    down_.reset(index);
    return true;
}
