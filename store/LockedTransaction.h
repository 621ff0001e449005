// A transaction that holds its connection's lock from before BEGIN until
// after its COMMIT or ROLLBACK. Whatever throws (BEGIN, a statement, COMMIT),
// the transaction is rolled back and then the lock is left. Made on a thread
// that already holds the lock with a transaction open, it joins that one.
#pragma once

#include "core/Lock.h"
#include "core/SqliteTransaction.h"

class SqliteDb;

class LockedTransaction {
public:
    LockedTransaction(CLock& lock, SqliteDb& db) : hold(lock), transaction(db) {}
    LockedTransaction(const LockedTransaction&) = delete;
    LockedTransaction& operator=(const LockedTransaction&) = delete;

    // A failed COMMIT throws and leaves the transaction to be rolled back.
    void Commit() { transaction.Commit(); }

private:
    // Declared first: entered before BEGIN, left after the rollback.
    CLockHolder hold;
    SqliteTransaction transaction;
};
