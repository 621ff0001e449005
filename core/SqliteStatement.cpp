/*
 * Holds one prepared statement, handed over by SqliteDb, a friend, for repeated BLOB writes.
 * BindBlob fills a parameter, and Execute steps the statement to completion and then resets it, so
 * the same statement can be bound and run again. Moves pass the statement on and empty the source;
 * Finalize, also run by the destructor, releases it once.
 */
#include "core/SqliteStatement.h"

#include "core/SqliteException.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(SqliteStatement&& source) noexcept
    : connection(source.connection), statement(source.statement) {
    // The emptied source finalizes nothing when it is destroyed.
    source.statement = nullptr;
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& source) noexcept {
    if (this != &source) {
        try {
            Finalize();
        } catch (...) {
            // The old statement is gone either way; its error concerns nobody now.
        }
        connection = source.connection;
        statement = source.statement;
        source.statement = nullptr;
    }
    return *this;
}

SqliteStatement::~SqliteStatement() {
    try {
        Finalize();
    } catch (...) {
        // A destructor may run while another exception unwinds the stack.
    }
}

void SqliteStatement::BindBlob(int parameter, const void* bytes, int length) {
    CheckStatement();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, so the caller's buffer may be
    // freed afterwards.
    const int result = sqlite3_bind_blob(statement, parameter, bytes, length, SQLITE_TRANSIENT);
    if (result != SQLITE_OK) throw CppSQLite3Exception(result, "Error binding blob param");
}

int SqliteStatement::Execute() {
    if (connection == nullptr) throw CppSQLite3Exception(kSqliteWrapperError, "Database not open");
    CheckStatement();
    if (sqlite3_step(statement) != SQLITE_DONE) {
        // The legacy interface reports the real code only at reset.
        const int code = sqlite3_reset(statement);
        throw CppSQLite3Exception(code, sqlite3_errmsg(connection));
    }
    // Read right after the step that made the changes and before the reset.
    const int changes = sqlite3_changes(connection);
    // Reset keeps the bound values, so a following Execute without new binds writes the same blob
    // again.
    const int code = sqlite3_reset(statement);
    if (code != SQLITE_OK) throw CppSQLite3Exception(code, sqlite3_errmsg(connection));
    return changes;
}

void SqliteStatement::Finalize() {
    if (statement == nullptr) return;
    const int result = sqlite3_finalize(statement);
    // Cleared before a possible throw so the destructor does not finalize again.
    statement = nullptr;
    if (result != SQLITE_OK) throw CppSQLite3Exception(result, sqlite3_errmsg(connection));
}

void SqliteStatement::CheckStatement() const {
    if (statement == nullptr) {
        throw CppSQLite3Exception(kSqliteWrapperError, "Null Virtual Machine pointer");
    }
}
