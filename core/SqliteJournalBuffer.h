// The rollback journal's writes, gathered. SQLite journals every page that a
// transaction changes with three small writes (page number, page, checksum);
// a merge that changes a few hundred pages spent most of its time in those
// system calls. The journal's writes are kept in memory and handed to the
// file in one piece before anything else touches it or its database: before
// any write, truncation or sync of the database file, and before the
// journal is read, sized, synced, truncated or closed. So the journal is
// whole in the file before the first page of the database is overwritten,
// exactly as before; the journal mode and the syncs SQLite asks for are
// unchanged.
#pragma once

// Makes the gathering file layer SQLite's default, wrapping the platform's
// own; once per process, before the first connection is opened.
void InstallSqliteJournalBuffer();
