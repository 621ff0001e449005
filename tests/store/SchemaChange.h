// Changing the main database's schema under a running manager in the tests.
#pragma once

#include "core/SqliteDb.h"
#include "core/SqliteException.h"
#include "store/DbManager.h"

#include <string>

// Runs the statements on the test's own connection, then lets the manager's
// connection take the new schema in: its first statement after a schema
// change made elsewhere fails once with SQLITE_SCHEMA.
inline void ChangeSchema(SqliteDb& db, DbManager& manager, const std::string& sql) {
    db.Execute(sql);
    try {
        manager.IsUpdateNeeded(0);
    } catch (const CppSQLite3Exception&) {
    }
}
