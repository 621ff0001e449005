// Scaling of 96-dpi design sizes to the screen.
#pragma once

#include <cstdint>

// a * b / c rounded half away from zero, in integer arithmetic.
int32_t MulDivRound(int32_t a, int32_t b, int32_t c);

// GetDeviceCaps of the screen; -1 when no device context can be had.
int32_t ScreenDeviceCaps(int index);

// LOGPIXELSY, read once per process.
int32_t ScreenDpiY();

// LOGPIXELSX, read once per process.
int32_t ScreenDpiX();
