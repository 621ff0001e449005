#include "store/DurableCommits.h"

#include "core/SqliteQuery.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

const int32_t kSyncNormal = 1;
const int32_t kSyncExtra = 3;

std::atomic<bool> g_SyncsRefused{false};

bool IsWriteAheadLog(SqliteDb& db) {
    return _stricmp(db.Query("PRAGMA journal_mode;").TextField(0).c_str(), "wal") == 0;
}

}  // namespace

int32_t ChooseSyncLevel(SqliteDb& db) {
    const std::string mode = db.Query("PRAGMA journal_mode = WAL;").TextField(0);
    const int32_t level = _stricmp(mode.c_str(), "wal") == 0 ? kSyncNormal : kSyncExtra;
    db.Execute("PRAGMA synchronous = " + std::to_string(level) + ";");
    return SyncLevel(db);
}

bool SyncCommits(SqliteDb& db) {
    if (g_SyncsRefused) return false;
    if (!IsWriteAheadLog(db)) return SyncLevel(db) >= kSyncExtra;
    // Waits (the busy time-out) for a reader of an older snapshot. The
    // answer: busy, frames in the log, frames copied into the file.
    SqliteQuery checkpoint = db.Query("PRAGMA wal_checkpoint(FULL);");
    return checkpoint.IntField(0) == 0 && checkpoint.IntField(1) == checkpoint.IntField(2);
}

void RefuseSyncs(bool refuse) {
    g_SyncsRefused = refuse;
}

int32_t SyncLevel(SqliteDb& db) {
    return db.QueryInt("PRAGMA synchronous;");
}
