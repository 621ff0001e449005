// The process-wide objects made on first use (options, change counters,
// language table, database manager, advertising manager): whichever thread
// asks first makes the object; should two threads race, one object wins and
// the other is dropped.
#pragma once

#include <atomic>

template <typename T>
T* FirstUse(std::atomic<T*>& slot) {
    T* existing = slot.load();
    if (existing != nullptr) return existing;
    T* created = new T();
    if (slot.compare_exchange_strong(existing, created)) return created;
    delete created;  // another thread was first
    return existing;
}
