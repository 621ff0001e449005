/*
 * Keeps an optional test clock in an atomic; UiTickCount calls it when one is set and otherwise
 * falls back to GetTickCount.
 */
#include "ui/TickClock.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<uint32_t (*)()> g_tickSource{nullptr};

}  // namespace

uint32_t UiTickCount() {
    uint32_t (*source)() = g_tickSource.load();
    return source != nullptr ? source() : GetTickCount();
}

void SetUiTickSource(uint32_t (*source)()) { g_tickSource.store(source); }
