// A whole query result held as texts: a header row of column names, then the
// rows, NULL values absent. Exactly one object owns the results: assignment
// moves them.
#pragma once

#include <string>

class SqliteTable {
public:
    // Empty: no results.
    SqliteTable() = default;
    SqliteTable(SqliteTable&& source) noexcept;
    SqliteTable& operator=(SqliteTable&& source) noexcept;
    SqliteTable(const SqliteTable&) = delete;
    SqliteTable& operator=(const SqliteTable&) = delete;
    virtual ~SqliteTable();

    // Releases the own results and takes the source's.
    void Assign(SqliteTable& source) noexcept;

    int ColumnCount() const;
    int RowCount() const;  // data rows, the header not counted
    void SetRow(int row);

    // Valid while the table holds its results; null for NULL.
    const char* FieldText(int column) const;
    const char* FieldTextByName(const char* name) const;
    bool IsNull(int column) const;
    bool IsNullByName(const char* name) const;

    int IntField(int column, int defaultValue = 0) const;
    int IntFieldByName(const char* name, int defaultValue = 0) const;
    std::string TextField(int column, const char* defaultValue = "") const;
    std::string TextFieldByName(const char* name, const char* defaultValue = "") const;

private:
    friend class SqliteDb;
    SqliteTable(char** results, int rowCount, int columnCount)
        : columnCount(columnCount), rowCount(rowCount), results(results) {}

    void CheckResults() const;
    int ColumnIndex(const char* name) const;
    void Release() noexcept;

    int columnCount = 0;
    int rowCount = 0;
    int currentRow = 0;
    char** results = nullptr;  // from sqlite3_get_table
};
