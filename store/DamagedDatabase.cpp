#include "store/DamagedDatabase.h"

#include "core/SqliteException.h"
#include "core/TextUtils.h"
#include "store/DbManager.h"

#include <sqlite3.h>
#include <windows.h>

namespace {

// Empty when the database passes its integrity check (or cannot be asked
// for another reason, such as a lock); else what is wrong with it, in the
// database's words. Asked as a whole-result table: a statement that cannot
// be compiled says nothing more than its code, the table's failure says why.
std::string IntegrityFault(SqliteDb& db) {
    try {
        SqliteTable answer = db.QueryTable("pragma integrity_check;");
        if (answer.RowCount() > 0) answer.SetRow(0);
        const std::string first = answer.RowCount() > 0 ? answer.TextField(0) : std::string();
        return first == "ok" ? std::string() : first.empty() ? std::string("no answer") : first;
    } catch (const CppSQLite3Exception& error) {
        const int code = error.Code() & 0xFF;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) return error.Message();
        TraceSqliteException(error);
        return std::string();
    }
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A free name beside the damaged file, so that an older one is kept too.
std::wstring AsideName(const std::wstring& path) {
    std::wstring aside = path + L".damaged";
    for (int n = 2; Exists(aside); ++n) aside = path + L".damaged" + std::to_wstring(n);
    return aside;
}

}  // namespace

std::wstring DamagedDatabase::Report(const std::wstring& path) const {
    return L"Damaged database " + path + L": " + BytesToWide(fault, CP_UTF8) + L"; " +
           (aside.empty() ? std::wstring(L"not replaced") : L"moved to " + aside);
}

DamagedDatabase SetDamagedDatabaseAside(SqliteDb& db, const std::wstring& path) {
    DamagedDatabase found;
    found.fault = IntegrityFault(db);
    if (!found.Found()) return found;
    db.Close();
    const std::wstring aside = AsideName(path);
    if (MoveFileExW(path.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
        found.aside = aside;
        // These belong to the damaged file, not to the new one.
        for (const wchar_t* companion : {L"-journal", L"-wal", L"-shm"}) {
            if (Exists(path + companion)) {
                MoveFileExW((path + companion).c_str(), (aside + companion).c_str(), MOVEFILE_WRITE_THROUGH);
            }
        }
    }
    try {
        db.Open(path);
    } catch (const CppSQLite3Exception& error) {
        TraceSqliteException(error);
    }
    return found;
}
