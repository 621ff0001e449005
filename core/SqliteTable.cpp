/*
 * Owns the char** result array of sqlite3_get_table, handed over by SqliteDb, a friend, together
 * with its row and column counts. The array is laid out row by row with the column names first, so
 * each field read is an index computation over currentRow, which SetRow moves and which starts at
 * the first data row. The typed and by-name accessors all go through FieldText and ColumnIndex,
 * which throw once the table is empty. Moves transfer the array and leave the source empty.
 */
#include "core/SqliteTable.h"

#include "core/SqliteException.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

// Members start empty, so the Release inside Assign frees nothing.
SqliteTable::SqliteTable(SqliteTable&& source) noexcept { Assign(source); }

SqliteTable& SqliteTable::operator=(SqliteTable&& source) noexcept {
    if (this != &source) Assign(source);
    return *this;
}

SqliteTable::~SqliteTable() { Release(); }

void SqliteTable::Assign(SqliteTable& source) noexcept {
    Release();
    columnCount = source.columnCount;
    rowCount = source.rowCount;
    currentRow = source.currentRow;
    results = source.results;
    // The source no longer frees the array it handed over.
    source.results = nullptr;
    source.columnCount = 0;
    source.rowCount = 0;
    source.currentRow = 0;
}

int SqliteTable::ColumnCount() const {
    CheckResults();
    return columnCount;
}

int SqliteTable::RowCount() const {
    CheckResults();
    return rowCount;
}

void SqliteTable::SetRow(int row) {
    CheckResults();
    // Valid rows run from 0 to rowCount - 1, so an empty result rejects every row.
    if (row < 0 || row >= rowCount) {
        throw CppSQLite3Exception(kSqliteWrapperError, "Invalid row index requested");
    }
    currentRow = row;
}

const char* SqliteTable::FieldText(int column) const {
    CheckResults();
    if (column < 0 || column >= columnCount) {
        throw CppSQLite3Exception(kSqliteWrapperError, "Invalid field index requested");
    }
    // The + 1 skips the header row: with 3 columns, row 0 and column 1 read results[4].
    return results[(currentRow + 1) * columnCount + column];
}

const char* SqliteTable::FieldTextByName(const char* name) const {
    return FieldText(ColumnIndex(name));
}

bool SqliteTable::IsNull(int column) const { return FieldText(column) == nullptr; }

bool SqliteTable::IsNullByName(const char* name) const { return IsNull(ColumnIndex(name)); }

int SqliteTable::IntField(int column, int defaultValue) const {
    const char* text = FieldText(column);
    // atoi gives 0 for text that is not a number, without reporting an error.
    return text != nullptr ? std::atoi(text) : defaultValue;
}

int SqliteTable::IntFieldByName(const char* name, int defaultValue) const {
    return IntField(ColumnIndex(name), defaultValue);
}

std::string SqliteTable::TextField(int column, const char* defaultValue) const {
    const char* text = FieldText(column);
    if (text == nullptr) text = defaultValue;
    return text != nullptr ? text : "";
}

std::string SqliteTable::TextFieldByName(const char* name, const char* defaultValue) const {
    return TextField(ColumnIndex(name), defaultValue);
}

void SqliteTable::CheckResults() const {
    if (results == nullptr) throw CppSQLite3Exception(kSqliteWrapperError, "Null Results pointer");
}

int SqliteTable::ColumnIndex(const char* name) const {
    CheckResults();
    if (name != nullptr) {
        for (int column = 0; column < columnCount; ++column) {
            // The first columnCount entries are the header names, and a duplicate name resolves to
            // its first column.
            if (results[column] != nullptr && std::strcmp(results[column], name) == 0) return column;
        }
    }
    throw CppSQLite3Exception(kSqliteWrapperError, "Invalid field name requested");
}

void SqliteTable::Release() noexcept {
    if (results != nullptr) sqlite3_free_table(results);
    results = nullptr;
}
