// The shut-down purge of the articles that no list holds any more (Links
// below 1): their rows go in one transaction, their text files after it has
// been committed, so that a purge that fails and is rolled back never leaves
// rows whose texts are gone.
#include "store/DbManager.h"

#include "core/Options.h"
#include "core/SqlFormat.h"

#include <windows.h>

#include <vector>

void DbManager::PurgeUnlinkedArticles() {
    std::vector<int32_t> purged;
    {
        LockedTransaction transaction = BeginMainTransaction();
        SqliteTable unlinked = mainDb.QueryTable("SELECT Base_Id FROM Article WHERE Links<1;");
        for (int row = 0; row < unlinked.RowCount(); ++row) {
            unlinked.SetRow(row);
            const int32_t id = unlinked.IntField(0);
            // The article's DocThemes rows and its gallery's photos stay.
            mainDb.Execute(FormatSql("DELETE  FROM Article WHERE Base_ID = %i;", id));
            mainDb.Execute(FormatSql("DELETE  FROM Content WHERE Base_ID = %i;", id));
            mainDb.Execute(FormatSql("DELETE  FROM News WHERE Base_ID = %i;", id));
            mainDb.Execute(FormatSql("DELETE  FROM Rubrics WHERE Base_ID = %i;", id));
            mainDb.Execute(FormatSql("DELETE  FROM Theme WHERE Base_ID = %i;", id));
            mainDb.Execute(FormatSql("DELETE  FROM Issues WHERE Base_ID = %i;", id));
            mainDb.Execute(FormatSql("DELETE FROM Pagers WHERE Article_ID = %i;", id));
            purged.push_back(id);
        }
        transaction.Commit();
    }
    const std::wstring textFolder = GetOptions().ProgramFolder() + L"\\data\\d";
    for (const int32_t id : purged) {
        // A missing file is no error.
        DeleteFileW((textFolder + std::to_wstring(id)).c_str());
    }
}
