#include "core/SqliteTransaction.h"

#include "core/SqliteDb.h"

SqliteTransaction::SqliteTransaction(SqliteDb& db) : db(db) {
    if (db.transactionOpen) return;
    db.Execute("BEGIN;");
    db.transactionOpen = true;
    open = true;
}

SqliteTransaction::~SqliteTransaction() {
    if (!open) return;
    try {
        db.Execute("ROLLBACK;");
    } catch (...) {
        // SQLite may have rolled back already (a full disk, say); either way
        // nothing of the transaction stays.
    }
    db.transactionOpen = false;
}

void SqliteTransaction::Commit() {
    if (!open) return;
    db.Execute("COMMIT;");
    open = false;
    db.transactionOpen = false;
}
