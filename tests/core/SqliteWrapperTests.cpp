/*
 * Tests the SQLite wrapper classes against real database files in scratch folders. SqliteDb opens
 * a file and runs SQL; it hands out SqliteQuery cursors, SqliteStatement prepared statements and
 * fully fetched SqliteTable results, and SqliteTransaction wraps a transaction that is undone
 * unless committed. Every failure surfaces as a CppSQLite3Exception whose message is the code
 * name, the code in brackets, a colon and the text; ThrowsSqlite matches all of it exactly. Memory
 * tests compare sqlite3_memory_used across a scope to show that results and error texts are
 * released. FormatSql is checked against the C library's printf output.
 */
#include "core/SqlFormat.h"
#include "core/SqliteDb.h"
#include "core/SqliteException.h"
#include "core/SqliteTransaction.h"
#include "core/TextUtils.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

::testing::AssertionResult ThrowsSqlite(const std::function<void()>& action, int code,
                                        const std::string& message) {
    // Only CppSQLite3Exception is caught; any other exception escapes to gtest, which reports it
    // as a test failure.
    try {
        action();
    } catch (const CppSQLite3Exception& error) {
        // Both the code and the whole formatted message must match, so a right code with a
        // different text still fails.
        if (error.Code() == code && message == error.Message()) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "threw " << error.Code() << " \"" << error.Message() << "\"";
    }
    return ::testing::AssertionFailure() << "threw nothing";
}

// Errors raised by the wrapper itself, rather than by SQLite, all use code 1000 with these texts.
const char kNotOpen[] = "CPPSQLITE_ERROR[1000]: Database not open";
const char kNoStatement[] = "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer";
const char kNoResults[] = "CPPSQLITE_ERROR[1000]: Null Results pointer";
const char kBadIndex[] = "CPPSQLITE_ERROR[1000]: Invalid field index requested";
const char kBadName[] = "CPPSQLITE_ERROR[1000]: Invalid field name requested";
const char kBadRow[] = "CPPSQLITE_ERROR[1000]: Invalid row index requested";

class SqliteWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh file with three rows. Row 2 holds NULLs and row 3 a non-ASCII
        // UTF-8 name, for the null and encoding checks.
        db.Open(folder.Path() + L"\\test.db");
        db.Execute(
            "CREATE TABLE t (id INTEGER PRIMARY KEY, name CHAR(20), n INTEGER);"
            "INSERT INTO t VALUES (1, 'one', 10);"
            "INSERT INTO t VALUES (2, NULL, NULL);"
            "INSERT INTO t VALUES (3, '\xD1\x82\xD1\x80\xD0\xB8', 30);");  // Cyrillic, UTF-8
    }

    int Count(const std::string& table) { return db.QueryInt("SELECT count(*) FROM " + table); }

    ScratchFolder folder;
    // Members are destroyed in reverse order, so this connection closes before the folder's
    // destructor runs.
    SqliteDb db;  // closed before the folder goes
};

TEST(CppSQLite3Exception, NamesCodesAndFallsBackToUnknown) {
    const struct {
        int code;
        const char* name;
    } cases[] = {{0, "SQLITE_OK"},   {1, "SQLITE_ERROR"},   {14, "SQLITE_CANTOPEN"},
                 {25, "SQLITE_RANGE"}, {100, "SQLITE_ROW"}, {101, "SQLITE_DONE"},
                 {1000, "CPPSQLITE_ERROR"}, {26, "UNKNOWN_ERROR"}, {-1, "UNKNOWN_ERROR"},
                 {19 | (6 << 8), "UNKNOWN_ERROR"}};
    for (const auto& c : cases) {
        // Only known primary codes have names. 26, -1 and the extended code 19 | (6 << 8) = 1555
        // fall back to UNKNOWN_ERROR, even though 1555's low byte is 19.
        EXPECT_STREQ(CppSQLite3Exception::CodeName(c.code), c.name) << c.code;
    }
}

TEST(CppSQLite3Exception, FormatsMessageAndCopiesOwnText) {
    EXPECT_STREQ(CppSQLite3Exception(1000, "Invalid scalar query").Message(),
                 "CPPSQLITE_ERROR[1000]: Invalid scalar query");
    // A null text leaves the message ending after ": ".
    EXPECT_STREQ(CppSQLite3Exception(5, nullptr).Message(), "SQLITE_BUSY[5]: ");

    auto original = std::make_unique<CppSQLite3Exception>(19, "boom");
    CppSQLite3Exception copy(*original);
    CppSQLite3Exception assigned(0, "x");
    assigned = *original;
    // The original is destroyed before the checks, so the copy and the assigned object must each
    // hold their own message text.
    original.reset();
    EXPECT_EQ(copy.Code(), 19);
    EXPECT_STREQ(copy.Message(), "SQLITE_CONSTRAINT[19]: boom");
    EXPECT_EQ(assigned.Code(), 19);
    EXPECT_STREQ(assigned.Message(), "SQLITE_CONSTRAINT[19]: boom");
}

TEST(CppSQLite3Exception, ReleasesSqliteTextAndOwnMessage) {
    const sqlite3_int64 before = sqlite3_memory_used();
    {
        // With true, the exception takes over the sqlite3_mprintf text. The memory count returning
        // to its start shows that this text and the messages of both objects were freed.
        CppSQLite3Exception error(1, sqlite3_mprintf("no such table: %s", "x"), true);
        EXPECT_STREQ(error.Message(), "SQLITE_ERROR[1]: no such table: x");
        CppSQLite3Exception copy(error);
    }
    EXPECT_EQ(sqlite3_memory_used(), before);
}

TEST(SqliteDbOpen, WidePathCreatesUtf16Database) {
    ScratchFolder folder;
    const std::wstring name = L"\u0431\u0430\u0437\u0430.db";
    SqliteDb db;
    db.Open(folder.Path() + L"\\" + name);
    EXPECT_TRUE(folder.Exists(name));
    SqliteQuery encoding = db.Query("PRAGMA encoding;");
    ASSERT_FALSE(encoding.Eof());
    // A wide path opens the file through the UTF-16 interface, so a new database is created with
    // UTF-16le encoding.
    EXPECT_EQ(encoding.TextField(0), "UTF-16le");
}

TEST(SqliteDbOpen, FailedOpenLeavesNoConnection) {
    ScratchFolder folder;
    SqliteDb db;
    // Code 14 comes with SQLite's text, and the missing folder is not created on the way.
    EXPECT_TRUE(ThrowsSqlite([&] { db.Open(folder.Path() + L"\\missing\\x.db"); }, 14,
                             "SQLITE_CANTOPEN[14]: unable to open database file"));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(folder.Exists(L"missing"));
    // Each of these entry points first checks for an open connection and throws kNotOpen before
    // touching SQL.
    const std::vector<std::function<void()>> uses = {
        [&] { db.Execute("CREATE TABLE a (x);"); },
        [&] { db.Query("SELECT 1;"); },
        [&] { db.QueryInt("SELECT 1;"); },
        [&] { db.QueryTable("SELECT 1;"); },
        [&] { db.Prepare("SELECT 1;"); },
        [&] { db.TableExists("a"); },
    };
    for (size_t i = 0; i < uses.size(); ++i) {
        EXPECT_TRUE(ThrowsSqlite(uses[i], 1000, kNotOpen)) << "use " << i;
    }
}

TEST_F(SqliteWrapperTest, CloseThenReopenKeepsData) {
    db.Close();
    EXPECT_TRUE(ThrowsSqlite([&] { Count("t"); }, 1000, kNotOpen));
    db.Open(folder.Path() + L"\\test.db");
    EXPECT_EQ(Count("t"), 3);
}

TEST_F(SqliteWrapperTest, ExecuteAnswersChangedRowsOrSqliteText) {
    EXPECT_EQ(db.Execute("UPDATE t SET n = 1;"), 3);
    EXPECT_EQ(db.Execute("DELETE FROM t WHERE id = 99;"), 0);
    // For several statements in one string, the count reported is the last statement's: the second
    // INSERT's 1.
    EXPECT_EQ(db.Execute("CREATE TABLE u (x); INSERT INTO u VALUES (1); INSERT INTO u VALUES (2);"),
              1);
    EXPECT_TRUE(ThrowsSqlite([&] { db.Execute("INSERT INTO missing VALUES (1);"); }, 1,
                             "SQLITE_ERROR[1]: no such table: missing"));
}

TEST_F(SqliteWrapperTest, CompileErrorsCarryCodeButNoText) {
    const std::vector<std::function<void()>> uses = {
        [&] { db.Query("SELEC 1;"); },
        [&] { db.Prepare("INSERT INTO t VALUES (;"); },
        [&] { db.QueryInt("SELECT * FROM missing;"); },
    };
    for (size_t i = 0; i < uses.size(); ++i) {
        // Errors while compiling a statement carry SQLite's code but an empty text after the
        // colon. Errors while running one (Execute, a failing step) carry the connection's text.
        EXPECT_TRUE(ThrowsSqlite(uses[i], 1, "SQLITE_ERROR[1]: ")) << "use " << i;
    }
}

TEST_F(SqliteWrapperTest, QueryLoopReadsEveryRowOnce) {
    std::vector<std::string> rows;
    SqliteQuery query;
    query = db.Query("SELECT id, name FROM t ORDER BY id;");
    EXPECT_EQ(query.ColumnCount(), 2);
    while (!query.Eof()) {
        // The default "-" stands in for the NULL name of row 2.
        rows.push_back(std::to_string(query.IntField(0)) + ":" + query.TextField(1, "-"));
        query.NextRow();
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"1:one", "2:-", "3:\xD1\x82\xD1\x80\xD0\xB8"}));
    // Eof stays true after the loop, so a further test reads no row.
    EXPECT_TRUE(query.Eof());
}

TEST_F(SqliteWrapperTest, EmptyResultAndScalarQueries) {
    SqliteQuery none = db.Query("SELECT id, name FROM t WHERE id > 10;");
    EXPECT_TRUE(none.Eof());
    EXPECT_EQ(none.ColumnCount(), 2);
    // A scalar query with no row throws rather than answering 0.
    EXPECT_TRUE(ThrowsSqlite([&] { db.QueryInt("SELECT id FROM t WHERE id > 10;"); }, 1000,
                             "CPPSQLITE_ERROR[1000]: Invalid scalar query"));
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM t;"), 3);
    // A NULL value reads as 0.
    EXPECT_EQ(db.QueryInt("SELECT n FROM t WHERE id = 2;"), 0);  // NULL
    // The text '42abc' reads as 42 from its leading digits.
    EXPECT_EQ(db.QueryInt("SELECT '42abc';"), 42);
}

TEST_F(SqliteWrapperTest, FieldsByIndexAndNameWithDefaults) {
    SqliteQuery query = db.Query("SELECT id, name, n FROM t WHERE id = 2;");
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.FieldIndex("n"), 2);
    EXPECT_TRUE(query.IsNull(1));
    EXPECT_EQ(query.FieldType(1), SQLITE_NULL);
    // FieldText gives nullptr for NULL, while TextField maps a nullptr default to "".
    EXPECT_EQ(query.FieldText(1), nullptr);
    // A default applies only to NULL fields; the non-NULL id below reads as its value, 2.
    EXPECT_EQ(query.IntFieldByName("n", -1), -1);
    EXPECT_EQ(query.TextFieldByName("name", "dflt"), "dflt");
    EXPECT_EQ(query.TextField(1, nullptr), "");
    EXPECT_EQ(query.IntFieldByName("id", -1), 2);
    EXPECT_EQ(query.TextFieldByName("id"), "2");
}

TEST_F(SqliteWrapperTest, FieldAccessOutOfRangeOrUnknownThrows) {
    SqliteQuery query = db.Query("SELECT id, name FROM t;");
    const std::vector<std::function<void()>> badIndex = {
        [&] { query.FieldText(-1); },   [&] { query.FieldText(2); },
        [&] { query.FieldType(2); },    [&] { query.IsNull(-1); },
        [&] { query.IntField(2, 0); },  [&] { query.TextField(-1); },
    };
    for (size_t i = 0; i < badIndex.size(); ++i) {
        EXPECT_TRUE(ThrowsSqlite(badIndex[i], 1000, kBadIndex)) << "use " << i;
    }
    // Name lookup is exact-case ("ID" fails for column id), and a null name throws the same error.
    for (const char* name : {"ID", "nope", static_cast<const char*>(nullptr)}) {
        EXPECT_TRUE(ThrowsSqlite([&] { query.FieldIndex(name); }, 1000, kBadName))
            << (name ? name : "(null)");
    }
    SqliteQuery empty;
    // A default-constructed query has no statement, so even Eof throws.
    EXPECT_TRUE(ThrowsSqlite([&] { empty.Eof(); }, 1000, kNoStatement));
    EXPECT_TRUE(ThrowsSqlite([&] { empty.NextRow(); }, 1000, kNoStatement));
    EXPECT_TRUE(ThrowsSqlite([&] { empty.FieldText(0); }, 1000, kNoStatement));
}

TEST_F(SqliteWrapperTest, FailingStepFinalizesAndReportsConnectionText) {
    EXPECT_TRUE(ThrowsSqlite([&] { db.Query("SELECT abs(-9223372036854775808);"); }, 1,
                             "SQLITE_ERROR[1]: integer overflow"));

    db.Execute("INSERT INTO t VALUES (4, 'min', -9223372036854775808);");
    SqliteQuery query;
    query = db.Query("SELECT abs(n) FROM t WHERE n IS NOT NULL ORDER BY id;");
    // The first row is stepped by Query itself; the NextRow below reaches id 3, and the one after
    // fails on id 4, whose abs overflows.
    ASSERT_FALSE(query.Eof());  // id 1
    query.NextRow();            // id 3; id 4 overflows
    EXPECT_TRUE(ThrowsSqlite([&] { query.NextRow(); }, 1, "SQLITE_ERROR[1]: integer overflow"));
    // After the failing step, the query has finalized its statement, so later use throws
    // kNoStatement.
    EXPECT_TRUE(ThrowsSqlite([&] { query.Eof(); }, 1000, kNoStatement));
    // Nothing of the failed statement lingers: the table can be dropped.
    db.Execute("DROP TABLE t;");
}

TEST_F(SqliteWrapperTest, AssignmentReleasesOldStatementAndEmptiesSource) {
    SqliteQuery query = db.Query("SELECT id FROM t;");
    ASSERT_FALSE(query.Eof());
    // A statement in progress keeps its table from being dropped.
    EXPECT_TRUE(ThrowsSqlite([&] { db.Execute("DROP TABLE t;"); }, 6,
                             "SQLITE_LOCKED[6]: database table is locked"));
    // Assigning a new query releases the old statement; the DROP at the end succeeds only because
    // nothing on t remains open.
    query = db.Query("SELECT 7;");
    EXPECT_EQ(query.IntField(0), 7);

    SqliteQuery other;
    other.Assign(query);
    // Assign moves the statement, leaving the source empty rather than sharing it.
    EXPECT_TRUE(ThrowsSqlite([&] { query.Eof(); }, 1000, kNoStatement));
    EXPECT_EQ(other.IntField(0), 7);
    SqliteQuery moved(std::move(other));
    EXPECT_EQ(moved.IntField(0), 7);
    db.Execute("DROP TABLE t;");
}

TEST_F(SqliteWrapperTest, BlobStatementRunsTwiceAndReadsBackAsUtf8) {
    db.Execute("CREATE TABLE b (id INTEGER PRIMARY KEY, data BLOB);");
    SqliteStatement insert = db.Prepare("INSERT INTO b (data) VALUES (?);");
    const std::wstring texts[] = {L"\u041f\u0440\u0438\u0432\u0435\u0442", L"hello"};
    for (const std::wstring& text : texts) {
        // The length is in bytes: with the 2-byte wchar_t used here, the 6-character text binds 12
        // bytes.
        insert.BindBlob(1, text.data(), static_cast<int>(text.size() * sizeof(wchar_t)));
        // Execute returns the changed-row count and resets the statement, so the loop reuses it
        // with a new blob.
        EXPECT_EQ(insert.Execute(), 1);
    }
    // BLOBs of UTF-16LE code units come back as UTF-8 text from a UTF-16 file.
    SqliteTable table = db.QueryTable("SELECT data FROM b ORDER BY id;");
    ASSERT_EQ(table.RowCount(), 2);
    SqliteQuery query = db.Query("SELECT data FROM b ORDER BY id;");
    for (const std::wstring& text : texts) {
        ASSERT_FALSE(query.Eof());
        EXPECT_EQ(AnsiToWide(query.TextField(0), CP_UTF8), text);
        query.NextRow();
    }
    // The statement has one parameter, so index 2 fails with SQLITE_RANGE.
    EXPECT_TRUE(ThrowsSqlite([&] { insert.BindBlob(2, "x", 1); }, 25,
                             "SQLITE_RANGE[25]: Error binding blob param"));
}

TEST_F(SqliteWrapperTest, FailedStatementIsResetAndRunsAgain) {
    db.Execute("CREATE TABLE u (id INTEGER PRIMARY KEY, data BLOB);");
    SqliteStatement insert = db.Prepare("INSERT INTO u (id, data) VALUES (1, ?);");
    insert.BindBlob(1, "a", 1);
    EXPECT_EQ(insert.Execute(), 1);
    // The second run repeats id 1 and fails the unique constraint.
    EXPECT_TRUE(ThrowsSqlite([&] { insert.Execute(); }, 19,
                             "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: u.id"));
    db.Execute("DELETE FROM u;");
    // The failed statement was reset and keeps its bound blob, so it runs again without another
    // Prepare once the conflicting row is gone.
    EXPECT_EQ(insert.Execute(), 1);

    insert.Finalize();
    EXPECT_TRUE(ThrowsSqlite([&] { insert.Execute(); }, 1000, kNoStatement));
    SqliteStatement unprepared;
    // A default-constructed statement has no connection, so it reports kNotOpen rather than
    // kNoStatement.
    EXPECT_TRUE(ThrowsSqlite([&] { unprepared.Execute(); }, 1000, kNotOpen));
}

TEST_F(SqliteWrapperTest, TableHoldsHeaderRowsAndNulls) {
    SqliteTable table;
    table = db.QueryTable("SELECT id, name FROM t ORDER BY id;");
    EXPECT_EQ(table.ColumnCount(), 2);
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_STREQ(table.FieldText(0), "1");  // row 0 after the query
    // SetRow picks the row later reads use; valid rows run from 0 to RowCount() - 1, here 0 to 2.
    table.SetRow(1);
    EXPECT_TRUE(table.IsNullByName("name"));
    EXPECT_EQ(table.FieldTextByName("name"), nullptr);
    EXPECT_EQ(table.TextFieldByName("name", "dflt"), "dflt");
    EXPECT_EQ(table.IntFieldByName("id", -1), 2);
    table.SetRow(2);
    EXPECT_EQ(table.TextField(1), "\xD1\x82\xD1\x80\xD0\xB8");

    for (int row : {-1, 3}) {
        EXPECT_TRUE(ThrowsSqlite([&] { table.SetRow(row); }, 1000, kBadRow)) << row;
    }
    for (int column : {-1, 2}) {
        EXPECT_TRUE(ThrowsSqlite([&] { table.FieldText(column); }, 1000, kBadIndex)) << column;
    }
    for (const char* name : {"ID", static_cast<const char*>(nullptr)}) {
        EXPECT_TRUE(ThrowsSqlite([&] { table.FieldTextByName(name); }, 1000, kBadName));
    }
}

TEST_F(SqliteWrapperTest, TableWithoutRowsOrResults) {
    SqliteTable none = db.QueryTable("SELECT id FROM t WHERE id > 10;");
    EXPECT_EQ(none.RowCount(), 0);
    EXPECT_TRUE(ThrowsSqlite([&] { none.SetRow(0); }, 1000, kBadRow));

    // The moved-from table keeps no results, so its next use throws kNoResults.
    SqliteTable moved(std::move(none));
    EXPECT_EQ(moved.RowCount(), 0);
    EXPECT_TRUE(ThrowsSqlite([&] { none.RowCount(); }, 1000, kNoResults));
    SqliteTable empty;
    EXPECT_TRUE(ThrowsSqlite([&] { empty.ColumnCount(); }, 1000, kNoResults));
    EXPECT_TRUE(ThrowsSqlite([&] { empty.FieldText(0); }, 1000, kNoResults));
    EXPECT_TRUE(ThrowsSqlite([&] { db.QueryTable("SELECT * FROM missing;"); }, 1,
                             "SQLITE_ERROR[1]: no such table: missing"));
}

TEST_F(SqliteWrapperTest, ReassignedTablesReleaseTheirResultsOnce) {
    // The first fetch warms SQLite's caches, so the measurement below counts only the result
    // tables.
    db.QueryTable("SELECT * FROM t;");  // the schema and pages are cached from here on
    const sqlite3_int64 before = sqlite3_memory_used();
    {
        SqliteTable table = db.QueryTable("SELECT * FROM t;");
        SqliteTable other = db.QueryTable("SELECT id FROM t;");
        // The move frees table's three-column result. The two Assign calls then pass the
        // one-column result out and back; the count returning to its start shows that each result
        // was freed once.
        table = std::move(other);
        other.Assign(table);
        table.Assign(other);
        EXPECT_EQ(table.ColumnCount(), 1);
    }
    EXPECT_EQ(sqlite3_memory_used(), before);
}

TEST_F(SqliteWrapperTest, TableExistsTakesNameAsValueOnly) {
    EXPECT_TRUE(db.TableExists("t"));
    EXPECT_FALSE(db.TableExists("T2"));
    // The name is matched as a value: a name holding quotes matches no table.
    EXPECT_FALSE(db.TableExists("x' or name='t"));
}

TEST_F(SqliteWrapperTest, CommittedTransactionKeepsRows) {
    {
        SqliteTransaction transaction(db);
        EXPECT_TRUE(db.InTransaction());
        db.Execute("INSERT INTO t VALUES (4, 'four', 40);");
        transaction.Commit();
        // Commit ends the transaction at once, before the object leaves scope.
        EXPECT_FALSE(db.InTransaction());
    }
    EXPECT_EQ(Count("t"), 4);
}

TEST_F(SqliteWrapperTest, FailingStatementRollsTransactionBack) {
    db.Execute(
        "CREATE TRIGGER veto BEFORE INSERT ON t WHEN NEW.n = 13 "
        "BEGIN SELECT RAISE(ABORT, 'boom'); END;");
    EXPECT_TRUE(ThrowsSqlite(
        [&] {
            SqliteTransaction transaction(db);
            db.Execute("UPDATE t SET name = 'changed';");
            db.Execute("INSERT INTO t VALUES (4, 'four', 40);");
            // The trigger aborts the INSERT with n = 13. The exception leaves the scope without
            // Commit, and the whole transaction, including the UPDATE, is rolled back.
            db.Execute("INSERT INTO t VALUES (5, 'five', 13);");
            transaction.Commit();
        },
        19, "SQLITE_CONSTRAINT[19]: boom"));
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Count("t"), 3);
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM t WHERE name = 'changed';"), 0);
    // A new BEGIN succeeds, so the failed transaction left nothing open.
    SqliteTransaction next(db);  // BEGIN works: nothing was left open
    next.Commit();
}

TEST_F(SqliteWrapperTest, FailingCommitRollsTransactionBack) {
    db.Execute(
        "PRAGMA foreign_keys = ON;"
        "CREATE TABLE child (id INTEGER PRIMARY KEY, parent INTEGER "
        "REFERENCES t(id) DEFERRABLE INITIALLY DEFERRED);");
    EXPECT_TRUE(ThrowsSqlite(
        [&] {
            SqliteTransaction transaction(db);
            db.Execute("INSERT INTO child VALUES (1, 1);");
            // With a deferred foreign key, the missing parent 99 is only detected at COMMIT. A
            // failing Commit still rolls back, leaving child empty.
            db.Execute("INSERT INTO child VALUES (2, 99);");
            transaction.Commit();
        },
        19, "SQLITE_CONSTRAINT[19]: FOREIGN KEY constraint failed"));
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Count("child"), 0);
    SqliteTransaction next(db);
    next.Commit();
}

TEST_F(SqliteWrapperTest, InnerTransactionJoinsOuterOne) {
    {
        SqliteTransaction outer(db);
        {
            SqliteTransaction inner(db);
            db.Execute("INSERT INTO t VALUES (4, 'four', 40);");
            // The inner Commit does not end the outer transaction.
            inner.Commit();
            EXPECT_TRUE(db.InTransaction());
        }
        EXPECT_TRUE(db.InTransaction());
    }  // the outer one ends without Commit
    // Ending the outer transaction without Commit also undoes the insert that the inner one
    // committed.
    EXPECT_EQ(Count("t"), 3);
}

TEST_F(SqliteWrapperTest, FormattedStatementKeepsLongTextsAndApostrophes) {
    const std::wstring title = L"It's \u00ab" + std::wstring(5000, L'\u0436') + L"\u00bb";
    const std::string sql = FormatSql("INSERT INTO t (id, name, n) VALUES (%d, '%s', %i);", 9,
                                      WideToAnsi(title, CP_UTF8).c_str(), -1);
    // 5000 two-byte UTF-8 characters alone give 10000 bytes, so the check shows the long text is
    // not truncated.
    EXPECT_GT(sql.size(), 10000u);
    EXPECT_EQ(db.Execute(sql), 1);
    SqliteQuery query = db.Query(FormatSql("SELECT name, n FROM t WHERE id=%d;", 9));
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(AnsiToWide(query.TextField(0), CP_UTF8), title);
    EXPECT_EQ(query.IntField(1), -1);
    EXPECT_EQ(FormatSql("select NeedUpdate from Article WHERE Base_Id=%d;", 42),
              "select NeedUpdate from Article WHERE Base_Id=42;");
}

// Bare %s, %d, %i, %u and %% are put in without the C library; every other
// conversion goes through it. Both must give what the library gives.
TEST(FormatSqlTest, ValuesComeOutAsTheCLibraryPrintsThem) {
    const std::string longText(5000, '\xD0');
    const char* const missing = std::getenv("NORVALE_NO_SUCH_VARIABLE");  // nullptr, unknown to the compiler
    char library[64];
    // C does not define printf output for a null %s, so the expected text is whatever this C
    // library prints.
    std::snprintf(library, sizeof library, "'%s'", missing);
    const struct {
        std::string formatted;
        std::string expected;
    } cases[] = {
        {FormatSql("%d|%i|%u|%d", INT_MIN, INT_MAX, UINT_MAX, 0), "-2147483648|2147483647|4294967295|0"},
        {FormatSql("%s", ""), ""},
        {FormatSql("100%% of '%s'%%", "a"), "100% of 'a'%"},
        {FormatSql("INSERT INTO t VALUES (%i,'%s','%s');", -7, longText.c_str(), "&quote;"),
         "INSERT INTO t VALUES (-7,'" + longText + "','&quote;');"},
        {FormatSql("'%s'", missing), library},
        // Through the C library.
        {FormatSql("%.2f '%s' %5d|%x|%c", 1.5, "b", 42, 255u, 'z'), "1.50 'b'    42|ff|z"},
        {FormatSql("%s %ld", longText.c_str(), 3L), longText + " 3"},
    };
    // Each case's formatted string must equal its expected text byte for byte.
    for (const auto& c : cases) EXPECT_EQ(c.formatted, c.expected);
}

}  // namespace
