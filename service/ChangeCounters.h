// The service's change counters: the "GetCurrentHashes" reply read into a
// Hashes record, and the age of the last reply, which the news update asks
// about (CApplication::GetCurrentHashes asks the service).
#pragma once

#include "core/Hashes.h"

#include <atomic>
#include <cstdint>
#include <string>

// The tick count (GetTickCount) of the last change-counter reply, or of the
// last time AreHashesStale answered yes; 0 at start.
extern std::atomic<uint32_t> g_LastHashesTick;

// Whether a change-counter reply was read in this run. Until one is, the
// service's counters say nothing: no list is known to be unchanged.
extern std::atomic<bool> g_ServiceCountersKnown;

// Reads a change-counter reply into the target (the stored counters when
// none is given). A reply that does not parse cleanly changes nothing. One
// whose Technik/Errors holds a text first runs the registered full version
// check once. Rubrics and Issues replace their maps, PhotoGalleries adds to
// its map, the themes map is left alone. True when the reply's counters
// were read.
bool ParseCurrentHashes(const std::wstring& reply, Hashes* target = nullptr);

// True when more than 180000 ms passed since g_LastHashesTick, which is then
// set to now, so that the next yes comes only after as long again.
bool AreHashesStale();
// The same at the given tick count.
bool AreHashesStaleAt(uint32_t now);
