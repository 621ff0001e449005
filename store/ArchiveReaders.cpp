// The readers of the archive section, and the summary of an article that
// the archive stores. The archive keeps its dates in code page 1251 and its
// other texts in UTF-8; a stored date is already a display date.
#include "store/DbManager.h"

#include "core/DateTime.h"
#include "core/Globals.h"
#include "core/SqlFormat.h"
#include "core/TextUtils.h"
#include "store/ColumnText.h"

namespace {

// Converts a date column stored in code page 1251 into wide text, for the Docs and Galery dates.
std::wstring ArchiveDate(const std::string& text) { return AnsiToWide(text, 1251); }

}  // namespace

// item.id is zeroed first, so a miss shows in the id as well as in the 0 returned. An article is
// found only with a content row of the same base_id and links above 0. The columns are aliased so
// that the fields below are read by those names.
int32_t DbManager::ReadArticleSummary(int32_t articleId, ListItem& item) {
    item.id = 0;
    CLockHolder hold(g_MainDbLock);
    SqliteQuery row = mainDb.Query(FormatSql(
        "SELECT article.Date AS DATE, content.Title AS TITLE, content.subtitle AS SUBTITLE,  "
        "content.url_thumb AS IMGURL, article.Rubric AS RUBRIC  FROM article,content WHERE "
        "article.base_id=%d and content.base_id = article.base_id and article.links > 0; ",
        articleId));
    if (row.Eof()) return 0;
    item.id = articleId;
    // The main database's date is UTF-8 text that FormatServerDate turns into a display date.
    item.date = FormatServerDate(Utf8Text(row.TextFieldByName("DATE")));
    item.title = DecodedText(row.TextFieldByName("TITLE"));
    item.subtitle = DecodedText(row.TextFieldByName("SUBTITLE"));
    item.thumbUrl = Utf8Text(row.TextFieldByName("IMGURL"));
    item.rubricId = row.IntFieldByName("RUBRIC");
    return 1;
}

// Appends to items without clearing them, newest id first. The whole result is read into a table
// and walked row by row with SetRow.
void DbManager::ReadArchivedDocs(std::vector<ListItem>& items) {
    CLockHolder hold(archiveDbLock);
    SqliteTable rows = archiveDb.QueryTable("SELECT * FROM Docs ORDER BY id DESC;");
    for (int row = 0; row < rows.RowCount(); ++row) {
        rows.SetRow(row);
        ListItem item;
        item.id = rows.IntFieldByName("DocId");
        item.date = ArchiveDate(rows.TextFieldByName("Date"));
        item.title = DecodedText(rows.TextFieldByName("Title"));
        item.subtitle = DecodedText(rows.TextFieldByName("SubTitle"));
        item.thumbUrl = Utf8Text(rows.TextFieldByName("Thumb"));
        item.rubricId = rows.IntFieldByName("RubricID");
        items.push_back(std::move(item));
    }
}

// Only galleries saved on their own (DocId 0) are listed; rows kept for a saved article are left
// out. Results are appended.
void DbManager::ReadArchivedGalleries(std::vector<ArchivedGallery>& galleries) {
    CLockHolder hold(archiveDbLock);
    SqliteTable rows = archiveDb.QueryTable("SELECT * FROM Galery WHERE DocId=0 ORDER BY id DESC;");
    for (int row = 0; row < rows.RowCount(); ++row) {
        rows.SetRow(row);
        ArchivedGallery gallery;
        gallery.galleryId = rows.IntFieldByName("GalId");
        gallery.name = Utf8Text(rows.TextFieldByName("Name"));
        gallery.comment = Utf8Text(rows.TextFieldByName("Comment"));
        gallery.date = ArchiveDate(rows.TextFieldByName("Date"));
        gallery.thumbPath = Utf8Text(rows.TextFieldByName("ThumbPath"));
        gallery.count = rows.IntFieldByName("Count");
        galleries.push_back(std::move(gallery));
    }
}

void DbManager::ReadArchivedPhotos(int32_t galleryId, std::vector<PhotoRecord>& photos) {
    CLockHolder hold(archiveDbLock);
    SqliteTable rows = archiveDb.QueryTable(FormatSql("SELECT * FROM Photos WHERE GalId=%d ORDER BY ID;", galleryId));
    for (int row = 0; row < rows.RowCount(); ++row) {
        rows.SetRow(row);
        PhotoRecord photo;
        photo.galleryId = galleryId;
        // order is the row's index in ID order, counted from 0; for example, the third photo gets
        // 2.
        photo.order = row;
        photo.bigPicUrl = AnsiToWide(rows.TextFieldByName("Url"), 1251);
        photo.owner = Utf8Text(rows.TextFieldByName("Autor"));
        photo.comment = Utf8Text(rows.TextFieldByName("Comment"));
        photos.push_back(std::move(photo));
    }
}

// article.id is zeroed first and 0 is returned when no Docs row has this DocId. The row's Thumb
// column fills innerUrl.
int32_t DbManager::ReadArchivedDoc(int32_t docId, ArticleRecord& article) {
    article.id = 0;
    CLockHolder hold(archiveDbLock);
    SqliteQuery row = archiveDb.Query(FormatSql("SELECT * FROM Docs WHERE DocId=%d;", docId));
    if (row.Eof()) return 0;
    article.id = row.IntFieldByName("DocId");
    article.date = FormatServerDate(ArchiveDate(row.TextFieldByName("Date")));
    article.title = DecodedText(row.TextFieldByName("Title"));
    article.subtitle = DecodedText(row.TextFieldByName("SubTitle"));
    article.innerUrl = Utf8Text(row.TextFieldByName("Thumb"));
    return 1;
}
