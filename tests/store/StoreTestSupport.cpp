/*
 * Test helpers for the store's tests. A recorder swaps the database manager's message box for a
 * function that files each call in a shared list under a mutex. A scratch program folder is set as
 * the options' program folder. Column reads the first column of a query's rows, LockIsFree probes
 * a critical section from another thread, and FillWithManyPages builds a database of many pages.
 */
#include "StoreTestSupport.h"

#include "core/Options.h"
#include "store/DbMessageBox.h"

#include <mutex>
#include <thread>

namespace {

std::mutex g_SeenLock;
std::vector<RecordedMessageBox> g_Seen;

// Stands in for the message box. It returns IDOK as if the user had pressed OK. A null text or
// caption is recorded as "(null)".
int WINAPI RecordMessageBox(HWND, LPCWSTR text, LPCWSTR caption, UINT flags) {
    std::lock_guard<std::mutex> hold(g_SeenLock);
    g_Seen.push_back({text != nullptr ? text : L"(null)", caption != nullptr ? caption : L"(null)", flags});
    return IDOK;
}

}  // namespace

MessageBoxRecorder::MessageBoxRecorder() {
    {
        std::lock_guard<std::mutex> hold(g_SeenLock);
        // Each recorder starts from an empty list, so a test sees only its own boxes.
        g_Seen.clear();
    }
    SetDbMessageBoxFunction(&RecordMessageBox);
}

MessageBoxRecorder::~MessageBoxRecorder() { SetDbMessageBoxFunction(nullptr); }

std::vector<RecordedMessageBox> MessageBoxRecorder::Seen() const {
    std::lock_guard<std::mutex> hold(g_SeenLock);
    return g_Seen;
}

ProgramFolder::ProgramFolder() {
    scratch.MakeFolder(L"data");
    GetOptions().SetProgramFolder(scratch.Path());
}

std::vector<std::string> Column(SqliteDb& db, const std::string& sql) {
    std::vector<std::string> values;
    for (SqliteQuery query = db.Query(sql); !query.Eof(); query.NextRow()) {
        values.push_back(query.TextField(0));
    }
    return values;
}

// The probe runs on a second thread because a critical section lets its owning thread enter again.
// On the calling thread it would succeed even while held.
bool LockIsFree(CLock& lock) {
    bool entered = false;
    std::thread other([&] {
        entered = TryEnterCriticalSection(&lock.section) != FALSE;
        if (entered) LeaveCriticalSection(&lock.section);
    });
    other.join();
    return entered;
}

void FillWithManyPages(const std::wstring& path) {
    SqliteDb db;
    db.Open(path);
    db.Execute("CREATE TABLE Filler (Text CHAR(200)); BEGIN;");
    // Each row holds 200 hex characters made from 100 random bytes. One transaction wraps all 200
    // inserts.
    for (int i = 0; i < 200; ++i) db.Execute("INSERT INTO Filler VALUES (hex(randomblob(100)));");
    db.Execute("COMMIT;");
}
