// Fixtures of the importers' tests: replies in the service's frame, a
// recorder of the error reports, a main database with a second connection
// to seed and inspect it, and the link count check.
#pragma once

#include "StoreTestSupport.h"
#include "../support/ServiceReplyName.h"

#include "core/ErrorReport.h"
#include "core/SqliteDb.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One document of a list reply.
struct ReplyDocument {
    int id = 0;
    std::wstring timeStamp = L"1";
    std::wstring title = L"Заголовок";
    int rubricId = 3;
    std::wstring subtitle = L"Подзаголовок";
    std::wstring description = L"Описание";
    std::wstring pubDate = L"2010-03-04T11:00:00";
    std::wstring thumbUrl = L"http://img.example.invalid/t.jpg";
};

// <R><Technik><Errors>errors</Errors><ServerInfo><StatPage>statPage</StatPage>
// serverInfo</ServerInfo></Technik><Body>body</Body></R>; an empty errors
// text gives "<Errors/>", a statPage below 0 leaves StatPage out.
std::wstring FramedReply(const std::wstring& body, int statPage = 5, const std::wstring& errors = L"",
                         const std::wstring& serverInfo = L"");
// One document element ("<Doc>...</Doc>"), texts escaped.
std::wstring DocumentXml(const ReplyDocument& document);
// A framed reply whose Body holds <listElement> with the documents.
std::wstring DocumentListReply(const std::vector<ReplyDocument>& documents, const wchar_t* listElement = L"Document",
                               int statPage = 5);
// Documents with these ids and TimeStamp "1".
std::vector<ReplyDocument> Documents(const std::vector<int>& ids);

// Records what is reported to the service while it lives.
class ErrorReportRecorder {
public:
    ErrorReportRecorder();
    ~ErrorReportRecorder();
    ErrorReportRecorder(const ErrorReportRecorder&) = delete;
    ErrorReportRecorder& operator=(const ErrorReportRecorder&) = delete;

    std::vector<std::wstring> Reports() const;
    void Clear();

private:
    ErrorReportSender previous;
};

// Every row of every main table, as sorted texts: equal snapshots mean an
// unchanged database.
std::vector<std::string> Snapshot(SqliteDb& db);

// The articles whose Links differs from the number of membership rows
// (News, Rubrics, Theme, Issues) that hold them, and membership rows without
// an article, as "id: links L, rows R"; empty when the counts agree.
std::vector<std::string> LinkMismatches(SqliteDb& db);

// The first column of the query as numbers.
std::vector<int> IntColumn(SqliteDb& db, const std::string& sql);

// A main database opened by a manager of its own, a second connection on
// it, and the error reports recorded.
class ImportTest : public ::testing::Test {
protected:
    ImportTest();

    MessageBoxRecorder boxes;
    ProgramFolder folder;
    ErrorReportRecorder reports;
    DbManager manager;
    SqliteDb db;
};
