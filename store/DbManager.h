// The one object through which the program reaches its four SQLite databases:
// the main database (database.db in "\data"), the archive (archive.db in the
// documents folder), and the advertising and statistics databases in "\stat".
//
// Each connection is used by one thread at a time: every use of the main
// connection, reads included, holds g_MainDbLock; the statistics connection
// holds g_StatDbLock; the archive connection holds the manager's own lock.
// A lock is taken before any query or table is made and left after it is
// gone, and never held while a message box waits.
//
// The manager's methods are grouped by what they serve, one file each:
// DbManager.cpp (life and transactions), DatabaseSchema.cpp (opening and
// creating the databases), DbLookups.cpp (the small queries of other
// subsystems), ArticlePurge.cpp (the shut-down purge).
#pragma once

#include "core/Lock.h"
#include "core/SqliteDb.h"
#include "store/LockedTransaction.h"

#include <atomic>
#include <cstdint>
#include <string>

class CppSQLite3Exception;

class DbManager {
public:
    DbManager() = default;
    DbManager(const DbManager&) = delete;
    DbManager& operator=(const DbManager&) = delete;
    ~DbManager();

    // Opens database.db and creates the tables it lacks. A failed open shows
    // "SQLite Open Error"; a failure while creating tables is only traced, and
    // whatever was created stays.
    void OpenMainDatabase(const std::wstring& path);
    // Opens archive.db and creates the tables it lacks; failures show
    // "SQLite: Archive Open Error" or "Create archive database error!".
    void OpenArchiveDatabase(const std::wstring& path);

    // One transaction on the main (statistics) database under g_MainDbLock
    // (g_StatDbLock): rolled back unless committed, the lock left after it.
    //   LockedTransaction transaction = BeginMainTransaction();
    //   ...statements...
    //   transaction.Commit();
    LockedTransaction BeginMainTransaction();
    LockedTransaction BeginStatTransaction();
    // 1 while a transaction is open on the connection, else 0 (a flag, not a
    // nesting count). Read it only while holding the connection's lock.
    int32_t MainTransDepth() const { return mainDb.InTransaction() ? 1 : 0; }
    int32_t StatTransDepth() const { return statDb.InTransaction() ? 1 : 0; }

    // 1 when the article has no row or its NeedUpdate is 1; NeedUpdate NULL
    // counts as 0. Exceptions go to the caller.
    int32_t IsUpdateNeeded(int32_t articleId);
    // The document has been saved to the archive.
    bool IsDocArchived(int32_t documentId);
    // The gallery has been saved to the archive on its own (not only with an
    // article).
    bool IsGalleryArchived(int32_t galleryId);

    // The statistics page of the list, gallery or article read or shown last;
    // written and read by several threads.
    std::atomic<int32_t> statPage{0};

private:
    friend void ReleaseDbManager();

    void CreateMainTables();
    void CreateArchiveTables();
    // Deletes the articles that no list holds any more, with their rows and
    // text files; throws when a statement fails, leaving the database and
    // the files as they were.
    void PurgeUnlinkedArticles();

    // Declared in this order so that they are destroyed statistics first,
    // main last.
    SqliteDb mainDb;
    SqliteDb archiveDb;
    SqliteDb advDb;
    SqliteDb statDb;
    // The archive connection's lock: the UI thread and the gallery worker
    // both use it.
    CLock archiveDbLock;
};

// The process's database manager, created unopened on first use.
DbManager* GetDbManager();

// Purges the articles that no list holds, then destroys the manager; a later
// GetDbManager makes a new, unopened one. Needs the options' program folder.
void ReleaseDbManager();

// Writes a caught SQLite error to the trace output.
void TraceSqliteException(const CppSQLite3Exception& error);
