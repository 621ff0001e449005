// The shut-down purge of the articles that no list holds: their rows go in
// one transaction, their text files after it has been committed, so that a
// purge that fails and is rolled back never leaves rows whose texts are
// gone. The theme-list merge deletes articles the same way.
//
// What the purge takes: every article whose Links fell below 1, and every
// article that the full-article import stored outside all lists (a related
// article, or one fetched again after its lists dropped it: it has its own
// link but no membership row) unless an article that a list holds names it
// as related. Without the second rule such articles and their "\data\d"
// files would pile up for ever. The article the reader has open is never
// deleted.
#include "store/DbManager.h"

#include "core/ArticleFiles.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/SqlFormat.h"

#include <windows.h>

#include <vector>

namespace {

// Articles with a link of their own and no membership row that no held
// article (a list's member with Links above 0) names among its related ones.
const char kUnheldArticles[] =
    "WITH Held(Base_Id) AS (SELECT Base_Id FROM Article WHERE Links>=1 AND Base_Id IN ("
    "SELECT Base_Id FROM News UNION ALL SELECT Base_Id FROM Rubrics UNION ALL "
    "SELECT Base_Id FROM Theme UNION ALL SELECT Base_Id FROM Issues)) "
    "SELECT Base_Id FROM Article WHERE Links>=1 AND Base_Id NOT IN Held AND "
    "Base_Id NOT IN (SELECT Pager FROM Pagers WHERE Article_ID IN Held);";

}  // namespace

void DbManager::PurgeUnlinkedArticles() {
    // Without the folder the texts could not be found: everything waits for
    // the next shut-down.
    if (GetOptions().ProgramFolderFor(L"ReleaseDbManager").empty()) return;
    std::vector<int32_t> purged;
    {
        LockedTransaction transaction = BeginMainTransaction();
        purged = DeleteArticlesListedBy("SELECT Base_Id FROM Article WHERE Links<1;");
        const std::vector<int32_t> unheld = DeleteArticlesListedBy(kUnheldArticles);
        purged.insert(purged.end(), unheld.begin(), unheld.end());
        // Themes of articles deleted before they went with their article.
        mainDb.Execute("DELETE FROM DocThemes WHERE Article_ID NOT IN (SELECT Base_Id FROM Article);");
        transaction.Commit();
    }
    DeleteArticleTexts(purged);
}

std::vector<int32_t> DbManager::DeleteArticlesListedBy(const char* query) {
    // Deleted under the reader's eyes, the open article would lose its text.
    const int32_t shown = g_CurrentArticle.Get().id;
    std::vector<int32_t> deleted;
    SqliteTable articles = mainDb.QueryTable(query);
    for (int row = 0; row < articles.RowCount(); ++row) {
        articles.SetRow(row);
        const int32_t id = articles.IntField(0);
        if (id != 0 && id == shown) continue;
        DeleteArticleRows(id);
        deleted.push_back(id);
    }
    return deleted;
}

void DbManager::DeleteArticleRows(int32_t articleId) {
    // The photos of the article's gallery stay: the gallery is not its own.
    mainDb.Execute(FormatSql("DELETE  FROM Article WHERE Base_ID = %i;", articleId));
    mainDb.Execute(FormatSql("DELETE  FROM Content WHERE Base_ID = %i;", articleId));
    mainDb.Execute(FormatSql("DELETE  FROM News WHERE Base_ID = %i;", articleId));
    mainDb.Execute(FormatSql("DELETE  FROM Rubrics WHERE Base_ID = %i;", articleId));
    mainDb.Execute(FormatSql("DELETE  FROM Theme WHERE Base_ID = %i;", articleId));
    mainDb.Execute(FormatSql("DELETE  FROM Issues WHERE Base_ID = %i;", articleId));
    mainDb.Execute(FormatSql("DELETE FROM Pagers WHERE Article_ID = %i;", articleId));
    mainDb.Execute(FormatSql("DELETE FROM DocThemes WHERE Article_ID = %i;", articleId));
}

void DbManager::DeleteArticleTexts(const std::vector<int32_t>& articleIds) {
    for (const int32_t id : articleIds) {
        // A missing file is no error.
        DeleteFileW(ArticleTextPath(id).c_str());
    }
}
