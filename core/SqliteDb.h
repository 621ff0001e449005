// A connection to one SQLite database file. Every failure is thrown as
// CppSQLite3Exception. The connection holds no lock: its owner makes sure
// that one thread at a time uses it, queries and tables included.
#pragma once

#include "core/SqliteQuery.h"
#include "core/SqliteStatement.h"
#include "core/SqliteTable.h"

#include <string>

struct sqlite3;
struct sqlite3_stmt;

class SqliteDb {
public:
    SqliteDb() = default;
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;
    virtual ~SqliteDb();

    // Opens (creating when missing) the file; new files get UTF-16 text.
    // After a failure the connection stays closed.
    void Open(const std::wstring& fileName);
    void Close();
    bool IsOpen() const { return connection != nullptr; }

    // Runs every statement of the text; returns the rows the last one changed.
    int Execute(const std::string& sql);
    // Stepped to the first row (or to the end) before it is returned.
    SqliteQuery Query(const std::string& sql);
    // The first field of the first row as a number.
    int QueryInt(const std::string& sql);
    SqliteTable QueryTable(const std::string& sql);
    SqliteStatement Prepare(const std::string& sql);
    bool TableExists(const std::string& table);

    // Set while a SqliteTransaction that began on this connection is open.
    bool InTransaction() const { return transactionOpen; }

private:
    friend class SqliteTransaction;

    sqlite3_stmt* Compile(const std::string& sql);
    void CheckOpen() const;

    // How long a statement waits for a lock that another connection holds.
    static constexpr int kBusyTimeoutMs = 60000;

    sqlite3* connection = nullptr;
    bool transactionOpen = false;
};
