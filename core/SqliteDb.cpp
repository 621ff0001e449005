/*
 * Wraps one SQLite connection. Each call that uses it checks that it is open, compiles or runs the
 * text through the C interface, and turns any failure code into CppSQLite3Exception, releasing
 * what SQLite allocated on the way. Queries and statements leave as wrapper objects holding the
 * connection and the compiled statement; tables take the result array of sqlite3_get_table.
 */
#include "core/SqliteDb.h"

#include "core/SqliteException.h"

#include <sqlite3.h>

#include <cstdlib>
#include <new>

SqliteDb::~SqliteDb() { Close(); }

void SqliteDb::Open(const std::wstring& fileName) {
    // Any earlier connection is closed first, which also clears the transaction flag.
    Close();
    sqlite3* handle = nullptr;
    const int result = sqlite3_open16(fileName.c_str(), &handle);
    if (result != SQLITE_OK) {
        // A handle that failed to open must not pass for an open connection.
        const CppSQLite3Exception error(result, handle != nullptr ? sqlite3_errmsg(handle) : nullptr);
        // The message is formatted into the exception before the handle that owns it is closed;
        // sqlite3_close takes a null handle as a no-op.
        sqlite3_close(handle);
        throw error;
    }
    connection = handle;
    // Statements wait up to 60 s on another connection's lock before failing as busy.
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
}

void SqliteDb::Close() {
    if (connection != nullptr) sqlite3_close(connection);
    connection = nullptr;
    transactionOpen = false;
}

int SqliteDb::Execute(const std::string& sql) {
    CheckOpen();
    char* errorText = nullptr;
    const int result = sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, &errorText);
    // freeText is set, so the exception releases the error text that sqlite3_exec allocated.
    if (result != SQLITE_OK) throw CppSQLite3Exception(result, errorText, true);
    return sqlite3_changes(connection);
}

SqliteQuery SqliteDb::Query(const std::string& sql) {
    sqlite3_stmt* statement = Compile(sql);
    // One step here: a statement with no rows comes back already at its end, one with rows on its
    // first row.
    const int result = sqlite3_step(statement);
    if (result == SQLITE_DONE || result == SQLITE_ROW) {
        return SqliteQuery(connection, statement, result == SQLITE_DONE);
    }
    // The legacy interface reports the real code only at finalize.
    const int code = sqlite3_finalize(statement);
    throw CppSQLite3Exception(code, sqlite3_errmsg(connection));
}

int SqliteDb::QueryInt(const std::string& sql) {
    SqliteQuery query = Query(sql);
    if (query.Eof() || query.ColumnCount() < 1) {
        throw CppSQLite3Exception(kSqliteWrapperError, "Invalid scalar query");
    }
    const char* text = query.FieldText(0);
    // A NULL field counts as 0, and atoi gives 0 for text that is not a number; "42" gives 42.
    return text != nullptr ? std::atoi(text) : 0;
}

SqliteTable SqliteDb::QueryTable(const std::string& sql) {
    CheckOpen();
    char** results = nullptr;
    int rows = 0;
    int columns = 0;
    char* errorText = nullptr;
    const int result =
        sqlite3_get_table(connection, sql.c_str(), &results, &rows, &columns, &errorText);
    if (result != SQLITE_OK) throw CppSQLite3Exception(result, errorText, true);
    return SqliteTable(results, rows, columns);
}

SqliteStatement SqliteDb::Prepare(const std::string& sql) {
    sqlite3_stmt* statement = Compile(sql);
    return SqliteStatement(connection, statement);
}

bool SqliteDb::TableExists(const std::string& table) {
    // %q doubles any apostrophe, so no name can change the statement.
    char* sql = sqlite3_mprintf(
        "select count(*) from sqlite_master where type='table' and name='%q'", table.c_str());
    if (sql == nullptr) throw std::bad_alloc();
    const std::string text = sql;
    sqlite3_free(sql);
    return QueryInt(text) > 0;
}

sqlite3_stmt* SqliteDb::Compile(const std::string& sql) {
    CheckOpen();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    // Only the first statement of the text is compiled; the tail is not used. A failure carries
    // the code with an empty message.
    const int result = sqlite3_prepare(connection, sql.c_str(), -1, &statement, &tail);
    if (result != SQLITE_OK) throw CppSQLite3Exception(result, nullptr);
    return statement;
}

void SqliteDb::CheckOpen() const {
    if (connection == nullptr) throw CppSQLite3Exception(kSqliteWrapperError, "Database not open");
}
