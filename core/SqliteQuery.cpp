/*
 * Wraps one prepared SQLite statement that SqliteDb, a friend, hands over already stepped onto its
 * first row or already at its end. NextRow steps further, and the field accessors read the current
 * row through sqlite3_column_* calls, each guarded by CheckStatement and, for an index, by
 * CheckIndex. Ownership moves through Assign, which the move constructor and move assignment
 * share. Finalize, also run by the destructor, releases the statement once and leaves the object
 * empty, after which every accessor but ColumnCount throws.
 */
#include "core/SqliteQuery.h"

#include "core/SqliteException.h"

#include <sqlite3.h>

#include <cstring>

// The column count is read once and cached here, and every index check relies on it. endOfRows
// tells whether the creator's first step already reached the end.
SqliteQuery::SqliteQuery(sqlite3* connection, sqlite3_stmt* statement, bool endOfRows)
    : connection(connection),
      statement(statement),
      endOfRows(endOfRows),
      columnCount(sqlite3_column_count(statement)) {}

// Members start from their default initializers, so the Finalize inside Assign finds no statement
// and does nothing.
SqliteQuery::SqliteQuery(SqliteQuery&& source) noexcept { Assign(source); }

SqliteQuery& SqliteQuery::operator=(SqliteQuery&& source) noexcept {
    // Without this check Assign would finalize the statement and then take back the pointer it had
    // just freed.
    if (this != &source) Assign(source);
    return *this;
}

SqliteQuery::~SqliteQuery() {
    try {
        Finalize();
    } catch (...) {
        // A destructor may run while another exception unwinds the stack.
    }
}

void SqliteQuery::Assign(SqliteQuery& source) noexcept {
    try {
        Finalize();
    } catch (...) {
        // The old statement is gone either way; its error concerns nobody now.
    }
    connection = source.connection;
    statement = source.statement;
    endOfRows = source.endOfRows;
    columnCount = source.columnCount;
    // The source is left empty, so its destructor finalizes nothing and its accessors throw
    // instead of using the moved statement.
    source.statement = nullptr;
    source.endOfRows = true;
    source.columnCount = 0;
}

bool SqliteQuery::Eof() const {
    CheckStatement();
    // An empty query throws here rather than reporting the end.
    return endOfRows;
}

void SqliteQuery::NextRow() {
    CheckStatement();
    const int result = sqlite3_step(statement);
    if (result == SQLITE_DONE) {
        // SQLITE_ROW leaves endOfRows false, and the column accessors now read the new row.
        endOfRows = true;
    } else if (result != SQLITE_ROW) {
        // The legacy interface reports the real code only at finalize.
        const int code = sqlite3_finalize(statement);
        // Cleared before the throw so that the destructor or a later Finalize does not finalize
        // the statement a second time.
        statement = nullptr;
        endOfRows = true;
        throw CppSQLite3Exception(code, sqlite3_errmsg(connection));
    }
}

int SqliteQuery::FieldIndex(const char* name) const {
    CheckStatement();
    if (name != nullptr) {
        // The match is exact and case-sensitive, and with duplicate column names the first one
        // wins; a null or unknown name falls through to the throw.
        for (int index = 0; index < columnCount; ++index) {
            const char* column = sqlite3_column_name(statement, index);
            if (column != nullptr && std::strcmp(column, name) == 0) return index;
        }
    }
    throw CppSQLite3Exception(kSqliteWrapperError, "Invalid field name requested");
}

int SqliteQuery::FieldType(int index) const {
    CheckIndex(index);
    return sqlite3_column_type(statement, index);
}

const char* SqliteQuery::FieldText(int index) const {
    CheckIndex(index);
    return reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
}

bool SqliteQuery::IsNull(int index) const { return FieldType(index) == SQLITE_NULL; }

int SqliteQuery::IntField(int index, int defaultValue) const {
    // A NULL field yields the default rather than SQLite's conversion of NULL to 0.
    if (IsNull(index)) return defaultValue;
    return sqlite3_column_int(statement, index);
}

int SqliteQuery::IntFieldByName(const char* name, int defaultValue) const {
    return IntField(FieldIndex(name), defaultValue);
}

std::string SqliteQuery::TextField(int index, const char* defaultValue) const {
    const char* text = IsNull(index) ? defaultValue : FieldText(index);
    // A null default also ends up as an empty string.
    return text != nullptr ? text : "";
}

std::string SqliteQuery::TextFieldByName(const char* name, const char* defaultValue) const {
    return TextField(FieldIndex(name), defaultValue);
}

void SqliteQuery::Finalize() {
    if (statement == nullptr) return;
    const int result = sqlite3_finalize(statement);
    // The state is reset before a possible throw, so a second call returns at once.
    statement = nullptr;
    endOfRows = true;
    if (result != SQLITE_OK) throw CppSQLite3Exception(result, sqlite3_errmsg(connection));
}

void SqliteQuery::CheckStatement() const {
    if (statement == nullptr) {
        throw CppSQLite3Exception(kSqliteWrapperError, "Null Virtual Machine pointer");
    }
}

void SqliteQuery::CheckIndex(int index) const {
    CheckStatement();
    if (index < 0 || index >= columnCount) {
        throw CppSQLite3Exception(kSqliteWrapperError, "Invalid field index requested");
    }
}
