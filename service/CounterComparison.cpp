/*
 * Compares stored change counters with the service's, stores the counter a worker compared, keeps
 * the news period at 1, 3 or 7 days, and fills the theme counters from theme timestamps.
 */
#include "service/CounterComparison.h"

#include "core/Options.h"

#include <cstdlib>

bool MapEntryDiffers(const Hashes& stored, const Hashes& service, HashMap map, int32_t id) {
    const int32_t storedCounter = stored.Counter(map, id);
    const int32_t serviceCounter = service.Counter(map, id);
    // A 0 on either side always differs, so stored 5 against service 5 matches, but 0 against 0
    // refetches.
    return storedCounter == 0 || serviceCounter == 0 || storedCounter != serviceCounter;
}

void StoreComparedCounter(Hashes& stored, HashMap map, int32_t id, std::optional<int32_t> compared) {
    if (compared) {
        stored.SetCounter(map, id, *compared);
    } else {
        stored.EraseCounter(map, id);
    }
}

int32_t NormalisedNewsPeriod() {
    Options& options = GetOptions();
    const int32_t period = options.newstimeout;
    if (period == 1 || period == 3) return period;
    // Writes 7 back into the options.
    options.newstimeout = 7;
    return 7;
}

std::atomic<int32_t>& NewsCounter(Hashes& hashes, int32_t period) {
    if (period == 1) return hashes.newsoneday;
    if (period == 3) return hashes.newsthreeday;
    return hashes.newssevenday;
}

void TakeThemeCounters(Hashes& service, const std::vector<ThemeRecord>& themes) {
    // _wtoi gives 0 for a non-numeric timestamp, and such a theme then always differs.
    for (const ThemeRecord& theme : themes) service.SetCounter(HashMap::Themes, theme.id, _wtoi(theme.timestamp.c_str()));
}
