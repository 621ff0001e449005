// The shut-down purge of the articles that no list holds any more (Links
// below 1): their rows go in one transaction, their text files after it has
// been committed, so that a purge that fails and is rolled back never leaves
// rows whose texts are gone. The theme-list merge deletes articles the same
// way.
#include "store/DbManager.h"

#include "core/Options.h"
#include "core/SqlFormat.h"

#include <windows.h>

#include <vector>

void DbManager::PurgeUnlinkedArticles() {
    std::vector<int32_t> purged;
    {
        LockedTransaction transaction = BeginMainTransaction();
        purged = DeleteArticlesListedBy("SELECT Base_Id FROM Article WHERE Links<1;");
        transaction.Commit();
    }
    DeleteArticleTexts(purged);
}

std::vector<int32_t> DbManager::DeleteArticlesListedBy(const char* query) {
    std::vector<int32_t> deleted;
    SqliteTable articles = mainDb.QueryTable(query);
    for (int row = 0; row < articles.RowCount(); ++row) {
        articles.SetRow(row);
        const int32_t id = articles.IntField(0);
        DeleteArticleRows(id);
        deleted.push_back(id);
    }
    return deleted;
}

void DbManager::DeleteArticleRows(int32_t articleId) {
    // The article's DocThemes rows and its gallery's photos stay.
    mainDb.Execute(FormatSql("DELETE  FROM Article WHERE Base_ID = %i;", articleId));
    mainDb.Execute(FormatSql("DELETE  FROM Content WHERE Base_ID = %i;", articleId));
    mainDb.Execute(FormatSql("DELETE  FROM News WHERE Base_ID = %i;", articleId));
    mainDb.Execute(FormatSql("DELETE  FROM Rubrics WHERE Base_ID = %i;", articleId));
    mainDb.Execute(FormatSql("DELETE  FROM Theme WHERE Base_ID = %i;", articleId));
    mainDb.Execute(FormatSql("DELETE  FROM Issues WHERE Base_ID = %i;", articleId));
    mainDb.Execute(FormatSql("DELETE FROM Pagers WHERE Article_ID = %i;", articleId));
}

void DbManager::DeleteArticleTexts(const std::vector<int32_t>& articleIds) {
    const std::wstring textFolder = GetOptions().ProgramFolder() + L"\\data\\d";
    for (const int32_t id : articleIds) {
        // A missing file is no error.
        DeleteFileW((textFolder + std::to_wstring(id)).c_str());
    }
}
