// When a list must be fetched again: the stored change counters (as they
// were when each list was last stored) against the service's current ones.
// The starters and the update-all pass decide by the same rules.
#pragma once

#include "core/Hashes.h"
#include "core/ListRecords.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

// A whole-list counter differs when the two values are not equal.
inline bool CounterDiffers(int32_t stored, int32_t service) {
    return stored != service;
}

// A per-list counter differs when either value is 0 or missing (a missing
// entry counts as 0) or the two are not equal.
bool MapEntryDiffers(const Hashes& stored, const Hashes& service, HashMap map, int32_t id);

// What a worker stores after a successful import is the service's counter as
// it compared it before its request, not what the service's record holds by
// then: a change-counter reply during the request may have renewed it for
// data that this request never fetched.
//
// A list's map counter as compared: stored when the service had one; a list
// that the service no longer lists loses its stored entry.
void StoreComparedCounter(Hashes& stored, HashMap map, int32_t id, std::optional<int32_t> compared);

// The news period in days: 1 and 3 stay, any other value becomes 7, also in
// the options (in memory), so that what is fetched and the counter stored
// for it always agree.
int32_t NormalisedNewsPeriod();

// The counter of the news of that period (1, 3, else 7 days).
std::atomic<int32_t>& NewsCounter(Hashes& hashes, int32_t period);

// The service's change-counter reply has no theme counters: the timestamps
// of the themes in its theme list stand for them.
void TakeThemeCounters(Hashes& service, const std::vector<ThemeRecord>& themes);
