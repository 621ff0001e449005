// A forward-only query that is positioned on its current row as soon as it is
// made. Exactly one object owns the compiled statement: assignment moves it.
// Until it reaches its end or is finalized, the query holds a read lock on
// the database, so callers keep queries short-lived.
#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

class SqliteQuery {
public:
    // Empty: no statement, no row.
    SqliteQuery() = default;
    SqliteQuery(SqliteQuery&& source) noexcept;
    SqliteQuery& operator=(SqliteQuery&& source) noexcept;
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;
    virtual ~SqliteQuery();

    // Releases the own statement (never throws) and takes the source's.
    void Assign(SqliteQuery& source) noexcept;

    bool Eof() const;
    void NextRow();
    int ColumnCount() const { return columnCount; }

    int FieldIndex(const char* name) const;
    int FieldType(int index) const;  // SQLITE_NULL (5) for NULL
    // SQLite's own UTF-8 text, valid until the next step; null for NULL.
    const char* FieldText(int index) const;
    bool IsNull(int index) const;

    int IntField(int index, int defaultValue = 0) const;
    int IntFieldByName(const char* name, int defaultValue = 0) const;
    // Copies of the field text; the default when the field is NULL.
    std::string TextField(int index, const char* defaultValue = "") const;
    std::string TextFieldByName(const char* name, const char* defaultValue = "") const;

    void Finalize();

private:
    friend class SqliteDb;
    SqliteQuery(sqlite3* connection, sqlite3_stmt* statement, bool endOfRows);

    void CheckStatement() const;
    void CheckIndex(int index) const;

    sqlite3* connection = nullptr;  // for the error text of a failing step
    sqlite3_stmt* statement = nullptr;
    bool endOfRows = true;
    int columnCount = 0;
};
