// Saving articles, galleries and photos to the archive, and deleting them.
//
// Rows: Docs (one per saved article), Galery (one per gallery saved on its
// own, DocId 0, and one per saved article that carries it) and Photos (by
// GalId, shared by all rows of the gallery). Dates and photo addresses and
// keys are stored in code page 1251, the other texts in UTF-8.
//
// Files: the article page "d" + id + ".html", written by the page builder
// before the article is saved, and pictures "i" + key + ".jpg" copied from
// the picture cache. A saved article names its thumbnail and its own
// picture (the one its page shows, gallery or not) in its Docs row. Several
// rows may name one picture (a gallery's thumbnail serves its standalone
// row and every article that carries it), so a picture is kept while a
// remaining row names it and its file deleted once none does, and a
// gallery's photos only once its last row is gone.
//
// Reads of the main database are made before the archive's lock is taken:
// no thread holds both locks at once.
#include "store/DbManager.h"

#include "core/ArticleFiles.h"
#include "core/Digest.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/SqlFormat.h"
#include "core/SqliteException.h"
#include "core/TextUtils.h"
#include "core/Trace.h"
#include "core/WholeFile.h"
#include "store/ColumnText.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <set>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) { return WideToAnsi(text, CP_UTF8); }
std::string Cp1251(const std::wstring& text) { return WideToAnsi(text, 1251); }

// The picture key of an address; an empty address has no picture.
std::wstring PictureKey(const std::wstring& url) {
    if (url.empty()) return std::wstring();
    return HexToWString(Crc32(url));
}

bool IsPictureKey(const std::wstring& key) {
    return key.size() == 8 && std::all_of(key.begin(), key.end(), [](wchar_t c) { return iswxdigit(c) != 0; });
}

bool AllDigits(const std::wstring& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// A saved page ("d" + id + ".html") or a saved picture ("i" + key + ".jpg")
// by its name in the archive's folder.
bool IsArchiveFileName(const std::wstring& name) {
    auto framed = [&name](const wchar_t* first, const wchar_t* last) {
        const size_t lastLength = wcslen(last);
        if (name.size() <= lastLength + 1 || name[0] != first[0]) return std::wstring();
        if (_wcsicmp(name.c_str() + name.size() - lastLength, last) != 0) return std::wstring();
        return name.substr(1, name.size() - 1 - lastLength);
    };
    return AllDigits(framed(L"d", L".html")) || IsPictureKey(framed(L"i", L".jpg"));
}

std::wstring ArchivedPictureFile(const std::wstring& key) {
    return GetOptions().DocumentsFolder() + L"\\i" + key + L".jpg";
}

// The archive's files live in the documents folder: without it an
// operation is refused (traced), and no file is made or deleted at the
// drive's root.
bool HasArchiveFolder(const wchar_t* operation) { return !GetOptions().DocumentsFolderFor(operation).empty(); }

// Copies the cached picture of the address into the archive; a picture that
// is not cached leaves no copy.
void CopyCachedPicture(const std::wstring& url) {
    const std::wstring key = PictureKey(url);
    if (key.empty()) return;
    const std::wstring programFolder = GetOptions().ProgramFolderFor(L"CopyCachedPicture");
    std::string bytes;
    if (programFolder.empty() || !ReadWholeFile(programFolder + L"\\data\\i" + key, bytes)) return;
    WriteWholeFile(ArchivedPictureFile(key), bytes);
}

// The keys of the pictures that remaining rows name: the photos (by their
// addresses too, as a row the gallery import added has no key yet while its
// picture may already be kept for an article), the thumbnails of saved
// articles, and the thumbnails of gallery rows that are saved on their own
// or whose article is still saved. Read once per operation: the archive's
// lock is held meanwhile.
std::set<std::wstring> PicturesInUse(SqliteDb& archive) {
    std::set<std::wstring> keys;
    for (SqliteQuery row = archive.Query("SELECT Path, Url FROM Photos;"); !row.Eof(); row.NextRow()) {
        keys.insert(AnsiToWide(row.TextField(0), 1251));
        keys.insert(PictureKey(AnsiToWide(row.TextField(1), 1251)));
    }
    for (SqliteQuery row = archive.Query("SELECT Thumb, Picture FROM Docs;"); !row.Eof(); row.NextRow()) {
        keys.insert(PictureKey(AnsiToWide(row.TextField(0), CP_UTF8)));
        keys.insert(PictureKey(AnsiToWide(row.TextField(1), CP_UTF8)));
    }
    for (SqliteQuery row = archive.Query(
             "SELECT ThumbPath FROM Galery WHERE DocId=0 OR DocId IN (SELECT DocId FROM Docs);");
         !row.Eof(); row.NextRow()) {
        keys.insert(PictureKey(AnsiToWide(row.TextField(0), CP_UTF8)));
    }
    return keys;
}

// Deletes the picture files that are no longer named by any row. Keys that
// are not eight hexadecimal digits name no file of ours.
void DeleteUnusedPictures(SqliteDb& archive, const std::set<std::wstring>& keys) {
    const std::set<std::wstring> inUse = PicturesInUse(archive);
    for (const std::wstring& key : keys) {
        if (!IsPictureKey(key) || inUse.count(key) > 0) continue;
        DeleteFileW(ArchivedPictureFile(key).c_str());
    }
}

// Stores one photo of an archived gallery (the archive's lock held).
int32_t StorePhoto(SqliteDb& archive, int32_t galleryId, const std::wstring& url, const std::wstring& author,
                   const std::wstring& comment) {
    if (archive.Query(FormatSql("SELECT GalId FROM Galery WHERE GalId=%d;", galleryId)).Eof()) return 0;
    CopyCachedPicture(url);
    const std::string address = Cp1251(url);
    const std::string key = Cp1251(PictureKey(url));
    const bool held =
        !archive.Query(FormatSql("SELECT * FROM Photos WHERE GalId=%d AND Url='%s';", galleryId, address.c_str()))
             .Eof();
    if (!held) {
        archive.Execute(FormatSql("INSERT INTO Photos (GalId,Url,Path,Autor,Comment) VALUES(%d, '%s', '%s', '%s', '%s');",
                                  galleryId, address.c_str(), key.c_str(), Utf8(author).c_str(),
                                  Utf8(comment).c_str()));
    } else {
        archive.Execute(FormatSql("UPDATE Photos SET Path='%s' WHERE GalId=%d AND Url='%s';", key.c_str(), galleryId,
                                  address.c_str()));
    }
    return 1;
}

}  // namespace

std::wstring ArchivedPicturePath(const std::wstring& url) {
    return ArchivedPictureFile(PictureKey(url));
}

int32_t DbManager::SaveArticleToArchive(int32_t articleId, int32_t fromSearch) {
    if (!HasArchiveFolder(L"SaveArticleToArchive")) return 0;
    if (IsDocArchived(articleId)) return 0;
    ListItem summary;
    if (ReadArticleSummary(articleId, summary) == 0) return 0;

    // An article opened from the search results has no stored thumbnail;
    // the result list names it.
    if (fromSearch != 0 && summary.thumbUrl.empty()) {
        summary.thumbUrl = g_SearchResults.Read([articleId](const std::vector<ListItem>& results) {
            for (const ListItem& result : results) {
                if (result.id == articleId) return result.thumbUrl;
            }
            return std::wstring();
        });
    }
    // The picture that the article's page shows is the article's own.
    ArticleRecord article;
    const bool read = ReadArticle(articleId, article) == 1;
    const std::wstring picture = read ? article.innerUrl : std::wstring();
    // The archive's row shows its own copies, offline too; what the cache
    // lacks is kept once it loads (KeepArchivedPicture).
    CopyCachedPicture(summary.thumbUrl);
    CopyCachedPicture(picture);

    {
        CLockHolder hold(archiveDbLock);
        if (!archiveDb.Query(FormatSql("SELECT DocId FROM Docs WHERE DocId=%d;", articleId)).Eof()) return 0;
        archiveDb.Execute(FormatSql(
            "INSERT OR REPLACE INTO Docs(DocId, Date,  Title, SubTitle, Thumb, RubricId) VALUES (%d,'%s','%s','%s','%s',%d);",
            articleId, Cp1251(summary.date).c_str(), Utf8(summary.title).c_str(), Utf8(summary.subtitle).c_str(),
            Utf8(summary.thumbUrl).c_str(), summary.rubricId));
        archiveDb.Execute(
            FormatSql("UPDATE Docs SET Picture='%s' WHERE DocId=%d;", Utf8(picture).c_str(), articleId));
    }

    if (read && article.galleryId != 0) {
        // The article's gallery is listed among the archive's photos (its
        // row of its own), and kept while the article is (the article's row).
        SaveGalleryToArchive(article.galleryId, 0, articleId);
        SaveGalleryToArchive(article.galleryId, articleId, articleId);
    }
    return 1;
}

int32_t DbManager::SaveGalleryToArchive(int32_t galleryId, int32_t docId, int32_t articleId) {
    if (!HasArchiveFolder(L"SaveGalleryToArchive")) return 0;
    const std::string existing = FormatSql("SELECT GalId FROM Galery WHERE GalId=%d AND DocId=%d;", galleryId, docId);
    {
        CLockHolder hold(archiveDbLock);
        if (!archiveDb.Query(existing).Eof()) return 0;
    }

    // What the main database knows of the gallery: the photo section's row,
    // else the article that carries it, else nothing.
    ArticleRecord article;
    const bool fromArticle = articleId != 0 && ReadArticle(articleId, article) == 1;
    GalleryListRecord gallery;
    if (ReadGalleryInfo(galleryId, gallery) == 0) {
        gallery = GalleryListRecord();
        if (fromArticle) {
            gallery.count = article.photoCount;
            gallery.name = article.title;
            gallery.comment = article.photoOwner;
            gallery.dateOut = article.date;
            gallery.thumbUrl = article.thumbUrl.empty() ? article.innerUrl : article.thumbUrl;
        }
    }
    DecodeEntities(gallery.name);
    std::vector<PhotoRecord> photos;
    ReadGalleryPhotos(galleryId, photos);

    CLockHolder hold(archiveDbLock);
    if (!archiveDb.Query(existing).Eof()) return 0;
    CopyCachedPicture(gallery.thumbUrl);
    archiveDb.Execute(FormatSql(
        "INSERT OR REPLACE INTO Galery (GalId,Count,Name,Comment,Date, ThumbPath, DocId) VALUES (%d, %d,'%s','%s','%s','%s',%d);",
        galleryId, gallery.count, Utf8(gallery.name).c_str(), Utf8(gallery.comment).c_str(),
        Cp1251(gallery.dateOut).c_str(), Utf8(gallery.thumbUrl).c_str(), docId));
    for (const PhotoRecord& photo : photos) {
        StorePhoto(archiveDb, galleryId, photo.bigPicUrl, photo.owner, photo.comment);
    }
    return 1;
}

void DbManager::RetitleArchivedGalleries() {
    if (!HasArchiveFolder(L"RetitleArchivedGalleries")) return;
    try {
        struct Listed {
            int32_t id;
            std::wstring name, comment, date, cover;
        };
        std::vector<Listed> listed;
        {
            CLockHolder hold(g_MainDbLock);
            for (SqliteQuery row = mainDb.Query("SELECT GallId, Name, Comment, DateOut, URL_Thumb FROM GalleryList;");
                 !row.Eof(); row.NextRow()) {
                listed.push_back({row.IntField(0), DecodedText(row.TextField(1)), Utf8Text(row.TextField(2)),
                                  Utf8Text(row.TextField(3)), Utf8Text(row.TextField(4))});
            }
        }
        CLockHolder hold(archiveDbLock);
        for (const Listed& gallery : listed) {
            SqliteQuery saved = archiveDb.Query(
                FormatSql("SELECT ThumbPath FROM Galery WHERE GalId=%d AND DocId=0;", gallery.id));
            if (saved.Eof()) continue;
            const std::wstring formerCover = Utf8Text(saved.TextField(0));
            CopyCachedPicture(gallery.cover);
            archiveDb.Execute(FormatSql(
                "UPDATE Galery SET Name='%s', Comment='%s', Date='%s', ThumbPath='%s' WHERE GalId=%d AND DocId=0;",
                Utf8(gallery.name).c_str(), Utf8(gallery.comment).c_str(), Cp1251(gallery.date).c_str(),
                Utf8(gallery.cover).c_str(), gallery.id));
            DeleteUnusedPictures(archiveDb, {PictureKey(formerCover)});
        }
    } catch (const CppSQLite3Exception& error) {
        TraceSqliteException(error);
    }
}

int32_t DbManager::KeepArchivedPicture(const std::wstring& url) {
    if (!HasArchiveFolder(L"KeepArchivedPicture") || url.empty()) return 0;
    CLockHolder hold(archiveDbLock);
    // The rule that deleting follows: what a remaining row names.
    if (PicturesInUse(archiveDb).count(PictureKey(url)) == 0) return 0;
    CopyCachedPicture(url);
    return 1;
}

int32_t DbManager::SavePhotoToArchive(int32_t galleryId, const std::wstring& url, const std::wstring& author,
                                      const std::wstring& comment) {
    if (!HasArchiveFolder(L"SavePhotoToArchive")) return 0;
    CLockHolder hold(archiveDbLock);
    return StorePhoto(archiveDb, galleryId, url, author, comment);
}

void DbManager::DeleteArchivedDoc(int32_t docId) {
    if (!HasArchiveFolder(L"DeleteArchivedDoc")) return;
    try {
        CLockHolder hold(archiveDbLock);
        std::set<std::wstring> pictures;
        {
            SqliteQuery doc = archiveDb.Query(FormatSql("SELECT * FROM Docs WHERE DocId=%d;", docId));
            if (doc.Eof()) return;
            pictures.insert(PictureKey(AnsiToWide(doc.TextFieldByName("Thumb"), CP_UTF8)));
            pictures.insert(PictureKey(AnsiToWide(doc.TextFieldByName("Picture"), CP_UTF8)));
        }
        {
            SqliteQuery gallery =
                archiveDb.Query(FormatSql("SELECT GalId,ThumbPath FROM Galery WHERE DocId=%d;", docId));
            if (!gallery.Eof()) pictures.insert(PictureKey(AnsiToWide(gallery.TextField(1), CP_UTF8)));
        }
        // The row goes first: a DELETE that fails leaves the article listed
        // with its page and pictures.
        archiveDb.Execute(FormatSql("DELETE FROM Docs WHERE DocId=%d;", docId));
        if (docId > 0) DeleteFileW(ArchivedPagePath(docId).c_str());
        // With the document gone its Galery rows no longer keep the gallery's
        // thumbnail; a gallery saved on its own still does.
        DeleteUnusedPictures(archiveDb, pictures);
    } catch (...) {
        Trace(L"[DbManager] exception\r");
    }
}

void DbManager::DeleteArchivedGalleriesOfDoc(int32_t docId) {
    std::vector<int32_t> galleries;
    {
        CLockHolder hold(archiveDbLock);
        for (SqliteQuery row = archiveDb.Query(FormatSql("SELECT GalId FROM Galery WHERE DocId=%d;", docId));
             !row.Eof(); row.NextRow()) {
            galleries.push_back(row.IntField(0));
        }
    }
    for (const int32_t galleryId : galleries) DeleteArchivedGallery(galleryId, 1, docId);
}

void DbManager::DeleteArchivedGallery(int32_t galleryId, int32_t withDoc, int32_t docId) {
    if (!HasArchiveFolder(L"DeleteArchivedGallery")) return;
    std::string rows;
    if (withDoc == 0) {
        rows = FormatSql("GalId=%d and DocId=0", galleryId);
    } else if (docId != 0) {
        rows = FormatSql("GalId=%d and DocId=%d", galleryId, docId);
    } else {
        rows = FormatSql("GalId=%d and DocId>0", galleryId);
    }

    CLockHolder hold(archiveDbLock);
    std::set<std::wstring> pictures;
    for (SqliteQuery row = archiveDb.Query("SELECT ThumbPath FROM Galery WHERE " + rows + ";"); !row.Eof();
         row.NextRow()) {
        pictures.insert(PictureKey(AnsiToWide(row.TextField(0), CP_UTF8)));
    }
    archiveDb.Execute("DELETE FROM Galery WHERE " + rows + ";");

    // The photos are shared by every row of the gallery: they go with the
    // last one.
    if (archiveDb.QueryInt(FormatSql("SELECT COUNT(*) AS CNT  FROM Galery WHERE GalId=%d;", galleryId)) == 0) {
        for (SqliteQuery row = archiveDb.Query(FormatSql("SELECT * FROM Photos WHERE GalId=%d;", galleryId));
             !row.Eof(); row.NextRow()) {
            // Rows that the gallery import added have no key yet; their
            // pictures are found by their addresses.
            pictures.insert(AnsiToWide(row.TextFieldByName("Path"), 1251));
            pictures.insert(PictureKey(AnsiToWide(row.TextFieldByName("Url"), 1251)));
        }
        archiveDb.Execute(FormatSql("DELETE FROM Photos WHERE GalId=%d;", galleryId));
    }
    DeleteUnusedPictures(archiveDb, pictures);
}

void DbManager::ClearArchive(int32_t mode) {
    if (!HasArchiveFolder(L"ClearArchive")) return;
    std::vector<int32_t> docs;
    std::vector<int32_t> galleries;
    // Each gallery once, in the order first met.
    auto collectGallery = [&galleries](int32_t galleryId) {
        if (std::find(galleries.begin(), galleries.end(), galleryId) == galleries.end()) {
            galleries.push_back(galleryId);
        }
    };
    {
        CLockHolder hold(archiveDbLock);
        if (mode == 0) {
            for (SqliteQuery row = archiveDb.Query("SELECT DocId FROM Docs;"); !row.Eof(); row.NextRow()) {
                docs.push_back(row.IntField(0));
            }
            for (const int32_t docId : docs) {
                SqliteQuery gallery = archiveDb.Query(FormatSql("SELECT GalId FROM Galery WHERE Docid=%d;", docId));
                if (!gallery.Eof()) collectGallery(gallery.IntField(0));
            }
        } else if (mode == 1) {
            for (SqliteQuery row = archiveDb.Query("SELECT GalId FROM Galery WHERE DocId=0;"); !row.Eof();
                 row.NextRow()) {
                collectGallery(row.IntField(0));
            }
        } else {
            for (SqliteQuery row = archiveDb.Query("SELECT GalId FROM Galery;"); !row.Eof(); row.NextRow()) {
                collectGallery(row.IntField(0));
            }
            for (SqliteQuery row = archiveDb.Query("SELECT DocId FROM Docs;"); !row.Eof(); row.NextRow()) {
                docs.push_back(row.IntField(0));
            }
        }
    }

    for (const int32_t docId : docs) DeleteArchivedDoc(docId);
    for (const int32_t galleryId : galleries) {
        if (mode == 0) {
            DeleteArchivedGallery(galleryId, 1, 0);
        } else if (mode == 1) {
            DeleteArchivedGallery(galleryId, 0, 0);
        } else {
            DeleteArchivedGallery(galleryId, 0, 0);
            DeleteArchivedGallery(galleryId, 1, 0);
        }
    }
}

void SetArchiveFilesAside(const std::wstring& folder, const std::wstring& aside) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsArchiveFileName(name)) names.push_back(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    if (names.empty()) return;
    if (!CreateDirectoryW(aside.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return;
    for (const std::wstring& name : names) {
        MoveFileExW((folder + L"\\" + name).c_str(), (aside + L"\\" + name).c_str(), MOVEFILE_WRITE_THROUGH);
    }
}
