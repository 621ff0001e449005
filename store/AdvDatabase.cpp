// Opening the advertising and statistics databases, and the advertising
// connection's transactions.
#include "store/DbManager.h"

#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/SqlFormat.h"
#include "core/SqliteException.h"
#include "store/DamagedDatabase.h"
#include "store/DbMessageBox.h"

namespace {

// These files hold only what the service sends again: a damaged one is
// kept aside and made anew without asking the reader. Answers the report
// for the service, or empty.
std::wstring SetDamagedAside(SqliteDb& db, const std::wstring& path) {
    const DamagedDatabase damaged = SetDamagedDatabaseAside(db, path);
    return damaged.Found() ? damaged.Report(path) : std::wstring();
}

// Opens the file and creates its tables while holding the connection's
// lock; the box of a failure is shown once the lock is left.
template <typename CreateTables>
void OpenWithTables(CLock& lock, SqliteDb& db, const std::wstring& path, const wchar_t* openFailure,
                    const wchar_t* createFailure, CreateTables createTables) {
    const wchar_t* failure = nullptr;
    const wchar_t* caption = L"";
    std::wstring damage;  // reported once the lock is left
    {
        CLockHolder hold(lock);
        try {
            db.Open(path);
        } catch (const CppSQLite3Exception& error) {
            TraceSqliteException(error);
            failure = openFailure;
        }
        if (failure == nullptr) {
            damage = SetDamagedAside(db, path);
            try {
                // Shows and events are written at every list and article the
                // reader opens: with a write-ahead log and normal syncing a
                // commit does not wait for the storage, and a power loss
                // costs at most the last commits, never the file.
                db.Query("PRAGMA journal_mode = WAL;");
                db.Query("PRAGMA synchronous = 1;");
                createTables();
            } catch (const CppSQLite3Exception& error) {
                TraceSqliteException(error);
                failure = createFailure;
                caption = kProgramCaption;
            }
        }
    }
    if (!damage.empty()) SendErrorReport(damage);
    if (failure != nullptr) ShowDbMessageBox(failure, caption);
}

}  // namespace

void DbManager::OpenAdvDatabase(const std::wstring& path) {
    OpenWithTables(advDbLock, advDb, path, L"SQLite: Adv Open Error", L"Create Adv database error!", [this] {
        if (CreateAdvTables()) ResetSessionShows();
        advDbOpen = 1;
    });
}

void DbManager::OpenStatDatabase(const std::wstring& path) {
    OpenWithTables(g_StatDbLock, statDb, path, L"SQLite: Adv_Stat Open Error", L"Create Adv_Stat database error!",
                   [this] { CreateStatTables(); });
}

void DbManager::ResetSessionShows() { advDb.Execute(FormatSql("UPDATE  ShortBanners SET  nShowForSession = %i;", 0)); }

LockedTransaction DbManager::BeginAdvTransaction() { return LockedTransaction(advDbLock, advDb); }
