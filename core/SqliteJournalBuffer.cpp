/*
 * Puts a file layer between SQLite and the platform's default one, which keeps each rollback
 * journal's writes in a memory buffer and hands them to the file in one call. Every file SQLite
 * opens goes through Open, which marks it as a main database, a main journal or another file, and
 * links journals into a shared list. A database's write, truncation or sync finds its journal in
 * that list by name and writes the buffer out first. A journal's own read, size, truncation, sync
 * or close writes its buffer out too; the other methods pass straight to the platform file.
 */
#include "core/SqliteJournalBuffer.h"

#include "core/Lock.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <string>

namespace {

// Beyond this much the journal is written out anyway.
constexpr size_t kMostGathered = 4u << 20;

enum class FileKind { kOther, kDatabase, kJournal };

// SQLite allocates szOsFile bytes for every file: this record, then the
// platform's own file at the next 8-byte boundary.
struct GatheringFile {
    // base comes first, so the sqlite3_file pointer that SQLite passes is this record's address,
    // which Of relies on.
    sqlite3_file base;
    sqlite3_file* real;
    FileKind kind;
    const char* name;  // SQLite keeps it valid until the file is closed
    // Owned here; set only for journals, from Open until Close.
    std::string* gathered;
    // File offset of the first gathered byte.
    sqlite3_int64 gatheredOffset;
    GatheringFile* nextJournal;
};

// The record's size rounded up to a multiple of 8: a 52-byte record would put the platform's file
// at 56.
constexpr int kRealFileOffset = static_cast<int>((sizeof(GatheringFile) + 7) & ~size_t(7));

sqlite3_vfs* g_RealVfs = nullptr;
sqlite3_vfs g_GatheringVfs;

// The open journals, so that a database's write can find its journal. A
// journal's bytes are touched only by the connection that writes its
// database, on that connection's thread.
CLock& JournalsLock() {
    // A function-local static, so the lock exists before the first file is opened.
    static CLock lock;
    return lock;
}
// Open journals, newest first, linked through nextJournal and guarded by JournalsLock.
GatheringFile* g_Journals = nullptr;

GatheringFile* Of(sqlite3_file* file) { return reinterpret_cast<GatheringFile*>(file); }

int WriteOut(GatheringFile* journal) {
    // One write of the whole buffer at its first byte's offset; the buffer is emptied after it.
    if (journal->gathered->empty()) return SQLITE_OK;
    const int result = journal->real->pMethods->xWrite(journal->real, journal->gathered->data(),
                                                       static_cast<int>(journal->gathered->size()),
                                                       journal->gatheredOffset);
    journal->gathered->clear();
    return result;
}

bool IsJournalOf(const GatheringFile* journal, const char* database) {
    static const char kSuffix[] = "-journal";
    const size_t length = strlen(database);
    // The journal's name must be the database name followed exactly by "-journal": "news.db"
    // matches "news.db-journal" but not "news.db-journal2".
    return strncmp(journal->name, database, length) == 0 && strcmp(journal->name + length, kSuffix) == 0;
}

// Before a database file changes, its journal must be whole in its file.
int WriteOutJournalOf(GatheringFile* database) {
    // The list lock stays held during the write, so the journal cannot be unlinked and its buffer
    // freed meanwhile.
    CLockHolder hold(JournalsLock());
    for (GatheringFile* journal = g_Journals; journal != nullptr; journal = journal->nextJournal) {
        if (IsJournalOf(journal, database->name)) return WriteOut(journal);
    }
    return SQLITE_OK;
}

// What must be on the file before the file (or its database) is used.
int Settle(GatheringFile* file) {
    switch (file->kind) {
    case FileKind::kJournal: return WriteOut(file);
    case FileKind::kDatabase: return WriteOutJournalOf(file);
    case FileKind::kOther: break;
    }
    return SQLITE_OK;
}

int Close(sqlite3_file* handle) {
    GatheringFile* file = Of(handle);
    int result = SQLITE_OK;
    // The buffer is written out before the journal leaves the list and is freed, and the platform
    // file is closed last; the first failure is the one returned.
    if (file->kind == FileKind::kJournal) {
        result = WriteOut(file);
        CLockHolder hold(JournalsLock());
        for (GatheringFile** link = &g_Journals; *link != nullptr; link = &(*link)->nextJournal) {
            if (*link == file) {
                *link = file->nextJournal;
                break;
            }
        }
        delete file->gathered;
        file->gathered = nullptr;
    }
    const int closed = file->real->pMethods->xClose(file->real);
    return result != SQLITE_OK ? result : closed;
}

int Read(sqlite3_file* handle, void* buffer, int amount, sqlite3_int64 offset) {
    GatheringFile* file = Of(handle);
    // Reads come from the file, so the buffered bytes go there first.
    if (file->kind == FileKind::kJournal) {
        const int result = WriteOut(file);
        if (result != SQLITE_OK) return result;
    }
    return file->real->pMethods->xRead(file->real, buffer, amount, offset);
}

int Write(sqlite3_file* handle, const void* buffer, int amount, sqlite3_int64 offset) {
    GatheringFile* file = Of(handle);
    if (file->kind == FileKind::kJournal) {
        std::string& gathered = *file->gathered;
        // A write is appended when it starts where the buffer ends and keeps it within 4 MiB;
        // otherwise the buffer is written out first. Example: 100 bytes gathered at offset 512
        // take a write at 612; a write at 2048 sends them out, and gathering restarts at 2048. A
        // single write larger than the cap still goes into the emptied buffer.
        const bool follows = offset == file->gatheredOffset + static_cast<sqlite3_int64>(gathered.size());
        if (!gathered.empty() && (!follows || gathered.size() + static_cast<size_t>(amount) > kMostGathered)) {
            const int result = WriteOut(file);
            if (result != SQLITE_OK) return result;
        }
        if (gathered.empty()) file->gatheredOffset = offset;
        gathered.append(static_cast<const char*>(buffer), static_cast<size_t>(amount));
        return SQLITE_OK;
    }
    const int result = Settle(file);
    if (result != SQLITE_OK) return result;
    return file->real->pMethods->xWrite(file->real, buffer, amount, offset);
}

int Truncate(sqlite3_file* handle, sqlite3_int64 size) {
    GatheringFile* file = Of(handle);
    // For a journal, Settle writes the buffer out before the file is cut or synced, so no buffered
    // byte lands later past a truncation.
    const int result = Settle(file);
    return result != SQLITE_OK ? result : file->real->pMethods->xTruncate(file->real, size);
}

int Sync(sqlite3_file* handle, int flags) {
    GatheringFile* file = Of(handle);
    const int result = Settle(file);
    return result != SQLITE_OK ? result : file->real->pMethods->xSync(file->real, flags);
}

int FileSize(sqlite3_file* handle, sqlite3_int64* size) {
    GatheringFile* file = Of(handle);
    if (file->kind == FileKind::kJournal) {
        const int result = WriteOut(file);
        if (result != SQLITE_OK) return result;
    }
    return file->real->pMethods->xFileSize(file->real, size);
}

// The rest goes to the platform's file as it is.
int Lock(sqlite3_file* handle, int level) { return Of(handle)->real->pMethods->xLock(Of(handle)->real, level); }
int Unlock(sqlite3_file* handle, int level) {
    return Of(handle)->real->pMethods->xUnlock(Of(handle)->real, level);
}
int CheckReservedLock(sqlite3_file* handle, int* reserved) {
    return Of(handle)->real->pMethods->xCheckReservedLock(Of(handle)->real, reserved);
}
int FileControl(sqlite3_file* handle, int operation, void* argument) {
    return Of(handle)->real->pMethods->xFileControl(Of(handle)->real, operation, argument);
}
int SectorSize(sqlite3_file* handle) { return Of(handle)->real->pMethods->xSectorSize(Of(handle)->real); }
int DeviceCharacteristics(sqlite3_file* handle) {
    return Of(handle)->real->pMethods->xDeviceCharacteristics(Of(handle)->real);
}
int ShmMap(sqlite3_file* handle, int region, int size, int extend, void volatile** memory) {
    const sqlite3_file* real = Of(handle)->real;
    // Shared memory needs methods of version 2 or more; without them, mapping reports an I/O
    // error.
    if (real->pMethods->iVersion < 2) return SQLITE_IOERR;
    return real->pMethods->xShmMap(Of(handle)->real, region, size, extend, memory);
}
int ShmLock(sqlite3_file* handle, int offset, int count, int flags) {
    return Of(handle)->real->pMethods->xShmLock(Of(handle)->real, offset, count, flags);
}
void ShmBarrier(sqlite3_file* handle) { Of(handle)->real->pMethods->xShmBarrier(Of(handle)->real); }
int ShmUnmap(sqlite3_file* handle, int deleteFlag) {
    return Of(handle)->real->pMethods->xShmUnmap(Of(handle)->real, deleteFlag);
}
int Fetch(sqlite3_file* handle, sqlite3_int64 offset, int amount, void** pages) {
    const sqlite3_file* real = Of(handle)->real;
    // With no memory-map methods, a null page tells SQLite to read the page instead, and
    // unfetching does nothing.
    if (real->pMethods->iVersion < 3) {
        *pages = nullptr;
        return SQLITE_OK;
    }
    return real->pMethods->xFetch(Of(handle)->real, offset, amount, pages);
}
int Unfetch(sqlite3_file* handle, sqlite3_int64 offset, void* page) {
    const sqlite3_file* real = Of(handle)->real;
    if (real->pMethods->iVersion < 3) return SQLITE_OK;
    return real->pMethods->xUnfetch(Of(handle)->real, offset, page);
}

const sqlite3_io_methods kGatheringMethods = {
    3,  // with the shared-memory and memory-map methods
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* handle, int flags, int* outFlags) {
    GatheringFile* file = Of(handle);
    // pMethods stays null until the open succeeds, so SQLite does not call Close on a half-made
    // record.
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealFileOffset);
    file->kind = FileKind::kOther;
    file->name = name;
    file->gathered = nullptr;
    file->gatheredOffset = 0;
    file->nextJournal = nullptr;
    const int result = g_RealVfs->xOpen(g_RealVfs, name, file->real, flags, outFlags);
    if (result != SQLITE_OK) {
        // A platform file left half open is closed here, as SQLite will not call this layer's
        // Close for it.
        if (file->real->pMethods != nullptr) file->real->pMethods->xClose(file->real);
        return result;
    }
    // Only named main journals are gathered, and only named main databases look for a journal;
    // temporary and other files pass through.
    if (name != nullptr && (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0) {
        file->kind = FileKind::kJournal;
        file->gathered = new std::string();
        CLockHolder hold(JournalsLock());
        file->nextJournal = g_Journals;
        g_Journals = file;
    } else if (name != nullptr && (flags & SQLITE_OPEN_MAIN_DB) != 0) {
        file->kind = FileKind::kDatabase;
    }
    file->base.pMethods = &kGatheringMethods;
    return SQLITE_OK;
}

}  // namespace

void InstallSqliteJournalBuffer() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        g_RealVfs = sqlite3_vfs_find(nullptr);
        // With no default file layer, nothing is installed.
        if (g_RealVfs == nullptr) return;
        // Everything but opening is the platform's own.
        g_GatheringVfs = *g_RealVfs;
        g_GatheringVfs.pNext = nullptr;
        g_GatheringVfs.zName = "norvale-journal-buffer";
        // Each file gets room for this record and, behind it, the platform's file.
        g_GatheringVfs.szOsFile = kRealFileOffset + g_RealVfs->szOsFile;
        g_GatheringVfs.xOpen = Open;
        // The final 1 makes this layer the default for connections opened afterwards.
        sqlite3_vfs_register(&g_GatheringVfs, 1);
    });
}
