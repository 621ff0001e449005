// A database file that SQLite finds to be no database, or corrupt, would fail
// every statement at every start. It is kept whole under a free name beside
// it (never deleted: the archive holds the reader's own saves) and a new
// empty file takes its place, so that the program works at once.
#pragma once

#include "core/SqliteDb.h"

#include <string>

struct DamagedDatabase {
    // What is wrong with the file as SQLite says it; empty when sound.
    std::string fault;
    // Where the damaged file went; empty when it stayed (sound, or it could
    // not be moved).
    std::wstring aside;

    bool Found() const { return !fault.empty(); }
    // The line for the service's error report.
    std::wstring Report(const std::wstring& path) const;
};

// Checks the open connection's file; a damaged one is moved aside, with the
// journal, log and shared-memory files that belong to it, and the
// connection is opened on a new file at the path (left closed when that
// fails). The caller holds the connection's lock.
DamagedDatabase SetDamagedDatabaseAside(SqliteDb& db, const std::wstring& path);
