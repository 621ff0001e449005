// The statistics events: counted as the screens record them, read for an
// upload and taken off once the upload succeeded.
#include "store/DbManager.h"

#include "core/AdvEventHash.h"
#include "core/DateTime.h"
#include "core/Globals.h"
#include "core/SqlFormat.h"
#include "core/TextUtils.h"
#include "core/Trace.h"
#include "store/ColumnText.h"
#include "store/DurableCommits.h"

namespace {

// Builds the join that finds the stored row of one banner, platform and event triple; both
// counting and clearing look events up through it and read only the first row it yields.
std::string FindEventPair(const AdvEvent& event) {
    return FormatSql("SELECT * FROM Stats, Events WHERE Stats.ID_Stat = Events.ID_Stat AND Stats.BannerID = %i AND "
                     "Stats.AdvPlatformID = %i AND Events.EventID = %i; ",
                     event.BannerID, event.AdvPlatformID, event.EventID);
}

// Sets Count on every Events row of that ID_Stat; in the rows CountStatEvent inserts, each Stats
// row gets one Events row, so the ID_Stat picks out the pair.
std::string SetEventCount(int32_t count, int32_t statRowId) {
    return FormatSql("UPDATE OR IGNORE Events SET Count = %i WHERE  ID_Stat = %i;", count, statRowId);
}

}  // namespace

// A null event is ignored; otherwise the pair is looked up inside the stat transaction and either
// incremented or created with Count 1. For example, a third recording of the same triple reads
// Count 2 and writes 3.
void DbManager::CountStatEvent(const AdvEvent* event) {
    if (event == nullptr) return;
    try {
        LockedTransaction transaction = BeginStatTransaction();
        bool counted = false;
        int32_t count = 0;
        int32_t statRowId = 0;
        {
            // The query's scope ends before the writes below, so its result is not held open while
            // they run on the same connection.
            SqliteQuery pair = statDb.Query(FindEventPair(*event));
            if (!pair.Eof()) {
                counted = true;
                count = pair.IntFieldByName("Count");
                statRowId = pair.IntFieldByName("ID_Stat");
            }
        }
        if (counted) {
            // The pair keeps the time and hash of its first event.
            statDb.Execute(SetEventCount(count + 1, statRowId));
        } else {
            statDb.Execute(FormatSql("INSERT INTO Stats (BannerID, AdvPlatformID, EventBeginDate, szHash) VALUES (%i, "
                                     "%i, '%s', '%s');",
                                     event->BannerID, event->AdvPlatformID,
                                     WideToAnsi(UtcDateText(event->EventBeginDate), CP_UTF8).c_str(),
                                     WideToAnsi(event->Hash, CP_UTF8).c_str()));
            // The new pair's id is taken as the largest ID_Stat, so it must be read right after
            // the INSERT and before the Events row that refers to it.
            statRowId = statDb.QueryInt("select MAX(ID_Stat) from Stats");
            statDb.Execute(FormatSql("INSERT INTO Events (ID_Stat, EventID, Count) VALUES (%i, %i, %i);", statRowId,
                                     event->EventID, 1));
        }
        // Any exception from the lookup, the writes or this commit lands in the catch below, and
        // nothing reaches the caller.
        transaction.Commit();
    } catch (...) {
        // Rolled back; the event is lost, as a statistic may be.
    }
}

// Reads every pair under g_StatDbLock into a local vector and hands it over only when there are
// rows: with none, events is left as it was and 0 is returned, otherwise it is replaced and 1 is
// returned. The Count read here is what ClearAdvStatistics later subtracts.
int32_t DbManager::ReadAdvStatistics(std::vector<AdvEvent>& events) {
    std::vector<AdvEvent> pending;
    {
        CLockHolder hold(g_StatDbLock);
        for (SqliteQuery query = statDb.Query("SELECT * FROM Stats, Events WHERE Stats.ID_Stat = Events.ID_Stat;");
             !query.Eof(); query.NextRow()) {
            AdvEvent event;
            event.BannerID = query.IntFieldByName("BannerID");
            event.AdvPlatformID = query.IntFieldByName("AdvPlatformID");
            event.EventID = query.IntFieldByName("EventID");
            event.Count = query.IntFieldByName("Count");
            event.Hash = Utf8Text(query.TextFieldByName("szHash"));
            // The date is parsed back from the text that CountStatEvent wrote with UtcDateText.
            event.EventBeginDate = UtcTextToUnits(Utf8Text(query.TextFieldByName("EventBeginDate")));
            pending.push_back(std::move(event));
        }
    }
    if (pending.empty()) return 0;
    events = std::move(pending);
    return 1;
}

// Each sent event is matched to its pair again and its sent Count is subtracted. For example, 5
// sent while 7 are now stored leaves 2: the count becomes 2 and the date and hash restart at
// clearTime. With 0 or less left, both rows go.
void DbManager::ClearAdvStatistics(const std::vector<AdvEvent>& sent, int64_t clearTime) {
    const std::string clearText = WideToAnsi(UtcDateText(clearTime), CP_UTF8);
    LockedTransaction transaction = BeginStatTransaction();
    for (const AdvEvent& event : sent) {
        int32_t count = 0;
        int32_t statRowId = 0;
        {
            SqliteQuery pair = statDb.Query(FindEventPair(event));
            // A pair that is gone since the read is skipped.
            if (pair.Eof()) continue;
            count = pair.IntFieldByName("Count");
            statRowId = pair.IntFieldByName("ID_Stat");
        }
        // What was counted after the read stays for the next upload, under a
        // key of its own.
        const int32_t left = count - event.Count;
        if (left > 0) {
            statDb.Execute(SetEventCount(left, statRowId));
            statDb.Execute(FormatSql("UPDATE Stats SET EventBeginDate = '%s', szHash = '%s' WHERE ID_Stat = %i;",
                                     clearText.c_str(),
                                     WideToAnsi(AdvEventHash(event.BannerID, clearTime), CP_UTF8).c_str(),
                                     statRowId));
        } else {
            // The Events row is deleted before the Stats row it refers to.
            statDb.Execute(FormatSql("DELETE FROM Events WHERE ID_Stat = %i;", statRowId));
            statDb.Execute(FormatSql("DELETE FROM Stats WHERE ID_Stat = %i;", statRowId));
        }
    }
    // Unlike CountStatEvent, nothing here catches exceptions, so a failing statement reaches the
    // caller before this commit.
    transaction.Commit();
    // The upload counts as done only once the clearing outlives a power loss:
    // taken back, the same events would be sent again.
    if (!SyncCommits(statDb)) Trace(L"[ClearAdvStatistics] the clearing could not be synced\r");
}
