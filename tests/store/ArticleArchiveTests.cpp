#include "ImportTestSupport.h"
#include "ReaderSeed.h"
#include "StoreTestSupport.h"

#include "core/DateTime.h"
#include "core/Digest.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/SqlFormat.h"
#include "core/SqliteException.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The device stands in the service's own zone (UTC+3), so display dates show
// the stored time of day.
DWORD WINAPI ServiceZone(LPTIME_ZONE_INFORMATION zone) {
    *zone = TIME_ZONE_INFORMATION{};
    zone->Bias = -180;
    return TIME_ZONE_ID_STANDARD;
}

std::wstring Key(const std::wstring& url) { return HexToWString(Crc32(url)); }

// The seed's pictures: the thumbnails of articles 101 and 106, gallery 70's
// thumbnail and photos, gallery 71's thumbnail and photo.
const std::vector<std::wstring> kSeedPictures = {L"http://t/101.jpg", L"http://t/106.jpg", L"http://g/70t.jpg",
                                                 L"http://g/b1.jpg",  L"http://g/b2.jpg",  L"http://g/b3.jpg"};
const std::vector<std::wstring> kGallery70Files = {L"http://g/70t.jpg", L"http://g/b1.jpg", L"http://g/b2.jpg"};

class ArticleArchive : public ::testing::Test {
protected:
    void SetUp() override {
        previousSources = SetDateTimeSources({nullptr, &ServiceZone});
        GetOptions().SetDocumentsFolder(documents.Path());
        manager.OpenMainDatabase(folder.MainDatabase());
        manager.OpenArchiveDatabase(ArchiveDatabase());
        db.Open(folder.MainDatabase());
        archive.Open(ArchiveDatabase());
        db.Execute("BEGIN;");
        db.Execute(kReaderSeed);
        db.Execute("COMMIT;");
        for (const std::wstring& url : kSeedPictures) Cache(url);
    }
    void TearDown() override {
        SetDateTimeSources(previousSources);
        g_SearchResults.Clear();
    }

    std::wstring ArchiveDatabase() const { return documents.Path() + L"\\archive.db"; }

    // Puts a picture into the program's picture cache.
    void Cache(const std::wstring& url) {
        folder.scratch.WriteBytes(L"data\\i" + Key(url), "picture " + WideToAnsi(url, CP_UTF8));
    }
    bool Archived(const std::wstring& url) const { return documents.Exists(L"i" + Key(url) + L".jpg"); }
    // What the page builder writes before an article is saved.
    void WritePage(int id) const { documents.WriteBytes(L"d" + std::to_wstring(id) + L".html", "<html></html>"); }
    bool PageExists(int id) const { return documents.Exists(L"d" + std::to_wstring(id) + L".html"); }

    // Every file of the documents folder but the database.
    std::vector<std::wstring> SavedFiles() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW((documents.Path() + L"\\*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = entry.cFileName;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && name.rfind(L"archive.db", 0) != 0) {
                names.push_back(name);
            }
        } while (FindNextFileW(search, &entry));
        FindClose(search);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> Rows(const char* table) {
        if (std::string(table) == "Docs") {
            return Column(archive, "SELECT DocId || '|' || Date || '|' || Title || '|' || SubTitle || '|' || Thumb || "
                                   "'|' || RubricID || '|' || Picture FROM Docs ORDER BY ID;");
        }
        if (std::string(table) == "Galery") {
            return Column(archive, "SELECT GalId || '|' || DocId || '|' || Count || '|' || Name || '|' || Comment || "
                                   "'|' || Date || '|' || ThumbPath FROM Galery ORDER BY ID;");
        }
        return Column(archive, "SELECT GalId || '|' || Url || '|' || Path || '|' || Autor || '|' || Comment FROM "
                               "Photos ORDER BY ID;");
    }
    int Count(const char* table) { return archive.QueryInt(std::string("SELECT COUNT(*) FROM ") + table + ";"); }

    // Deleting one archived document, as the archive's delete command does.
    void DeleteDocument(int id) {
        manager.DeleteArchivedDoc(id);
        manager.DeleteArchivedGalleriesOfDoc(id);
    }

    DateTimeSources previousSources{};
    MessageBoxRecorder boxes;
    ProgramFolder folder;
    ScratchFolder documents;
    DbManager manager;
    SqliteDb db;
    SqliteDb archive;
};

std::string PathOf(const std::wstring& url) { return WideToAnsi(Key(url), 1251); }

TEST_F(ArticleArchive, SavingAnArticleStoresItWithItsGalleryOnce) {
    ASSERT_EQ(manager.SaveArticleToArchive(101, 0), 1);
    // The article's row names the picture that its page shows.
    EXPECT_EQ(Rows("Docs"), std::vector<std::string>{
                                "101|05.03.2011 10:20|It&quote;s \"news\"|Sub - title|http://t/101.jpg|4|http://i/101.jpg"});
    // The gallery is listed among the archive's photos (its row of its
    // own), and kept with the article (the article's row).
    EXPECT_EQ(Rows("Galery"),
              (std::vector<std::string>{"70|0|12|Галерея|Комментарий|2011-03-05|http://g/70t.jpg",
                                        "70|101|12|Галерея|Комментарий|2011-03-05|http://g/70t.jpg"}));
    EXPECT_TRUE(manager.IsGalleryArchived(70));
    // Photos in nOrder, with their keys.
    EXPECT_EQ(Rows("Photos"),
              (std::vector<std::string>{"70|http://g/b1.jpg|" + PathOf(L"http://g/b1.jpg") + "|А&quote;|",
                                        "70|http://g/b2.jpg|" + PathOf(L"http://g/b2.jpg") + "|B|c2"}));
    for (const std::wstring& url : kGallery70Files) EXPECT_TRUE(Archived(url)) << url;
    EXPECT_EQ(documents.ReadBytes(L"i" + Key(L"http://g/b1.jpg") + L".jpg"), "picture http://g/b1.jpg");
    // The article's own thumbnail too, for its row in the archive.
    EXPECT_TRUE(Archived(L"http://t/101.jpg"));

    const std::vector<std::string> before = Rows("Docs"), galleries = Rows("Galery"), photos = Rows("Photos");
    EXPECT_EQ(manager.SaveArticleToArchive(101, 0), 0);
    EXPECT_EQ(Rows("Docs"), before);
    EXPECT_EQ(Rows("Galery"), galleries);
    EXPECT_EQ(Rows("Photos"), photos);

    // Unlinked, without Content, unknown: nothing to save.
    for (int id : {103, 104, 105, 999}) EXPECT_EQ(manager.SaveArticleToArchive(id, 0), 0) << id;
    EXPECT_EQ(Count("Docs"), 1);
}

// The screens find the archive's pictures by their addresses: the path that
// the store answers is the file that saving copied.
TEST_F(ArticleArchive, ArchivedPicturePathNamesTheCopyThatSavingMade) {
    ASSERT_EQ(manager.SaveArticleToArchive(101, 0), 1);
    for (const std::wstring& url : kGallery70Files) {
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(ArchivedPicturePath(url), bytes)) << url;
        EXPECT_EQ(bytes, "picture " + WideToAnsi(url, CP_UTF8));
    }
    EXPECT_EQ(ArchivedPicturePath(L"http://t/101.jpg"), documents.Path() + L"\\i" + Key(L"http://t/101.jpg") + L".jpg");
}

TEST_F(ArticleArchive, ReadersGiveBackWhatWasSaved) {
    ASSERT_EQ(manager.SaveArticleToArchive(106, 0), 1);
    ASSERT_EQ(manager.SaveArticleToArchive(101, 0), 1);
    ListItem summary;
    ASSERT_EQ(manager.ReadArticleSummary(101, summary), 1);

    std::vector<ListItem> docs;
    manager.ReadArchivedDocs(docs);
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].id, 101);  // newest first
    EXPECT_EQ(docs[1].id, 106);
    EXPECT_EQ(docs[0].title, L"It's \"news\"");
    EXPECT_EQ(docs[0].title, summary.title);
    EXPECT_EQ(docs[0].subtitle, summary.subtitle);
    EXPECT_EQ(docs[0].date, L"05.03.2011 10:20");
    EXPECT_EQ(docs[0].thumbUrl, L"http://t/101.jpg");
    EXPECT_EQ(docs[0].rubricId, 4);

    ArticleRecord article;
    article.id = 5;
    ASSERT_EQ(manager.ReadArchivedDoc(101, article), 1);
    EXPECT_EQ(article.id, 101);
    EXPECT_EQ(article.date, L"05.03.2011 10:20");
    EXPECT_EQ(article.title, L"It's \"news\"");
    EXPECT_EQ(article.innerUrl, L"http://t/101.jpg");
    EXPECT_EQ(manager.ReadArchivedDoc(102, article), 0);
    EXPECT_EQ(article.id, 0);
    EXPECT_EQ(manager.ReadArticleSummary(103, summary), 0);  // unlinked
    EXPECT_EQ(summary.id, 0);

    // An article's gallery is listed among the galleries, once.
    std::vector<ArchivedGallery> galleries;
    manager.ReadArchivedGalleries(galleries);
    ASSERT_EQ(galleries.size(), 1u);
    EXPECT_EQ(galleries[0].galleryId, 70);
    EXPECT_EQ(galleries[0].thumbPath, L"http://g/70t.jpg");
}

// The picture that a saved article's page shows is the article's own,
// gallery or not: copied at once when cached, else once it loads
// (KeepArchivedPicture keeps what a remaining row names), and deleted with
// the article, whose gallery stays listed on its own.
TEST_F(ArticleArchive, TheArticlesPictureIsKeptWhileTheArticleIsSaved) {
    for (const bool gallery : {true, false}) {
        SCOPED_TRACE(gallery ? "with its gallery" : "without a gallery");
        if (!gallery) db.Execute("UPDATE Content SET GallID=0 WHERE Base_Id=101;");
        for (const bool cached : {true, false}) {
            SCOPED_TRACE(cached ? "cached at the save" : "loaded after the save");
            DeleteFileW((folder.Path() + L"\\data\\i" + Key(L"http://i/101.jpg")).c_str());
            if (cached) Cache(L"http://i/101.jpg");
            WritePage(101);
            ASSERT_EQ(manager.SaveArticleToArchive(101, 0), 1);
            EXPECT_EQ(Archived(L"http://i/101.jpg"), cached);
            Cache(L"http://i/101.jpg");
            Cache(L"http://x/other.jpg");
            EXPECT_EQ(manager.KeepArchivedPicture(L"http://i/101.jpg"), 1);
            EXPECT_EQ(manager.KeepArchivedPicture(L"http://x/other.jpg"), 0);
            EXPECT_TRUE(Archived(L"http://i/101.jpg"));
            EXPECT_FALSE(Archived(L"http://x/other.jpg"));

            DeleteDocument(101);
            EXPECT_FALSE(Archived(L"http://i/101.jpg"));
            EXPECT_EQ(manager.KeepArchivedPicture(L"http://i/101.jpg"), 0);
            EXPECT_FALSE(Archived(L"http://i/101.jpg"));
            EXPECT_EQ(manager.IsGalleryArchived(70), gallery);
            for (const std::wstring& url : kGallery70Files) EXPECT_EQ(Archived(url), gallery) << url;
            manager.ClearArchive(2);
        }
    }
}

// A picture that is both the article's and a photo of its gallery is one
// file: the article's delete leaves it to the gallery, whatever way the
// article goes and however its photo row came.
TEST_F(ArticleArchive, APictureTheGalleryAlsoListsStaysUntilTheGalleryGoes) {
    struct Way {
        const char* name;
        std::function<void()> deleteArticle;
    } ways[] = {
        {"the article deleted", [this] { DeleteDocument(101); }},
        {"the texts cleared", [this] { manager.ClearArchive(0); }},
    };
    struct Row {
        const char* name;
        const char* photoRow;
    } rows[] = {
        // The gallery import adds a row without a key.
        {"listed by the gallery import",
         "INSERT INTO Photos(GalId, URL, Autor, Comment) VALUES (70, 'http://i/101.jpg', 'A', 'C');"},
        {"kept as a photo", nullptr},
    };
    for (const Way& way : ways) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(way.name) + ", " + row.name);
            Cache(L"http://i/101.jpg");
            ASSERT_EQ(manager.SaveArticleToArchive(101, 0), 1);
            if (row.photoRow) {
                archive.Execute(row.photoRow);
            } else {
                ASSERT_EQ(manager.SavePhotoToArchive(70, L"http://i/101.jpg", L"A", L"C"), 1);
            }
            ASSERT_TRUE(Archived(L"http://i/101.jpg"));

            way.deleteArticle();
            EXPECT_EQ(Count("Docs"), 0);
            ASSERT_TRUE(manager.IsGalleryArchived(70));
            EXPECT_TRUE(Archived(L"http://i/101.jpg"));

            manager.DeleteArchivedGallery(70, 0, 0);
            EXPECT_EQ(Count("Galery") + Count("Photos"), 0);
            EXPECT_TRUE(SavedFiles().empty());
            manager.ClearArchive(2);
        }
    }
}

TEST_F(ArticleArchive, ApostrophesAndLongTextsRoundTrip) {
    const std::wstring comment = L"It's " + std::wstring(495, L'ж');
    const std::wstring longText = std::wstring(3000, L'щ') + L"'";
    db.Execute(FormatSql("UPDATE GalleryList SET Name='%s', Comment='%s' WHERE GallId=71;",
                         WideToAnsi(L"O'Neil &quot;photos&quot;", CP_UTF8).c_str(),
                         WideToAnsi(comment, CP_UTF8).c_str()));
    db.Execute(FormatSql("UPDATE Gallery SET Owner='%s', Comment='%s' WHERE GallId=71;",
                         WideToAnsi(longText, CP_UTF8).c_str(), WideToAnsi(longText, CP_UTF8).c_str()));

    ASSERT_EQ(manager.SaveGalleryToArchive(71, 0, 0), 1);
    std::vector<ArchivedGallery> galleries;
    manager.ReadArchivedGalleries(galleries);
    ASSERT_EQ(galleries.size(), 1u);
    EXPECT_EQ(galleries[0].galleryId, 71);
    EXPECT_EQ(galleries[0].name, L"O'Neil \"photos\"");
    EXPECT_EQ(galleries[0].comment, comment);
    EXPECT_EQ(galleries[0].count, 0);  // NULL in the photo section
    // The photo statement is far longer than 4096 bytes and is not cut.
    EXPECT_EQ(AnsiToWide(Column(archive, "SELECT Comment FROM Photos;").at(0), CP_UTF8), longText);
    EXPECT_EQ(AnsiToWide(Column(archive, "SELECT Autor FROM Photos;").at(0), CP_UTF8), longText);
}

TEST_F(ArticleArchive, GallerySourcesWhenThePhotoSectionLacksIt) {
    // Article 106 carries a gallery that the photo section does not list.
    db.Execute("UPDATE Content SET GallID=90, URL_Thumb='', URL_Inner='http://i/106.jpg', PhotoOwner='Фото', "
               "PhotoCount=4 WHERE Base_Id=106;");
    Cache(L"http://i/106.jpg");
    ASSERT_EQ(manager.SaveArticleToArchive(106, 0), 1);
    EXPECT_EQ(Rows("Galery"), (std::vector<std::string>{"90|0|4|Old|Фото|01.02.2011 12:00|http://i/106.jpg",
                                                         "90|106|4|Old|Фото|01.02.2011 12:00|http://i/106.jpg"}));
    EXPECT_TRUE(Archived(L"http://i/106.jpg"));

    // From the photo view, neither listed nor opened from an article.
    ASSERT_EQ(manager.SaveGalleryToArchive(99, 0, 0), 1);
    EXPECT_EQ(Column(archive, "SELECT Count || '|' || Name || '|' || Comment || '|' || Date || '|' || ThumbPath FROM "
                              "Galery WHERE GalId=99;"),
              std::vector<std::string>{"0||||"});
    EXPECT_EQ(manager.SaveGalleryToArchive(99, 0, 0), 0);
    EXPECT_EQ(SavedFiles(), std::vector<std::wstring>{L"i" + Key(L"http://i/106.jpg") + L".jpg"});
}

// A gallery saved through its article before the event gallery list named
// it is listed under what the article knew of it; once the list names it,
// the archive lists it as the gallery (its own title, cover and date), and
// the article's own row and picture stay.
TEST_F(ArticleArchive, AGallerySavedThroughItsArticleIsListedAsTheGalleryOnceTheListNamesIt) {
    db.Execute("UPDATE Content SET GallID=90, URL_Thumb='', URL_Inner='http://i/106.jpg', PhotoOwner='Фото', "
               "PhotoCount=4 WHERE Base_Id=106;");
    Cache(L"http://i/106.jpg");
    Cache(L"http://g/90t.jpg");
    ASSERT_EQ(manager.SaveArticleToArchive(106, 0), 1);
    ASSERT_EQ(manager.SaveGalleryToArchive(71, 0, 0), 1);
    const std::vector<std::string> gallery71 =
        Column(archive, "SELECT Name || '|' || Date || '|' || ThumbPath FROM Galery WHERE GalId=71;");

    const std::wstring listed =
        L"<Gallery><Comments>Свой</Comments><CountPhotos>4</CountPhotos><DateOut>2011-04-01</DateOut>"
        L"<GalID>90</GalID><Hint>Праздник &amp;quot;у моря&amp;quot;</Hint><ImgSrc>http://g/90b.jpg</ImgSrc>"
        L"<SmallImgSrc>http://g/90t.jpg</SmallImgSrc></Gallery>";
    ASSERT_EQ(manager.UpdateGalleryList(ReplyOf(L"GetEventGallery",
                                                    FramedReply(L"<Galleries>" + listed + L"</Galleries>", 6, L"",
                                                                L"<LastChangeID>3</LastChangeID>"))),
              1);

    std::vector<ArchivedGallery> galleries;
    manager.ReadArchivedGalleries(galleries);
    ASSERT_EQ(galleries.size(), 2u);
    EXPECT_EQ(galleries[1].galleryId, 90);
    EXPECT_EQ(galleries[1].name, L"Праздник \"у моря\"");
    EXPECT_EQ(galleries[1].comment, L"Свой");
    EXPECT_EQ(galleries[1].date, L"2011-04-01");
    EXPECT_EQ(galleries[1].thumbPath, L"http://g/90t.jpg");
    EXPECT_TRUE(Archived(L"http://g/90t.jpg"));
    // The article keeps its row, and its picture; a gallery the list does
    // not name is left as it was.
    EXPECT_EQ(Rows("Galery").at(1), "90|106|4|Old|Фото|01.02.2011 12:00|http://i/106.jpg");
    EXPECT_TRUE(Archived(L"http://i/106.jpg"));
    EXPECT_EQ(Column(archive, "SELECT Name || '|' || Date || '|' || ThumbPath FROM Galery WHERE GalId=71;"),
              gallery71);
}

TEST_F(ArticleArchive, SharedGalleryKeepsItsPhotosWhileAnyRowRemains) {
    ASSERT_EQ(manager.SaveGalleryToArchive(70, 0, 0), 1);
    WritePage(101);
    ASSERT_EQ(manager.SaveArticleToArchive(101, 0), 1);
    EXPECT_EQ(Column(archive, "SELECT DocId FROM Galery WHERE GalId=70 ORDER BY ID;"),
              (std::vector<std::string>{"0", "101"}));
    EXPECT_EQ(Count("Photos"), 2);  // shared, not doubled
    EXPECT_TRUE(manager.IsGalleryArchived(70));

    DeleteDocument(101);
    EXPECT_FALSE(PageExists(101));
    EXPECT_EQ(Count("Docs"), 0);
    EXPECT_EQ(Column(archive, "SELECT DocId FROM Galery;"), std::vector<std::string>{"0"});
    EXPECT_EQ(Count("Photos"), 2);
    for (const std::wstring& url : kGallery70Files) EXPECT_TRUE(Archived(url)) << url;

    manager.DeleteArchivedGallery(70, 0, 0);
    EXPECT_EQ(Count("Galery"), 0);
    EXPECT_EQ(Count("Photos"), 0);
    EXPECT_TRUE(SavedFiles().empty());
}

TEST_F(ArticleArchive, StandaloneGalleryDeletedFirstLeavesTheArticlesCopy) {
    ASSERT_EQ(manager.SaveGalleryToArchive(70, 0, 0), 1);
    ASSERT_EQ(manager.SaveArticleToArchive(101, 0), 1);
    manager.DeleteArchivedGallery(70, 0, 0);
    EXPECT_EQ(Column(archive, "SELECT DocId FROM Galery;"), std::vector<std::string>{"101"});
    EXPECT_EQ(Count("Photos"), 2);
    // The photos and the gallery's thumbnail stay for the article's row.
    for (const std::wstring& url : kGallery70Files) EXPECT_TRUE(Archived(url)) << url;

    DeleteDocument(101);
    EXPECT_EQ(Count("Galery") + Count("Photos"), 0);
    EXPECT_TRUE(SavedFiles().empty());
}

TEST_F(ArticleArchive, ClearEverythingRemovesAllRowsAndFiles) {
    db.Execute("UPDATE Content SET URL_Thumb='' WHERE Base_Id=106;");
    g_SearchResults.Replace({ListItem{106, 0, L"", L"", L"", L"", L"http://s/106.jpg"}});
    Cache(L"http://s/106.jpg");
    for (int id : {101, 106}) WritePage(id);
    ASSERT_EQ(manager.SaveArticleToArchive(101, 0), 1);
    ASSERT_EQ(manager.SaveArticleToArchive(106, 1), 1);
    ASSERT_EQ(manager.SaveGalleryToArchive(70, 0, 0), 0);  // saved on its own with its article
    ASSERT_EQ(manager.SaveGalleryToArchive(71, 0, 0), 1);
    ASSERT_EQ(SavedFiles().size(), 8u);  // two pages, six pictures

    manager.ClearArchive(2);
    EXPECT_EQ(Count("Docs"), 0);
    EXPECT_EQ(Count("Galery"), 0);
    EXPECT_EQ(Count("Photos"), 0);
    EXPECT_EQ(SavedFiles(), std::vector<std::wstring>{});
}

TEST_F(ArticleArchive, ClearDocumentsKeepsAGalleryStillSavedOnItsOwn) {
    // Gallery 70 is carried by articles 101 and 106 and saved on its own.
    db.Execute("UPDATE Content SET GallID=70 WHERE Base_Id=106;");
    for (int id : {101, 106}) {
        WritePage(id);
        ASSERT_EQ(manager.SaveArticleToArchive(id, 0), 1);
    }
    // Saved on its own with the first article already.
    ASSERT_EQ(manager.SaveGalleryToArchive(70, 0, 0), 0);
    ASSERT_TRUE(manager.IsGalleryArchived(70));
    ASSERT_EQ(manager.SaveGalleryToArchive(71, 0, 0), 1);

    manager.ClearArchive(0);
    EXPECT_EQ(Count("Docs"), 0);
    EXPECT_EQ(Column(archive, "SELECT GalId || ':' || DocId FROM Galery ORDER BY ID;"),
              (std::vector<std::string>{"70:0", "71:0"}));
    EXPECT_EQ(Count("Photos"), 3);
    EXPECT_FALSE(PageExists(101));
    EXPECT_FALSE(PageExists(106));
    for (const std::wstring& url : kGallery70Files) EXPECT_TRUE(Archived(url)) << url;

    manager.ClearArchive(1);
    EXPECT_EQ(Count("Galery") + Count("Photos"), 0);
    EXPECT_TRUE(SavedFiles().empty());
}

TEST_F(ArticleArchive, SearchThumbnailIsTakenOnlyForArticlesOpenedFromSearch) {
    db.Execute("UPDATE Content SET URL_Thumb='' WHERE Base_Id=106;");
    g_SearchResults.Replace({ListItem{102, 0, L"", L"", L"", L"", L"http://s/102.jpg"},
                             ListItem{106, 0, L"", L"", L"", L"", L"http://s/106.jpg"}});
    Cache(L"http://s/106.jpg");

    ASSERT_EQ(manager.SaveArticleToArchive(106, 1), 1);
    EXPECT_EQ(Column(archive, "SELECT Thumb FROM Docs;"), std::vector<std::string>{"http://s/106.jpg"});
    EXPECT_TRUE(Archived(L"http://s/106.jpg"));

    // The thumbnail copy goes with the document.
    DeleteDocument(106);
    EXPECT_TRUE(SavedFiles().empty());

    ASSERT_EQ(manager.SaveArticleToArchive(106, 0), 1);
    EXPECT_EQ(Column(archive, "SELECT Thumb FROM Docs;"), std::vector<std::string>{""});
    EXPECT_TRUE(SavedFiles().empty());
}

TEST_F(ArticleArchive, PhotosOfAnArchivedGallery) {
    EXPECT_EQ(manager.SavePhotoToArchive(70, L"http://g/b1.jpg", L"", L""), 0);  // not archived
    EXPECT_EQ(Count("Photos"), 0);

    ASSERT_EQ(manager.SaveGalleryToArchive(71, 0, 0), 1);
    // A photo that the gallery import added without a picture gets its key
    // once it is downloaded.
    archive.Execute("INSERT INTO Photos(GalId, URL, Autor, Comment) VALUES (71, 'http://g/new.jpg', 'A', 'C');");
    Cache(L"http://g/new.jpg");
    EXPECT_EQ(manager.SavePhotoToArchive(71, L"http://g/new.jpg", L"", L""), 1);
    EXPECT_EQ(Column(archive, "SELECT Path || '|' || Autor FROM Photos WHERE Url='http://g/new.jpg';"),
              std::vector<std::string>{PathOf(L"http://g/new.jpg") + "|A"});
    EXPECT_TRUE(Archived(L"http://g/new.jpg"));
    // Not cached: the row is stored, no file appears.
    EXPECT_EQ(manager.SavePhotoToArchive(71, L"http://g/none.jpg", L"Б", L"'"), 1);
    EXPECT_EQ(Column(archive, "SELECT Autor || '|' || Comment FROM Photos WHERE Url='http://g/none.jpg';"),
              std::vector<std::string>{"Б|&quote;"});
    EXPECT_FALSE(Archived(L"http://g/none.jpg"));
}

TEST_F(ArticleArchive, DeletesOnlyFilesNamedByValidKeys) {
    // Files that no valid key of the archive names.
    documents.WriteBytes(L"i00000000.jpg", "key of an empty address");
    documents.WriteBytes(L"victim.jpg", "outside the archive's names");
    ASSERT_EQ(manager.SaveGalleryToArchive(71, 0, 0), 1);
    archive.Execute("INSERT INTO Photos(GalId, URL, Autor, Comment) VALUES (71, 'http://g/pending.jpg', '', '');");
    archive.Execute("INSERT INTO Photos(GalId, URL, Path, Autor, Comment) VALUES (71, 'x', '\\..\\victim', '', '');");
    // An archived article without a gallery row or a thumbnail.
    archive.Execute("INSERT INTO Docs(DocId, Date, Title, SubTitle, Thumb, RubricId) VALUES (500,'','','','',0);");

    manager.DeleteArchivedDoc(500);
    manager.DeleteArchivedGallery(71, 0, 0);
    EXPECT_EQ(Count("Docs") + Count("Galery") + Count("Photos"), 0);
    EXPECT_EQ(SavedFiles(), (std::vector<std::wstring>{L"i00000000.jpg", L"victim.jpg"}));
}

TEST_F(ArticleArchive, DeleteArchivedDocSwallowsDatabaseFailures) {
    ASSERT_EQ(manager.SaveArticleToArchive(101, 0), 1);
    archive.Execute("DROP TABLE Galery;");
    manager.DeleteArchivedDoc(101);  // must not throw
    EXPECT_EQ(Count("Docs"), 1);
    EXPECT_THROW(manager.DeleteArchivedGalleriesOfDoc(101), CppSQLite3Exception);
}

TEST_F(ArticleArchive, AFailedDeleteLeavesTheListedArticleWithItsPageAndPictures) {
    WritePage(101);
    ASSERT_EQ(manager.SaveArticleToArchive(101, 0), 1);
    const std::vector<std::wstring> files = SavedFiles();
    ASSERT_TRUE(PageExists(101));
    // The manager's first statement after a schema change made elsewhere
    // fails once; a lookup takes that failure.
    const auto changeSchema = [this](const char* sql) {
        archive.Execute(sql);
        try {
            manager.IsDocArchived(0);
        } catch (const CppSQLite3Exception&) {
        }
    };
    changeSchema("CREATE TRIGGER Refuse BEFORE DELETE ON Docs BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    manager.DeleteArchivedDoc(101);

    EXPECT_EQ(Count("Docs"), 1);
    EXPECT_EQ(SavedFiles(), files);
    changeSchema("DROP TRIGGER Refuse;");
    manager.DeleteArchivedDoc(101);
    EXPECT_EQ(Count("Docs"), 0);
    EXPECT_FALSE(PageExists(101));
}

// Without the documents folder the archive's files would be made and deleted
// at the drive's root: saving and deleting are refused.
TEST_F(ArticleArchive, WithoutADocumentsFolderNothingIsSavedOrDeleted) {
    WritePage(101);
    ASSERT_EQ(manager.SaveArticleToArchive(101, 0), 1);
    const std::vector<std::wstring> files = SavedFiles();
    GetOptions().SetDocumentsFolder(L"");

    EXPECT_EQ(manager.SaveArticleToArchive(106, 0), 0);
    EXPECT_EQ(manager.SaveGalleryToArchive(71, 0, 0), 0);
    EXPECT_EQ(manager.SavePhotoToArchive(70, L"http://g/b1.jpg", L"", L""), 0);
    manager.DeleteArchivedDoc(101);
    manager.DeleteArchivedGallery(70, 1, 101);
    manager.ClearArchive(2);

    GetOptions().SetDocumentsFolder(documents.Path());
    EXPECT_EQ(Rows("Docs").size(), 1u);
    EXPECT_EQ(Count("Galery"), 2);  // the article's and the gallery's own
    EXPECT_EQ(SavedFiles(), files);
}

}  // namespace
