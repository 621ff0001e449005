#include "core/SqliteSavepoint.h"

#include "core/SqliteDb.h"

SqliteSavepoint::SqliteSavepoint(SqliteDb& db, const char* name) : db(db), name(name) {
    db.Execute("SAVEPOINT " + this->name + ";");
}

SqliteSavepoint::~SqliteSavepoint() {
    if (!open) return;
    try {
        Rollback();
    } catch (...) {
        // Only reached while an exception passes: the transaction's owner
        // sees it and rolls the whole transaction back.
    }
}

void SqliteSavepoint::Release() {
    if (!open) return;
    db.Execute("RELEASE " + name + ";");
    open = false;
}

void SqliteSavepoint::Rollback() {
    if (!open) return;
    open = false;
    db.Execute("ROLLBACK TO " + name + ";");
    db.Execute("RELEASE " + name + ";");
}
