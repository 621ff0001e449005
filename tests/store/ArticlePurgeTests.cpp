#include "StoreTestSupport.h"

#include "core/Globals.h"
#include "core/Options.h"
#include "core/SqlFormat.h"
#include "core/SqliteException.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

namespace {

const char* const kArticleTables[] = {"Article", "Content", "News", "Rubrics", "Theme", "Issues"};

// Articles 11 (Links 0) and 12 (Links -1) are held by no list; 13 (Links 1)
// and 14 (Links NULL) are kept. Each has a row in every table and a text file.
class ArticlePurge : public ::testing::Test {
protected:
    void SetUp() override {
        GetDbManager()->OpenMainDatabase(folder.MainDatabase());
        SqliteDb main;
        main.Open(folder.MainDatabase());
        main.Execute("INSERT INTO Article (Base_Id, Links) VALUES (11, 0), (12, -1), (13, 1), (14, NULL);");
        for (int id = 11; id <= 14; ++id) {
            main.Execute(FormatSql("INSERT INTO Content (Base_Id, Title) VALUES (%d, 'title');"
                                   "INSERT INTO News (Base_Id, Rubric_Id) VALUES (%d, 3);"
                                   "INSERT INTO Rubrics (Base_Id, Rubric_ID) VALUES (%d, 3);"
                                   "INSERT INTO Theme (Base_Id, Theme_ID) VALUES (%d, 4);"
                                   "INSERT INTO Issues (Base_Id, Issue_ID) VALUES (%d, 5);"
                                   "INSERT INTO Pagers (Article_ID, Pager) VALUES (%d, 13);"
                                   "INSERT INTO DocThemes (Article_ID, Theme_ID) VALUES (%d, 4);",
                                   id, id, id, id, id, id, id));
            folder.scratch.WriteBytes(L"data\\d" + std::to_wstring(id), "text");
        }
    }

    void TearDown() override { ReleaseDbManager(); }

    // "Table:id,id" for every table, in a fixed order.
    std::vector<std::string> Contents() {
        SqliteDb main;
        main.Open(folder.MainDatabase());
        std::vector<std::string> contents;
        for (const char* table : kArticleTables) {
            contents.push_back(std::string(table) + ":" +
                               Column(main, FormatSql("SELECT group_concat(Base_Id) FROM (SELECT Base_Id "
                                                      "FROM %s ORDER BY Base_Id);", table))[0]);
        }
        for (const char* table : {"Pagers", "DocThemes"}) {
            contents.push_back(std::string(table) + ":" +
                               Column(main, FormatSql("SELECT group_concat(Article_ID) FROM (SELECT "
                                                      "Article_ID FROM %s ORDER BY Article_ID);", table))[0]);
        }
        return contents;
    }

    MessageBoxRecorder boxes;
    ProgramFolder folder;
};

TEST_F(ArticlePurge, RemovesUnlinkedArticlesWithTheirFilesAndKeepsTheRest) {
    ReleaseDbManager();

    EXPECT_EQ(Contents(), (std::vector<std::string>{"Article:13,14", "Content:13,14", "News:13,14",
                                                    "Rubrics:13,14", "Theme:13,14", "Issues:13,14",
                                                    "Pagers:13,14", "DocThemes:13,14"}));
    EXPECT_FALSE(folder.scratch.Exists(L"data\\d11"));
    EXPECT_FALSE(folder.scratch.Exists(L"data\\d12"));
    EXPECT_TRUE(folder.scratch.Exists(L"data\\d13"));
    EXPECT_TRUE(folder.scratch.Exists(L"data\\d14"));
    EXPECT_TRUE(LockIsFree(g_MainDbLock));

    // The next start finds the same database, and the new manager is unopened
    // until it opens it.
    try {
        GetDbManager()->IsUpdateNeeded(13);
        ADD_FAILURE() << "a released manager kept its connection";
    } catch (const CppSQLite3Exception& error) {
        EXPECT_STREQ(error.Message(), "CPPSQLITE_ERROR[1000]: Database not open");
    }
    GetDbManager()->OpenMainDatabase(folder.MainDatabase());
    EXPECT_EQ(GetDbManager()->IsUpdateNeeded(11), 1);
}

// A stored file holds themes of articles that earlier purges deleted without
// them; the next purge clears them, and the kept articles keep theirs.
TEST_F(ArticlePurge, ClearsThemesThatOutlivedTheirArticles) {
    {
        SqliteDb main;
        main.Open(folder.MainDatabase());
        main.Execute("INSERT INTO DocThemes (Article_ID, Theme_ID) VALUES (90, 4), (91, 4), (13, 5);");
    }
    ReleaseDbManager();
    EXPECT_EQ(Contents().back(), "DocThemes:13,13,14");
}

TEST_F(ArticlePurge, MissingTextFileIsNoError) {
    DeleteFileW(folder.ArticleText(11).c_str());
    ReleaseDbManager();
    EXPECT_EQ(Contents()[0], "Article:13,14");
    EXPECT_FALSE(folder.scratch.Exists(L"data\\d12"));
}

// A statement that fails half-way through the second article: nothing of the
// purge stays, no text file is deleted, and the lock is free for others.
TEST_F(ArticlePurge, FailureRollsBackAndKeepsTheFiles) {
    {
        SqliteDb main;
        main.Open(folder.MainDatabase());
        main.Execute("CREATE TRIGGER refuse BEFORE DELETE ON Pagers WHEN old.Article_ID = 12 "
                     "BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    }
    const std::vector<std::string> before = Contents();

    ReleaseDbManager();

    EXPECT_EQ(Contents(), before);
    for (int id = 11; id <= 14; ++id) EXPECT_TRUE(folder.scratch.Exists(L"data\\d" + std::to_wstring(id))) << id;
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
}

// Articles that the full-article import stored outside every list have a
// link of their own and no membership row: without a rule of their own they
// and their texts would stay for ever.
TEST_F(ArticlePurge, ArticlesOutsideEveryListGoUnlessAHeldArticleNamesThemOrTheyAreOpen) {
    {
        SqliteDb main;
        main.Open(folder.MainDatabase());
        main.Execute("INSERT INTO Article (Base_Id, Links) VALUES (21, 1), (22, 1), (23, 1), (24, 2), (25, 1);"
                     "INSERT INTO Content (Base_Id, Title) VALUES (21, 't'), (22, 't'), (23, 't'), (24, 't'), (25, 't');"
                     // 13 is held and names 21; 21 (not held) names 22.
                     "INSERT INTO Pagers (Article_ID, Pager) VALUES (13, 21), (21, 22);");
    }
    for (int id = 21; id <= 25; ++id) folder.scratch.WriteBytes(L"data\\d" + std::to_wstring(id), "text");
    ArticleRecord open;
    open.id = 25;
    g_CurrentArticle.Set(std::move(open));

    ReleaseDbManager();
    g_CurrentArticle.Set(ArticleRecord());

    EXPECT_EQ(Contents()[0], "Article:13,14,21,25");
    EXPECT_EQ(Contents()[1], "Content:13,14,21,25");
    for (const int id : {21, 25}) EXPECT_TRUE(folder.scratch.Exists(L"data\\d" + std::to_wstring(id))) << id;
    for (const int id : {22, 23, 24}) EXPECT_FALSE(folder.scratch.Exists(L"data\\d" + std::to_wstring(id))) << id;
}

// Without the program folder the texts cannot be found: nothing is purged,
// rather than rows going while their files stay.
TEST_F(ArticlePurge, WithoutAProgramFolderNothingIsPurged) {
    const std::vector<std::string> before = Contents();
    GetOptions().SetProgramFolder(L"");
    ReleaseDbManager();
    GetOptions().SetProgramFolder(folder.Path());
    EXPECT_EQ(Contents(), before);
    for (int id = 11; id <= 14; ++id) EXPECT_TRUE(folder.scratch.Exists(L"data\\d" + std::to_wstring(id))) << id;
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
}

TEST(ArticlePurgeWithoutDatabase, ManagerIsDestroyedAllTheSame) {
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    GetDbManager()->OpenMainDatabase(folder.Path() + L"\\missing\\database.db");
    ReleaseDbManager();
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
    // Nothing is left to release.
    ReleaseDbManager();
}

}  // namespace
