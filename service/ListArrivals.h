// Whether each list that the pages show has come since it was last asked:
// the news, the galleries of the photo section, the rubric, issue and theme
// catalogues, and the articles of one rubric, issue or theme, each named by
// its section, level (PS_LIST or PS_CATALOGUE) and id. A list that was asked
// and did not come (no reply, a reply refused for whatever reason, its size
// included, no connection, or read from the store while the service's
// change counters are unknown) is asked again at its next show as Refresh
// asks, whatever the autoupdate setting and whatever was shown in between;
// its page says that it could not come, never that it is empty.
//
// One fact per list for the run, under a lock: the list workers, the
// update-all pass and the starters write it on their threads; the
// dispatcher and the pages read it on the UI thread.
#pragma once

#include <cstdint>

// True for the lists that this record follows: the service's lists, not
// the archive's or a search's.
bool IsFollowedList(int32_t section, int32_t level);

// The list came: a reply was taken into the store, or the change counters
// say that the store holds it as the service has it.
void NoteListCame(int32_t section, int32_t level, int32_t id);
// The list was asked and did not come.
void NoteListNotCome(int32_t section, int32_t level, int32_t id);
// Either, by came.
void NoteListArrival(int32_t section, int32_t level, int32_t id, bool came);

// The list came when it was last asked in this run.
bool ListCame(int32_t section, int32_t level, int32_t id);
// The list was asked in this run and has not come since.
bool ListDidNotCome(int32_t section, int32_t level, int32_t id);
// The list did not come; or, not asked in this run, the store never held it
// (its stored change counter was never set): what the store reads of it is
// not the service's list. The dispatcher asks such a list as Refresh asks.
bool ListYetToCome(int32_t section, int32_t level, int32_t id);

// Forgets every list's fact (a new run, in the tests).
void ForgetListArrivals();
