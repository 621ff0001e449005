// Merges a generated news reply (2,000 documents with Cyrillic titles and
// texts) into a fresh main database, then merges it again with every tenth
// document changed, and compares both with the floor: the same rows written
// by one prepared INSERT per table in one transaction, with nothing parsed.
// Prints the median times and, last, "ratios <fresh/floor> <re-merge/floor>".
#include "BenchTiming.h"
#include "NewsDocuments.h"
#include "WordGenerator.h"
#include "core/TextUtils.h"
#include "core/XmlNode.h"
#include "store/DbManager.h"

#include <sqlite3.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using bench::Document;
using bench::MakeDocuments;
using bench::MakeReply;
using bench::kDocuments;
using bench::kWords;

// Every tenth document is changed before the re-merge, so of 2,000 documents the indices 0, 10, …,
// 1990 (200 documents) differ from the fresh reply.
constexpr int kChangedEvery = 10;
constexpr int kRuns = 7;

// A fresh folder for one run's database files.
class RunFolder {
public:
    // The temp path plus process id and run number keeps runs and concurrent bench processes
    // apart; the length GetTempPathW returns excludes the terminating null, so the string takes
    // exactly the path.
    explicit RunFolder(int run) {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        path_ = std::wstring(temp, length) + L"norvale-import-bench-" + std::to_wstring(GetCurrentProcessId()) +
                L"-" + std::to_wstring(run);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    // RemoveDirectoryW removes only an empty folder, so the folder stays if files other than these
    // two remain in it.
    ~RunFolder() {
        for (const wchar_t* name : {L"\\merge.db", L"\\floor.db"}) DeleteFileW((path_ + name).c_str());
        RemoveDirectoryW(path_.c_str());
    }
    std::wstring File(const wchar_t* name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// Milliseconds per merge; -1 marks a merge whose result or id count was not the expected one.
struct Timings {
    double fresh = 0;
    double remerge = 0;
};

// Both merges on a new database; negative times when a merge went wrong.
Timings TimeMerges(const std::wstring& database, const std::wstring& reply, const std::wstring& changedReply) {
    Timings timings;
    // One manager holds the database for both merges, so the re-merge runs against the rows the
    // fresh merge wrote.
    DbManager manager;
    manager.OpenMainDatabase(database);
    std::vector<int32_t> ids;
    Stopwatch fresh;
    const int32_t freshResult = manager.UpdateNews(reply, &ids);
    // The time is read before the check, so the check and its printf stay outside the measurement.
    timings.fresh = fresh.Milliseconds();
    if (freshResult != 1 || ids.size() != kDocuments) {
        std::printf("fresh merge gave %d with %zu ids\n", freshResult, ids.size());
        timings.fresh = -1;
    }
    // Cleared so the next count covers only the re-merge.
    ids.clear();
    Stopwatch remerge;
    const int32_t remergeResult = manager.UpdateNews(changedReply, &ids);
    timings.remerge = remerge.Milliseconds();
    // Only changed documents are expected back: 2,000 / 10 = 200 ids.
    if (remergeResult != 1 || ids.size() != kDocuments / kChangedEvery) {
        std::printf("re-merge gave %d with %zu ids\n", remergeResult, ids.size());
        timings.remerge = -1;
    }
    return timings;
}

struct FloorRow {
    int id;
    int rubricId;
    std::string title;
    std::string subtitle;
    std::string description;
    std::string pubDate;
    std::string timeStamp;
    std::string thumbUrl;
};

// Accepts SQLITE_OK from exec and prepare and SQLITE_DONE from a step that finished an INSERT;
// anything else prints the connection's last error.
bool Check(int result, sqlite3* db) {
    if (result == SQLITE_OK || result == SQLITE_DONE) return true;
    std::printf("floor: %s\n", sqlite3_errmsg(db));
    return false;
}

void BindText(sqlite3_stmt* statement, int parameter, const std::string& text) {
    // SQLITE_STATIC lets SQLite use the buffer without copying, so the string must live until the
    // step; the rows vector outlives the whole transaction.
    sqlite3_bind_text(statement, parameter, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// The same rows through prepared statements, in one transaction; the schema
// and the pragma are those of the program's own database.
double TimeFloor(const std::wstring& database, const std::vector<FloorRow>& rows) {
    { DbManager().OpenMainDatabase(database); }
    // The block above lets the program create its own schema; its manager is gone before this raw
    // connection opens the same file.
    sqlite3* db = nullptr;
    if (sqlite3_open16(database.c_str(), &db) != SQLITE_OK) return -1;
    sqlite3_exec(db, "PRAGMA synchronous = 0;", nullptr, nullptr, nullptr);
    // Author, NeedUpdate, Links and URL_Inner are constants here, identical for every row.
    const char* const inserts[] = {
        "INSERT INTO Article(Base_Id, TimeSt, Date, Author, NeedUpdate, Rubric, Links) VALUES (?, ?, ?, '', 1, ?, 1);",
        "INSERT INTO Content (Base_Id, Title, Subtitle, ShortDesc, URL_Thumb, URL_Inner) VALUES (?, ?, ?, ?, ?, '');",
        "INSERT INTO News (Base_Id, Rubric_Id) VALUES (?, ?);",
    };
    Stopwatch floor;
    bool ok = Check(sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* statements[3] = {};
    // Preparing stops at the first failure; statements left null are passed to sqlite3_finalize
    // later, which ignores null.
    for (int i = 0; i < 3 && ok; ++i) ok = Check(sqlite3_prepare_v2(db, inserts[i], -1, &statements[i], nullptr), db);
    for (size_t r = 0; r < rows.size() && ok; ++r) {
        const FloorRow& row = rows[r];
        sqlite3_stmt* article = statements[0];
        sqlite3_bind_int(article, 1, row.id);
        BindText(article, 2, row.timeStamp);
        BindText(article, 3, row.pubDate);
        sqlite3_bind_int(article, 4, row.rubricId);
        sqlite3_stmt* content = statements[1];
        sqlite3_bind_int(content, 1, row.id);
        BindText(content, 2, row.title);
        BindText(content, 3, row.subtitle);
        BindText(content, 4, row.description);
        BindText(content, 5, row.thumbUrl);
        sqlite3_stmt* news = statements[2];
        sqlite3_bind_int(news, 1, row.id);
        sqlite3_bind_int(news, 2, row.rubricId);
        // Article, Content and News are stepped in that order; each reset lets the next row
        // rebind, and after a failure the steps are skipped but resets still run.
        for (sqlite3_stmt* statement : statements) {
            ok = ok && Check(sqlite3_step(statement), db);
            sqlite3_reset(statement);
        }
    }
    // Statements are finalized before COMMIT, and the timed span ends only after COMMIT.
    for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
    ok = ok && Check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);
    const double time = floor.Milliseconds();
    sqlite3_close(db);
    return ok ? time : -1;
}

}  // namespace

int main() {
    // The floor rows are taken before any document is changed, so they match the fresh reply;
    // UTF-8 is what sqlite3_bind_text expects.
    std::vector<Document> documents = MakeDocuments();
    const std::wstring reply = MakeReply(documents);
    std::vector<FloorRow> rows;
    for (const Document& d : documents) {
        rows.push_back({d.id, d.rubricId, WideToAnsi(d.title, CP_UTF8), WideToAnsi(d.subtitle, CP_UTF8),
                        WideToAnsi(d.description, CP_UTF8), WideToAnsi(d.pubDate, CP_UTF8),
                        WideToAnsi(d.timeStamp, CP_UTF8), WideToAnsi(d.thumbUrl, CP_UTF8)});
    }
    WordGenerator words(kWords);
    // A changed stamp and a new title make each tenth document differ from what the fresh merge
    // stored.
    for (size_t i = 0; i < documents.size(); i += kChangedEvery) {
        documents[i].timeStamp += L"1";
        documents[i].title = words.Next(9);
    }
    const std::wstring changedReply = MakeReply(documents);
    // 100 / 10 gives the printed 10%.
    std::printf("import: %d documents, %zu characters, %d%% changed on the re-merge, median of %d runs\n",
                kDocuments, reply.size(), 100 / kChangedEvery, kRuns);

    std::vector<double> fresh;
    std::vector<double> remerge;
    std::vector<double> floor;
    for (int run = 0; run < kRuns; ++run) {
        const RunFolder folder(run);
        const Timings timings = TimeMerges(folder.File(L"merge.db"), reply, changedReply);
        const double floorTime = TimeFloor(folder.File(L"floor.db"), rows);
        // Any failed run ends the program with code 1 before any median or ratio is printed.
        if (timings.fresh < 0 || timings.remerge < 0 || floorTime < 0) return 1;
        fresh.push_back(timings.fresh);
        remerge.push_back(timings.remerge);
        floor.push_back(floorTime);
    }
    const double freshTime = Median(fresh);
    const double remergeTime = Median(remerge);
    const double floorTime = Median(floor);
    std::printf("fresh merge %.2f ms, re-merge %.2f ms, floor %.2f ms\n", freshTime, remergeTime, floorTime);
    // A ratio of 1.00 means as fast as the floor; 2.00 means twice its time.
    std::printf("ratios %.2f %.2f\n", freshTime / floorTime, remergeTime / floorTime);
    return 0;
}
