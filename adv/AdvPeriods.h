// How long the advertising threads wait between their passes. Periods are
// minutes from the configuration; a negative one counts as 0, and every wait
// is worked out in 64 bits and kept below INFINITE.
#pragma once

#include <windows.h>

#include <cstdint>

// The wait while the configuration is not loaded: 10 minutes.
constexpr DWORD kUnloadedAdvWaitMs = 600000;
// The statistics period before the configuration names one.
constexpr int32_t kDefaultStatPeriodMinutes = 60;

// Minutes as milliseconds, at most INFINITE - 1.
DWORD MinutesToWaitMs(int64_t minutes);

// The scheme thread's wait before its next pass; false when the thread ends
// (a period of 0 or below).
bool SchemeWaitMs(int32_t updatePeriod, int32_t urlsLoaded, DWORD& waitMs);

// The statistics period after a configuration period: the smaller of it and
// 60 minutes, or the previous period when it is 0 or below.
int32_t StatPeriodMinutes(int32_t previousMinutes, int32_t updatePeriod);
DWORD StatWaitMs(int32_t periodMinutes, int32_t urlsLoaded);
