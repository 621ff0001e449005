// Fixtures of the store's tests: recorded message boxes, a program folder
// with its "\data" folder, a second connection to look at what the manager
// wrote, and a check that a lock is free.
#pragma once

#include "ScratchFolder.h"
#include "core/Lock.h"
#include "core/SqliteDb.h"

#include <windows.h>

#include <string>
#include <vector>

struct RecordedMessageBox {
    std::wstring text;
    std::wstring caption;
    UINT flags;
};

// Records every box of the database manager while it lives; nothing is shown.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<RecordedMessageBox> Seen() const;
};

// A scratch program folder with "\data", set as the options' program folder.
class ProgramFolder {
public:
    ProgramFolder();
    const std::wstring& Path() const { return scratch.Path(); }
    std::wstring MainDatabase() const { return Path() + L"\\data\\database.db"; }
    std::wstring ArchiveDatabase() const { return Path() + L"\\archive.db"; }
    std::wstring ArticleText(int id) const { return Path() + L"\\data\\d" + std::to_wstring(id); }

    ScratchFolder scratch;
};

// The first column of every row, as texts ("" for NULL).
std::vector<std::string> Column(SqliteDb& db, const std::string& sql);

// True when another thread can enter the lock at once.
bool LockIsFree(CLock& lock);

// Adds a table of rows that spans many pages to the database file at path,
// so that damage past its first pages has rows to hit.
void FillWithManyPages(const std::wstring& path);
