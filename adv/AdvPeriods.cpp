/*
 * Turns the configuration's periods in minutes into the two advertising threads' waits; while the
 * configuration is not loaded (advUrlsLoaded other than 1) both threads wait a fixed 10 minutes
 * instead.
 */
#include "adv/AdvPeriods.h"

DWORD MinutesToWaitMs(int64_t minutes) {
    if (minutes <= 0) return 0;
    const uint64_t limit = INFINITE - 1;
    // INFINITE - 1 is 4294967294, so the cut is 71582 minutes: 71582 gives 4294920000 ms, while
    // 71583 or more would overflow 32 bits and gives 4294967294.
    if (static_cast<uint64_t>(minutes) > limit / 60000) return static_cast<DWORD>(limit);
    return static_cast<DWORD>(static_cast<uint64_t>(minutes) * 60000);
}

bool SchemeWaitMs(int32_t updatePeriod, int32_t urlsLoaded, DWORD& waitMs) {
    if (updatePeriod <= 0) return false;
    waitMs = urlsLoaded == 1 ? MinutesToWaitMs(updatePeriod) : kUnloadedAdvWaitMs;
    return true;
}

int32_t StatPeriodMinutes(int32_t previousMinutes, int32_t updatePeriod) {
    if (updatePeriod <= 0) return previousMinutes;
    // For example, 15 stays 15 and 90 becomes 60.
    return updatePeriod < kDefaultStatPeriodMinutes ? updatePeriod : kDefaultStatPeriodMinutes;
}

DWORD StatWaitMs(int32_t periodMinutes, int32_t urlsLoaded) {
    return urlsLoaded == 1 ? MinutesToWaitMs(periodMinutes) : kUnloadedAdvWaitMs;
}
