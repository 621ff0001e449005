/*
 * Checks how the manager's locked transactions treat the database locks. A nested begin on the
 * same thread joins the open transaction and keeps the lock until the outer commit. A begin that
 * throws leaves the lock free and the depth at zero.
 */
#include "StoreTestSupport.h"

#include "core/Globals.h"
#include "core/SqliteException.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

namespace {

TEST(MainTransaction, HoldsTheLockWhileOpenAndJoinsOnTheSameThread) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    DbManager manager;
    manager.OpenMainDatabase(folder.MainDatabase());
    {
        LockedTransaction outer = manager.BeginMainTransaction();
        EXPECT_EQ(manager.MainTransDepth(), 1);
        // LockIsFree probes from another thread, so a held lock reads as not free.
        EXPECT_FALSE(LockIsFree(g_MainDbLock));
        {
            // An importer called from inside another transaction joins it.
            LockedTransaction inner = manager.BeginMainTransaction();
            EXPECT_EQ(manager.MainTransDepth(), 1);
            inner.Commit();
            // The inner commit only leaves the joined transaction. The depth stays 1 and the lock
            // stays held until the outer commit.
            EXPECT_EQ(manager.MainTransDepth(), 1);
        }
        EXPECT_FALSE(LockIsFree(g_MainDbLock));
        outer.Commit();
        EXPECT_EQ(manager.MainTransDepth(), 0);
    }
    // Checked after both objects are destroyed, so their destructors have not taken the lock
    // again.
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
}

// BEGIN itself throws on a connection that is not open: the lock is left.
TEST(StatTransaction, FailedBeginLeavesTheLock) {
    DbManager manager;
    try {
        LockedTransaction transaction = manager.BeginStatTransaction();
        ADD_FAILURE() << "BEGIN on an unopened connection succeeded";
    } catch (const CppSQLite3Exception& error) {
        // CppSQLite3's own message for a call on a closed connection.
        EXPECT_STREQ(error.Message(), "CPPSQLITE_ERROR[1000]: Database not open");
    }
    EXPECT_EQ(manager.StatTransDepth(), 0);
    EXPECT_TRUE(LockIsFree(g_StatDbLock));
}

}  // namespace
