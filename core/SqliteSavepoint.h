// A savepoint inside an open transaction, so that a failing step can be
// undone without losing the steps before it. Undone when it ends without
// Release.
#pragma once

#include <string>

class SqliteDb;

class SqliteSavepoint {
public:
    // name: a fixed SQL identifier of the caller's, never outside text.
    SqliteSavepoint(SqliteDb& db, const char* name);
    SqliteSavepoint(const SqliteSavepoint&) = delete;
    SqliteSavepoint& operator=(const SqliteSavepoint&) = delete;
    ~SqliteSavepoint();

    // Keeps what was done since the savepoint (in the enclosing transaction).
    void Release();
    // Undoes what was done since the savepoint; throws when SQLite cannot.
    void Rollback();

private:
    SqliteDb& db;
    std::string name;
    bool open = true;
};
