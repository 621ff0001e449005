#include "ui/HeldKeys.h"

#include <windows.h>

#include <algorithm>
#include <vector>

struct HeldKeys::ThreadHolders {
    std::vector<HeldKeys*> holders;
    HHOOK filter = nullptr;
};

namespace {

thread_local HeldKeys::ThreadHolders t_Holders;

// Called for the messages of the modal loops of boxes, dialogs and menus
// (and scroll bars): the keys held before belong to that loop now.
LRESULT CALLBACK ForgetHeldKeys(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0) HeldKeys::ForgetThreadKeys();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

HeldKeys::HeldKeys() : home_(&t_Holders) {
    if (home_->holders.empty()) {
        home_->filter = SetWindowsHookExW(WH_MSGFILTER, &ForgetHeldKeys, nullptr, GetCurrentThreadId());
    }
    home_->holders.push_back(this);
}

HeldKeys::~HeldKeys() {
    auto& holders = home_->holders;
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
    if (holders.empty() && home_->filter != nullptr) {
        UnhookWindowsHookEx(home_->filter);
        home_->filter = nullptr;
    }
}

void HeldKeys::ForgetThreadKeys() {
    for (HeldKeys* holder : t_Holders.holders) holder->ForgetAll();
}

bool HeldKeys::Release(uint32_t key) {
    const size_t index = key & 0xFF;
    if (!down_.test(index)) return false;
    down_.reset(index);
    return true;
}
