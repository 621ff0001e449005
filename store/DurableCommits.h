// The advertising and statistics databases are acted on outside themselves
// after some commits: "hash.xml" names the scheme that was imported, the
// pictures that no banner names are deleted, and statistics taken off are
// not sent again. A commit that a power loss or a reset may take back would
// leave those acts naming what is gone, so such commits are made to outlive
// a power loss before the program acts on them. The many other commits (a
// banner's show, an event) do not wait for the storage.
#pragma once

#include "core/SqliteDb.h"

#include <cstdint>

// Asks for a write-ahead log and chooses the sync level from the journal
// mode that SQLite answers: with the log NORMAL (1), which never corrupts
// the file and leaves durability to SyncCommits; without one (an SQLite built
// without it keeps its rollback journal, where NORMAL may corrupt the file)
// EXTRA (3), which also syncs the journal's folder, so that every commit
// outlives a power loss. Answers the level read back.
int32_t ChooseSyncLevel(SqliteDb& db);

// Makes every commit made so far outlive a power loss (no transaction may
// be open): with the log, a checkpoint syncs the log, copies it into the
// file and syncs the file; with a rollback journal each commit was synced
// already. True when everything committed is in the synced file.
bool SyncCommits(SqliteDb& db);

// While set, SyncCommits answers false at once, as it does when a reader of
// an older snapshot holds the checkpoint past the busy time-out: the tests
// of what waits for a sync (a scheme's hash, unused pictures' removal) take
// that branch without a minute's wait.
void RefuseSyncs(bool refuse);

// The sync level (PRAGMA synchronous) that the connection has.
int32_t SyncLevel(SqliteDb& db);
