#include "store/DurableCommits.h"

#include <cstring>
#include <string>

namespace {

const int32_t kSyncFull = 2;
const int32_t kSyncExtra = 3;

}  // namespace

int32_t UseDurableCommits(SqliteDb& db) {
    const std::string mode = db.Query("PRAGMA journal_mode = WAL;").TextField(0);
    const int32_t level = _stricmp(mode.c_str(), "wal") == 0 ? kSyncFull : kSyncExtra;
    db.Execute("PRAGMA synchronous = " + std::to_string(level) + ";");
    return SyncLevel(db);
}

int32_t SyncLevel(SqliteDb& db) {
    return db.QueryInt("PRAGMA synchronous;");
}
