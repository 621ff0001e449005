// The archive keeps what the reader saved for reading offline: a saved
// gallery's photos are fetched in the background and opened from the archive
// without asking the service, and a link of a saved article to one that is not
// saved opens that article as it does elsewhere.
#include "UpdateTestSupport.h"
#include "ServiceReplyName.h"

#include "PictureFiles.h"

#include "core/Digest.h"
#include "core/FileSystem.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/PictureLoading.h"
#include "core/Sections.h"
#include "core/SqlFormat.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "service/ArchivedPhotoFetch.h"
#include "service/PictureCache.h"
#include "service/UpdateDispatcher.h"
#include "service/WebImageMgr.h"
#include "service/WorkerThreads.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kGallery = 70;
constexpr int32_t kPhotos = 6;

class ArchiveKeeping : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        savedDocuments_ = GetOptions().DocumentsFolder();
        ASSERT_TRUE(CreateDirectoryW(folder.File(L"docs").c_str(), nullptr));
        GetOptions().SetDocumentsFolder(folder.File(L"docs"));
        ASSERT_TRUE(CWebImageMgr::InitImaging());
    }
    void TearDown() override {
        CWebImageMgr::StopImagesThread();
        CWebImageMgr::ReleaseImaging();
        GetOptions().SetDocumentsFolder(savedDocuments_);
        g_GalleryPhotos.Clear();
        UpdateTest::TearDown();
    }

    std::wstring PhotoUrl(int32_t n) const { return L"http://" + Host() + L"/pictures/p" + std::to_wstring(n) + L".png"; }
    static std::string Picture(uint32_t argb) { return EncodePicture(SolidPixels(8, 6, argb), PictureFormat::Png); }

    // The gallery's photos as its import stores them, each served.
    void StoreGallery() {
        db.Execute("BEGIN;");
        for (int32_t n = 1; n <= kPhotos; ++n) {
            service.Script("/pictures/p" + std::to_string(n) + ".png", ScriptedReply::Ok(Picture(0xFF000000u + n)));
            db.Execute(FormatSql("INSERT INTO Gallery(GallId, nOrder, Owner, Comment, URL_BigPic, URL_Thumb, toDelete) "
                                 "VALUES (%d, %d, 'o%d', 'c%d', '%s', '', 0);",
                                 kGallery, n, n, n, Narrow(PhotoUrl(n)).c_str()));
        }
        db.Execute("COMMIT;");
    }
    size_t PictureRequests() const {
        size_t count = 0;
        for (const RecordedRequest& request : service.Requests()) count += request.Path().rfind("/pictures/", 0) == 0;
        return count;
    }

private:
    std::wstring savedDocuments_;
};

TEST_F(ArchiveKeeping, ASavedGalleryIsFetchedWholeAndOpensOfflineFromTheArchive) {
    StoreGallery();
    // The reader looked at the first photo only.
    {
        std::string bytes = Picture(0xFF000001u);
        ASSERT_TRUE(WriteWholeFile(PictureCachePath(Crc32(PhotoUrl(1))), bytes));
    }
    ASSERT_EQ(GetDbManager()->SaveGalleryToArchive(kGallery, 0, 0), 1);
    EXPECT_TRUE(FileExists(ArchivedPicturePath(PhotoUrl(1))));
    EXPECT_FALSE(FileExists(ArchivedPicturePath(PhotoUrl(2))));

    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    FetchMissingArchivedPhotos(kGallery);
    ASSERT_TRUE(service.WaitForRequests(kPhotos - 1, 60000));
    const DWORD start = GetTickCount();
    auto allSaved = [&] {
        for (int32_t n = 1; n <= kPhotos; ++n) {
            if (!FileExists(ArchivedPicturePath(PhotoUrl(n)))) return false;
        }
        return true;
    };
    while (!allSaved() && GetTickCount() - start < 60000) Sleep(20);
    ASSERT_TRUE(allSaved());
    CWebImageMgr::StopImagesThread();
    // Only what the cache lacked was asked for.
    EXPECT_EQ(PictureRequests(), static_cast<size_t>(kPhotos - 1));

    // Offline, with the picture cache and the gallery's rows of the main
    // database gone and the service's counter moved on: the archive alone
    // shows them, without asking the service.
    SetOffline(true);
    for (int32_t n = 1; n <= kPhotos; ++n) DeleteFileW(PictureCachePath(Crc32(PhotoUrl(n))).c_str());
    db.Execute("DELETE FROM Gallery;");
    CounterValues counters;
    counters.galleries = {{kGallery, 9}};
    SetCounters(Service(), counters);
    ClearRequests();
    EXPECT_EQ(RequestUpdate(SEC_ARCHIVE, PS_PHOTO, kGallery), kUpdateReady);
    EXPECT_TRUE(Requests().empty());
    const std::vector<PhotoRecord> photos = g_GalleryPhotos.Read([](const std::vector<PhotoRecord>& r) { return r; });
    ASSERT_EQ(photos.size(), static_cast<size_t>(kPhotos));
    for (int32_t n = 1; n <= kPhotos; ++n) {
        const PhotoRecord& photo = photos[n - 1];
        EXPECT_EQ(photo.galleryId, kGallery);
        EXPECT_EQ(photo.bigPicUrl, PhotoUrl(n));
        EXPECT_EQ(photo.owner, L"o" + std::to_wstring(n));
        EXPECT_EQ(photo.comment, L"c" + std::to_wstring(n));
        HBITMAP picture = LoadImageFile(ArchivedPicturePath(photo.bigPicUrl));
        EXPECT_NE(picture, nullptr) << n;
        if (picture != nullptr) DeleteObject(picture);
    }
}

// A photo that loads for the photo view of an archived gallery is kept by
// the archive; one of a gallery that is not archived is not.
TEST_F(ArchiveKeeping, APhotoThatLoadsForAnArchivedGalleryIsKept) {
    StoreGallery();
    ASSERT_EQ(GetDbManager()->SaveGalleryToArchive(kGallery, 0, 0), 1);
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    CWebImageMgr::AddImage(PhotoUrl(3), nullptr, 0, 0, true, false, false, false, kGallery);
    CWebImageMgr::AddImage(PhotoUrl(4), nullptr, 0, 0, true, false, false, false, kGallery + 1);
    ASSERT_TRUE(service.WaitForRequests(2, 60000));
    const DWORD start = GetTickCount();
    while (!FileExists(ArchivedPicturePath(PhotoUrl(3))) && GetTickCount() - start < 60000) Sleep(20);
    EXPECT_TRUE(FileExists(ArchivedPicturePath(PhotoUrl(3))));
    CWebImageMgr::StopImagesThread();
    EXPECT_TRUE(FileExists(PictureCachePath(Crc32(PhotoUrl(4)))));
    EXPECT_FALSE(FileExists(ArchivedPicturePath(PhotoUrl(4))));
}

// A gallery saved with an article before its photos were known is asked
// for as elsewhere.
TEST_F(ArchiveKeeping, AnArchivedGalleryWithoutPhotosIsAskedFor) {
    ASSERT_EQ(GetDbManager()->SaveGalleryToArchive(kGallery, 0, 0), 1);
    Reply("GetPhotoGallery/70", PhotoGalleryReply(5, 2));
    CounterValues counters;
    counters.galleries = {{kGallery, 5}};
    SetCounters(Service(), counters);
    EXPECT_EQ(RequestUpdate(SEC_ARCHIVE, PS_PHOTO, kGallery), kUpdateStarted);
    ASSERT_TRUE(WaitForMain(WM_DATA_READY));
    EXPECT_EQ(Requests(), std::vector<std::string>{"GetPhotoGallery/70"});
}

// An article saved online before its gallery was ever opened keeps what its
// page shows: its picture, and its gallery's photo list asked for in the
// background with every photo fetched. Offline, with the picture cache and
// the main database's photo rows gone, the archive lists the gallery and
// opens it whole without asking; deleting the article takes its picture,
// and the gallery stays listed with its photos.
TEST_F(ArchiveKeeping, AnArticleSavedBeforeItsGalleryOpenedKeepsItsPictureAndEveryPhoto) {
    ASSERT_EQ(GetDbManager()->UpdateNews(ReplyOf(L"GetNewsAllShort", AnsiToWide(DocumentListReply({5}), CP_UTF8)), nullptr), 1);
    ASSERT_EQ(GetDbManager()->AddFullArticleToDB(ReplyOf(L"GetDocsByDocIdList", AnsiToWide(FullArticlesReply({5}), CP_UTF8)), nullptr), 1);
    const std::wstring picture = L"http://" + Host() + L"/pictures/inner.png";
    // Its thumbnail (not cached, so not kept) stands for the gallery in the
    // archive's photos.
    db.Execute(FormatSql("UPDATE Content SET GallID=%d, URL_Inner='%s', URL_Thumb='http://%s/pictures/thumb.png', "
                         "PhotoCount=3 WHERE Base_Id=5;",
                         kGallery, Narrow(picture).c_str(), Narrow(Host()).c_str()));
    service.Script("/pictures/inner.png", ScriptedReply::Ok(Picture(0xFF0000FFu)));
    std::string photos;
    for (int32_t n = 1; n <= 3; ++n) {
        service.Script("/pictures/p" + std::to_string(n) + ".png", ScriptedReply::Ok(Picture(0xFF000000u + n)));
        photos += "<P><Order>" + std::to_string(n) + "</Order><Owner>o" + std::to_string(n) + "</Owner><Comments>c" +
                  std::to_string(n) + "</Comments><PicBig>" + Narrow(PhotoUrl(n)) + "</PicBig></P>";
    }
    Reply("GetPhotoGallery/70",
          FramedReply("<Gallery><Photos>" + photos + "</Photos></Gallery>", "<LastChangeID>5</LastChangeID>"));
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());

    ASSERT_EQ(GetDbManager()->SaveArticleToArchive(5, 0), 1);
    ArticleRecord article;
    ASSERT_EQ(GetDbManager()->ReadArticle(5, article), 1);
    FetchArchivedArticle(article);

    const std::vector<std::wstring> kept = {picture, PhotoUrl(1), PhotoUrl(2), PhotoUrl(3)};
    auto allKept = [&] {
        for (const std::wstring& url : kept) {
            if (!FileExists(ArchivedPicturePath(url))) return false;
        }
        return true;
    };
    const DWORD start = GetTickCount();
    while (!allKept() && GetTickCount() - start < 60000) Sleep(20);
    ASSERT_TRUE(allKept());
    ASSERT_TRUE(WaitForWorkersToEnd());
    CWebImageMgr::StopImagesThread();
    EXPECT_EQ(PictureRequests(), kept.size());

    SetOffline(true);
    for (const std::wstring& url : kept) DeleteFileW(PictureCachePath(Crc32(url)).c_str());
    db.Execute("DELETE FROM Gallery;");
    ClearRequests();
    std::vector<ArchivedGallery> listed;
    GetDbManager()->ReadArchivedGalleries(listed);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].galleryId, kGallery);
    EXPECT_EQ(RequestUpdate(SEC_ARCHIVE, PS_PHOTO, kGallery), kUpdateReady);
    const std::vector<PhotoRecord> shown = g_GalleryPhotos.Read([](const std::vector<PhotoRecord>& r) { return r; });
    ASSERT_EQ(shown.size(), 3u);
    for (int32_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(shown[n - 1].bigPicUrl, PhotoUrl(n));
        EXPECT_EQ(shown[n - 1].owner, L"o" + std::to_wstring(n));
        EXPECT_EQ(shown[n - 1].comment, L"c" + std::to_wstring(n));
    }
    EXPECT_TRUE(Requests().empty());

    GetDbManager()->DeleteArchivedDoc(5);
    GetDbManager()->DeleteArchivedGalleriesOfDoc(5);
    EXPECT_FALSE(FileExists(ArchivedPicturePath(picture)));
    for (int32_t n = 1; n <= 3; ++n) EXPECT_TRUE(FileExists(ArchivedPicturePath(PhotoUrl(n)))) << n;
    EXPECT_TRUE(GetDbManager()->IsGalleryArchived(kGallery));
}

// Offline, an archived gallery of which nothing was kept is not asked for:
// no worker, no request, no connection box; its page says so itself.
TEST_F(ArchiveKeeping, OfflineAnArchivedGalleryWithNothingKeptIsNotAskedFor) {
    ASSERT_EQ(GetDbManager()->SaveGalleryToArchive(kGallery, 0, 0), 1);
    CounterValues counters;
    counters.galleries = {{kGallery, 5}};
    SetCounters(Service(), counters);
    SetOffline(true);
    EXPECT_EQ(RequestUpdate(SEC_ARCHIVE, PS_PHOTO, kGallery), kUpdateReady);
    EXPECT_EQ(RunningWorkerCount(), 0u);
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(g_GalleryPhotos.Read([](const std::vector<PhotoRecord>& r) { return r.empty(); }));
}

TEST_F(ArchiveKeeping, InTheArchiveASavedArticleShowsItsCopyAndALinkedOneTheStores) {
    ASSERT_EQ(GetDbManager()->UpdateNews(ReplyOf(L"GetNewsAllShort", AnsiToWide(DocumentListReply({5, 6}), CP_UTF8)), nullptr), 1);
    ASSERT_EQ(GetDbManager()->AddFullArticleToDB(ReplyOf(L"GetDocsByDocIdList", AnsiToWide(FullArticlesReply({5, 6}), CP_UTF8)), nullptr), 1);
    ASSERT_EQ(GetDbManager()->SaveArticleToArchive(5, 0), 1);
    {
        // The saved copy is told by its stored title.
        SqliteDb archive;
        archive.Open(folder.File(L"archive.db"));
        archive.Execute("UPDATE Docs SET Title='Saved' WHERE DocId=5;");
    }
    SetOffline(true);

    ArticleRecord stored;
    ASSERT_EQ(GetDbManager()->ReadArticle(6, stored), 1);
    struct Case {
        int32_t id;
        std::wstring title;
    };
    for (const Case& c : {Case{5, L"Saved"}, Case{6, stored.title}}) {
        SCOPED_TRACE(c.id);
        g_CurrentArticle.Set(ArticleRecord());
        EXPECT_EQ(RequestUpdate(SEC_ARCHIVE, PS_DOCUMENT, c.id), kUpdateReady);
        const ArticleRecord shown = g_CurrentArticle.Get();
        EXPECT_EQ(shown.id, c.id);
        EXPECT_EQ(shown.title, c.title);
    }
    EXPECT_TRUE(Requests().empty());
}

}  // namespace
