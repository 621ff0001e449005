// The one exception type of the SQLite layer: every SQLite failure and every
// misuse the layer detects itself arrives at the callers as this.
#pragma once

// Code of the failures that the layer finds itself rather than SQLite.
const int kSqliteWrapperError = 1000;

class CppSQLite3Exception {
public:
    // The message reads "<code name>[<code>]: <text>"; a missing text counts as
    // empty. With freeText the text came from SQLite's allocator and is
    // released here once formatted.
    CppSQLite3Exception(int code, const char* text, bool freeText = false);
    CppSQLite3Exception(const CppSQLite3Exception& other);
    CppSQLite3Exception& operator=(const CppSQLite3Exception& other);
    virtual ~CppSQLite3Exception();

    int Code() const { return code; }
    // Never null: an empty text when the message could not be allocated.
    const char* Message() const { return message != nullptr ? message : ""; }

    static const char* CodeName(int code);

private:
    int code;
    char* message;  // from sqlite3_mprintf
};
