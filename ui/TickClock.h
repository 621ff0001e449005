// The millisecond clock of the item list and its scroller (taps, release
// velocity): GetTickCount, unless a test puts its own clock in.
#pragma once

#include <cstdint>

uint32_t UiTickCount();
// Null restores GetTickCount.
void SetUiTickSource(uint32_t (*source)());
