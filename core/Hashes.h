// The service's change counters: the stored record holds the values as they
// were when each list was last downloaded ("\data\hashes.dat" under the
// program folder), a second record the service's current values. A list is
// fetched again when the two differ.
//
// Counters and flags are atomic; the four maps from list id to counter are
// read and written through methods under the record's lock, since workers
// store counters while the UI thread compares them.
#pragma once

#include "core/Lock.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>

enum class HashMap { Rubrics, Issues, Themes, PhotoGalleries };

class Hashes {
public:
    using CounterMap = std::map<int32_t, int32_t>;

    std::atomic<int32_t> allnews{0};
    std::atomic<int32_t> eventgallery{0};
    std::atomic<int32_t> activethemes{0};
    std::atomic<int32_t> allrubrics{0};
    std::atomic<int32_t> allissues{0};
    std::atomic<int32_t> newsoneday{0};
    std::atomic<int32_t> newsthreeday{0};
    std::atomic<int32_t> newssevenday{0};
    // Set when the archive changes, cleared when the archive lists are
    // reloaded; never stored, so the archive is read once after start-up.
    std::atomic<int32_t> archivedDocsDirty{1};
    std::atomic<int32_t> archivedGalleriesDirty{1};

    // The counter of a list, 0 when the map has none.
    int32_t Counter(HashMap map, int32_t id) const;
    bool HasCounter(HashMap map, int32_t id) const;
    // The counter of a list, none when the map has none.
    std::optional<int32_t> FindCounter(HashMap map, int32_t id) const;
    void SetCounter(HashMap map, int32_t id, int32_t counter);
    void EraseCounter(HashMap map, int32_t id);
    void ReplaceMap(HashMap map, CounterMap counters);
    CounterMap MapCopy(HashMap map) const;

private:
    CounterMap& MapOf(HashMap map);
    const CounterMap& MapOf(HashMap map) const;

    mutable CLock lock_;
    CounterMap rubrics_;
    CounterMap issues_;
    CounterMap themes_;
    CounterMap photogalleries_;
};

// The stored counters, created empty on first use.
Hashes& GetHashes();
void DestroyHashes();

// Reads hashes.dat from the program folder of the options; a missing or
// unreadable file changes nothing.
void LoadHashes(Hashes& hashes);
// Writes hashes.dat whole under a temporary name, then moves it into place.
void SaveHashes(const Hashes& hashes);
// The stored counters describe the main database they came with: once it is
// made anew they are forgotten (hashes.dat deleted, the stored record's
// counters and maps emptied), so that every list is loaded again as at a
// fresh start.
void ForgetStoredHashes();
