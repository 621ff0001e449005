// A transaction that cannot be left open: BEGIN when made, ROLLBACK when it
// ends without a successful Commit, whatever threw (a statement or COMMIT
// itself). One made while the connection already has a transaction open
// joins it: it neither begins nor ends anything, the outer one decides.
#pragma once

class SqliteDb;

class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDb& db);
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    ~SqliteTransaction();

    // A failed COMMIT throws and leaves the transaction to be rolled back.
    void Commit();

private:
    SqliteDb& db;
    bool open = false;  // began the transaction (not joined) and has not ended it
};
