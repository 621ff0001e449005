/*
 * Holds the process's single manager behind an atomic pointer made on first use, and hands out
 * transactions tied to each connection's lock. Releasing it purges unlinked articles, then clears
 * the pointer and deletes the manager.
 */
#include "store/DbManager.h"

#include "core/FirstUse.h"
#include "core/Globals.h"
#include "core/SqliteException.h"
#include "core/TextUtils.h"
#include "core/Trace.h"

namespace {

std::atomic<DbManager*> g_DbManager{nullptr};

}  // namespace

DbManager::~DbManager() {
    archiveDb.Close();
    mainDb.Close();
    advDb.Close();
    statDb.Close();
}

LockedTransaction DbManager::BeginMainTransaction() { return LockedTransaction(g_MainDbLock, mainDb); }

LockedTransaction DbManager::BeginStatTransaction() { return LockedTransaction(g_StatDbLock, statDb); }

DbManager* GetDbManager() {
    return FirstUse(g_DbManager);
}

void ReleaseDbManager() {
    DbManager* manager = g_DbManager.load();
    if (manager == nullptr) return;
    // The manager goes whatever the purge does.
    struct Destroy {
        DbManager* manager;
        ~Destroy() {
            g_DbManager.store(nullptr);
            delete manager;
        }
    } destroy{manager};
    try {
        manager->PurgeUnlinkedArticles();
    } catch (const CppSQLite3Exception& error) {
        TraceSqliteException(error);
    }
}

void TraceSqliteException(const CppSQLite3Exception& error) {
    Trace(L"[CppSQLite3Exception]text: %s code:%d\r", AnsiToWide(error.Message(), CP_UTF8).c_str(),
          error.Code());
}
