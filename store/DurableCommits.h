// The advertising and statistics databases are acted on outside themselves
// right after a commit: "hash.xml" names the scheme that was imported, the
// pictures that no banner names are deleted, and statistics taken off are
// not sent again. A commit that a power loss or a reset may roll back would
// leave those acts naming what is gone, so every commit of these
// connections is synced before the program goes on.
#pragma once

#include "core/SqliteDb.h"

#include <cstdint>

// Asks for a write-ahead log and chooses the sync level from the journal mode
// that SQLite answers: with the log, FULL (2) syncs the log at each commit,
// one sync per commit and none for a reader; without one (an SQLite built
// without it keeps its rollback journal), EXTRA (3) also syncs the journal's
// folder, so that a commit is not rolled back. Answers the level read back.
int32_t UseDurableCommits(SqliteDb& db);

// The sync level (PRAGMA synchronous) that the connection has.
int32_t SyncLevel(SqliteDb& db);
