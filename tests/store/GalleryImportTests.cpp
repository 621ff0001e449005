/*
 * Tests DbManager::UpdateGallery. It replaces the Gallery rows of one gallery id with the photos
 * of a GetPhotoGallery reply and copies the reply's LastChangeID into the counter argument. When
 * the gallery is in the archive database, it also sets the archive's Count and adds photos whose
 * address the archive lacks. The fixture opens the archive through both the manager and a second
 * connection, and seeds galleries 70 and 71 so each test can check that 71 is untouched. Bad
 * replies return 0, leave the main database as it was and send one report; a failing statement
 * throws after undoing its work.
 */
#include "ImportTestSupport.h"
#include "SchemaChange.h"

#include "core/Globals.h"
#include "core/SqlFormat.h"
#include "core/SqliteException.h"
#include "core/TextUtils.h"

#include <gtest/gtest.h>

namespace {

// One P entry of a reply; each field fills the element of the same meaning.
struct Photo {
    int order;
    std::wstring owner;
    std::wstring comment;
    std::wstring big;
    std::wstring thumb;
};

// The texts go in unescaped, so test values must not contain '<' or '&'. An apostrophe, as in
// "It's", is fine inside element text.
std::wstring PhotoXml(const Photo& photo) {
    return L"<P><Order>" + std::to_wstring(photo.order) + L"</Order><Owner>" + photo.owner + L"</Owner><Comments>" +
           photo.comment + L"</Comments><PicBig>" + photo.big + L"</PicBig><PicThumbnail>" + photo.thumb +
           L"</PicThumbnail></P>";
}

// ServerInfo always carries LastChangeID 321. The errors text goes into Errors, and an empty one
// gives "<Errors/>".
std::wstring GalleryReply(const std::vector<Photo>& photos, const std::wstring& errors = L"") {
    std::wstring list;
    for (const Photo& photo : photos) list += PhotoXml(photo);
    return FramedReply(L"<Gallery><Photos>" + list + L"</Photos></Gallery>", -1, errors,
                       L"<LastChangeID>321</LastChangeID>");
}

class GalleryImport : public ImportTest {
protected:
    // The manager opens the archive first, then the test's own connection opens the same file.
    GalleryImport() {
        manager.OpenArchiveDatabase(folder.ArchiveDatabase());
        archive.Open(folder.ArchiveDatabase());
        db.Execute("INSERT INTO Gallery (GallId, nOrder, Owner, Comment, URL_BigPic, URL_Thumb, toDelete) VALUES"
                   " (70, 0, 'old', 'old', 'http://g/old.jpg', 'http://g/old-t.jpg', 0),"
                   " (71, 0, 'other', 'other', 'http://g/other.jpg', 'http://g/other-t.jpg', 0);");
    }

    // Rows are ordered by ID, that is by insert order, so the expected vectors check that the
    // reply's order is kept, not sorted by nOrder.
    std::vector<std::string> GalleryRows(int galleryId) {
        return Column(db, "SELECT nOrder || '|' || Owner || '|' || Comment || '|' || URL_BigPic || '|' || URL_Thumb || "
                          "'|' || toDelete FROM Gallery WHERE GallId = " +
                              std::to_string(galleryId) + " ORDER BY ID;");
    }
    // Saves the gallery to the archive as the archive does: addresses in
    // code page 1251.
    void Archive(int galleryId, const std::vector<std::wstring>& urls) {
        // The Galery row's Count is the number of addresses. Each photo gets Path "0000ABCD", so
        // rows with a NULL Path can only have been added by the import.
        archive.Execute(FormatSql("INSERT INTO Galery (GalId, Name, Count, Saved, DocId) VALUES (%d, 'g', %d, 1, 0);",
                                  galleryId, static_cast<int>(urls.size())));
        for (const std::wstring& url : urls) {
            archive.Execute(FormatSql("INSERT INTO Photos (GalId,Url,Path,Autor,Comment) VALUES(%d, '%s', '%s', '', '');",
                                      galleryId, WideToAnsi(url, 1251).c_str(), "0000ABCD"));
        }
    }

    // The test's own connection to the archive database.
    SqliteDb archive;
};

// Rows come out in the reply's order 3, 1, 2, the counter becomes 321, and gallery 71 is
// unchanged.
TEST_F(GalleryImport, RowsBecomeTheReplysPhotosInOrder) {
    const std::vector<Photo> photos = {{3, L"Фотограф", L"It's", L"http://g/3.jpg", L"http://g/3t.jpg"},
                                       {1, L"B", L"", L"http://g/1.jpg", L"http://g/1t.jpg"},
                                       {2, L"C", L"c", L"http://g/2.jpg", L"http://g/2t.jpg"}};
    int32_t counter = 0;
    ASSERT_EQ(manager.UpdateGallery(ReplyOf(L"GetPhotoGallery", GalleryReply(photos)), 70, counter), 1);
    EXPECT_EQ(counter, 321);
    EXPECT_EQ(GalleryRows(70), (std::vector<std::string>{"3|Фотограф|It&quote;s|http://g/3.jpg|http://g/3t.jpg|0",
                                                          "1|B||http://g/1.jpg|http://g/1t.jpg|0",
                                                          "2|C|c|http://g/2.jpg|http://g/2t.jpg|0"}));
    EXPECT_EQ(GalleryRows(71), std::vector<std::string>{"0|other|other|http://g/other.jpg|http://g/other-t.jpg|0"});
    // Not archived: the archive is left alone.
    EXPECT_EQ(Column(archive, "SELECT count(*) FROM Photos;"), std::vector<std::string>{"0"});

    // ReadGalleryPhotos orders by nOrder. The photo with Order 3, first in the reply, is therefore
    // read[2], and its stored "&quote;" reads back as an apostrophe.
    std::vector<PhotoRecord> read;
    manager.ReadGalleryPhotos(70, read);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].comment, L"It's");
}

// Gallery 70's archive holds old.jpg and the Cyrillic address. The reply repeats the Cyrillic one
// and names new.jpg twice. Count becomes 3, the number of photos in the reply, and gallery 71's
// Count stays 0.
TEST_F(GalleryImport, ArchivedGalleryGetsItsCountAndTheNewPhotos) {
    // A Cyrillic address, stored by the archive in code page 1251, is known.
    Archive(70, {L"http://g/old.jpg", L"http://g/фото.jpg"});
    Archive(71, {});
    const std::vector<Photo> photos = {{1, L"A", L"a", L"http://g/фото.jpg", L"t"},
                                       {2, L"Автор", L"Подпись", L"http://g/new.jpg", L"t"},
                                       {3, L"X", L"x", L"http://g/new.jpg", L"t"}};
    int32_t counter = 0;
    ASSERT_EQ(manager.UpdateGallery(ReplyOf(L"GetPhotoGallery", GalleryReply(photos)), 70, counter), 1);
    EXPECT_EQ(Column(archive, "SELECT GalId || '|' || Count FROM Galery ORDER BY GalId;"),
              (std::vector<std::string>{"70|3", "71|0"}));
    // Photos the service dropped stay; the new address comes once, without a
    // local picture.
    EXPECT_EQ(Column(archive, "SELECT ifnull(Path, 'NULL') || '|' || Autor || '|' || Comment FROM Photos "
                              "WHERE GalId = 70 ORDER BY ID;"),
              (std::vector<std::string>{"0000ABCD||", "0000ABCD||", "NULL|Автор|Подпись"}));
    // Exactly one new archive row, with no local picture, carrying the author and comment of the
    // first entry with that address.
    EXPECT_EQ(Column(archive, "SELECT Url FROM Photos WHERE Path IS NULL;"), std::vector<std::string>{"http://g/new.jpg"});
}

// An empty Photos element deletes gallery 70's rows and sets the archive Count to 0. Gallery 71's
// rows and the archived photo stay.
TEST_F(GalleryImport, AnEmptyPhotoListEmptiesTheGallery) {
    Archive(70, {L"http://g/old.jpg"});
    int32_t counter = 0;
    ASSERT_EQ(manager.UpdateGallery(ReplyOf(L"GetPhotoGallery", GalleryReply({})), 70, counter), 1);
    EXPECT_TRUE(GalleryRows(70).empty());
    EXPECT_EQ(GalleryRows(71).size(), 1u);
    EXPECT_EQ(Column(archive, "SELECT Count FROM Galery WHERE GalId = 70;"), std::vector<std::string>{"0"});
    EXPECT_EQ(Column(archive, "SELECT count(*) FROM Photos WHERE GalId = 70;"), std::vector<std::string>{"1"});
}

// The report and the counter depend on the case. Replies without Body/Gallery/Photos get the
// report with the suffix, and their counter still takes LastChangeID: 321 when it is present, 0
// when it is absent. Error replies and cut replies get the plain report and leave the counter at
// its starting 123.
TEST_F(GalleryImport, RepliesWithoutPhotosOrWithErrors) {
    const std::wstring kFrameError = L"Ошибка в xml в ф-ии UpdateGallery";
    const std::wstring kNoPhotos = kFrameError + L": нет Body/Gallery/Photos";
    const struct Case {
        const char* name;
        std::wstring reply;
        int32_t counter;
        std::wstring report;
    } cases[] = {
        {"no Body", L"<R><Technik><Errors/><ServerInfo><LastChangeID>321</LastChangeID></ServerInfo></Technik></R>",
         321, kNoPhotos},
        {"no Photos", FramedReply(L"<Gallery/>", -1, L"", L"<LastChangeID>321</LastChangeID>"), 321, kNoPhotos},
        {"no counter", FramedReply(L"<Other/>"), 0, kNoPhotos},
        {"service error", GalleryReply({{1, L"A", L"a", L"b", L"t"}}, L"database down"), 123, kFrameError},
        {"service error entry", GalleryReply({}, L"<Error><ID>5</ID><Message>down</Message></Error>"), 123,
         kFrameError},
        {"cut short", L"<R><Technik><Errors/></Technik><Body><Gallery><Photos><P><Order>1", 123, kFrameError},
    };
    // Archived with no photos, so the Count check shows the archive was not touched.
    Archive(70, {});
    const std::vector<std::string> before = Snapshot(db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.Clear();
        // Starts at 123 so each case shows whether the counter was overwritten.
        int32_t counter = 123;
        EXPECT_EQ(manager.UpdateGallery(ReplyOf(L"GetPhotoGallery", c.reply), 70, counter), 0);
        EXPECT_EQ(counter, c.counter);
        EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{c.report});
        EXPECT_EQ(Snapshot(db), before);
        EXPECT_EQ(Column(archive, "SELECT Count FROM Galery WHERE GalId = 70;"), std::vector<std::string>{"0"});
    }
    // The service's "no error" mark passes.
    int32_t counter = 0;
    // An Errors element holding i:nil="true" counts as no error, and an empty Photos list returns
    // 1. This call writes, so it runs after the snapshot checks.
    EXPECT_EQ(
        manager.UpdateGallery(
            ReplyOf(
                L"GetPhotoGallery",
                L"<R><Technik><Errors>i:nil=\"true\"</Errors></Technik><Body><Gallery><Photos/></Gallery></Body></R>"),
            70, counter),
        1);
}

// The trigger aborts the insert of the photo with Order 2. UpdateGallery lets the
// CppSQLite3Exception escape, but the deletion and the first insert are undone, and the lock and
// transaction depth are released.
TEST_F(GalleryImport, AFailingStatementLeavesTheGalleryAsItWas) {
    ChangeSchema(db, manager,
                 "CREATE TRIGGER RefuseSecond BEFORE INSERT ON Gallery WHEN NEW.nOrder = 2"
                 " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const std::vector<std::string> before = Snapshot(db);
    int32_t counter = 0;
    EXPECT_THROW(
        manager.UpdateGallery(
            ReplyOf(L"GetPhotoGallery", GalleryReply({{1, L"A", L"a", L"b1", L"t"}, {2, L"B", L"b", L"b2", L"t"}})), 70,
            counter),
        CppSQLite3Exception);
    EXPECT_EQ(Snapshot(db), before);
    EXPECT_TRUE(LockIsFree(g_MainDbLock));
    EXPECT_EQ(manager.MainTransDepth(), 0);
}

}  // namespace
