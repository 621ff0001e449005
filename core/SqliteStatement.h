// A compiled statement for the writes that carry a BLOB: bind, execute, and
// bind and execute again. Exactly one object owns the statement.
#pragma once

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(SqliteStatement&& source) noexcept;
    SqliteStatement& operator=(SqliteStatement&& source) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    virtual ~SqliteStatement();

    // Parameters count from 1; SQLite copies the bytes at once.
    void BindBlob(int parameter, const void* bytes, int length);
    // Runs the statement once and leaves it ready to run again; returns the
    // number of changed rows.
    int Execute();
    void Finalize();

private:
    friend class SqliteDb;
    SqliteStatement(sqlite3* connection, sqlite3_stmt* statement)
        : connection(connection), statement(statement) {}

    void CheckStatement() const;

    sqlite3* connection = nullptr;
    sqlite3_stmt* statement = nullptr;
};
