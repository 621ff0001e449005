// The content pages' rows against real files: the archive's deletions with
// its database, the thumbnails from the picture cache and the queue, and the
// banner row's own copy of the banner.
#include "HeadlessMainPage.h"
#include "ItemListTestSupport.h"
#include "PictureFiles.h"
#include "ScratchFolder.h"
#include "ScriptedAdvMgr.h"
#include "core/FileSystem.h"
#include "core/Globals.h"
#include "core/Hashes.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/SqlFormat.h"
#include "core/SqliteDb.h"
#include "core/TextUtils.h"
#include "service/PictureCache.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Request = HeadlessMainPage::Request;
std::vector<Request>& g_Requests = HeadlessMainPage::requests;

int g_Boxes = 0;
int g_BoxAnswer = IDYES;
int WINAPI AnswerBox(HWND, LPCWSTR, LPCWSTR, UINT) {
    ++g_Boxes;
    return g_BoxAnswer;
}

ListItem Article(int32_t id, const std::wstring& thumbUrl = L"", HBITMAP thumb = nullptr) {
    ListItem item;
    item.id = id;
    item.title = L"t" + std::to_wstring(id);
    item.date = L"17.05.2024 10:00";
    item.thumbUrl = thumbUrl;
    item.thumb = thumb;
    return item;
}

HBITMAP Solid(uint32_t colour) {
    return MakeBitmap(8, 8, [colour](int32_t, int32_t) { return colour; });
}

std::vector<int32_t> RowIds(const CItemListCtrl& list) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < list.RowCount(); ++i) ids.push_back(CContentPage::GetRowId(list, i));
    return ids;
}

ListRow RowOf(const CItemListCtrl& list, int32_t id) {
    ListRow row;
    list.CopyRow(list.FindRow(id), row);
    return row;
}

const std::wstring kCachedUrl = L"http://127.0.0.1:9/cached.png";
const std::wstring kMissingUrl = L"http://127.0.0.1:9/missing.png";

// A green picture in the picture cache for the address.
bool CacheGreenPicture(const std::wstring& url) {
    return WritePicture(PictureCachePath(PictureKey(url)), SolidPixels(20, 20, 0xFF00FF00), PictureFormat::Png);
}

class ContentPageRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Boxes = 0;
        g_BoxAnswer = IDYES;
        folder.MakeFolder(L"data");
        folder.MakeFolder(L"docs");
        GetOptions().SetProgramFolder(folder.Path());
        GetOptions().SetDocumentsFolder(Documents());
        GetDbManager()->OpenArchiveDatabase(Documents() + L"\\archive.db");
        shell.Create();
    }
    void TearDown() override {
        DestroyAdvMgr();
        g_NewsItems.Clear();
        g_RubricList.Clear();
        g_IssueList.Clear();
        g_GalleryList.Clear();
        g_ArchivedDocs.Clear();
        g_ArchivedGalleries.Clear();
        ReleaseDbManager();
        GetOptions().SetDocumentsFolder(L"");
        GetOptions().SetProgramFolder(L"");
    }
    std::wstring Documents() const { return folder.Path() + L"\\docs"; }
    // Archived articles: their rows in the database and their records.
    void Archive(const std::vector<int32_t>& ids) {
        SqliteDb db;
        db.Open(Documents() + L"\\archive.db");
        std::vector<ListItem> items;
        for (int32_t id : ids) {
            db.Execute(FormatSql("INSERT INTO Docs (DocId, Date, Title, SubTitle, Thumb, RubricID) "
                                 "VALUES (%d, '', 't', '', '', 0);",
                                 id));
            items.push_back(Article(id));
        }
        g_ArchivedDocs.Replace(std::move(items));
    }
    // The document gets a gallery row that the archive refuses to delete, so
    // a delete of the document breaks off after its own row went.
    void RefuseGalleryDeletesOf(int32_t docId) {
        {
            SqliteDb db;
            db.Open(Documents() + L"\\archive.db");
            db.Execute(FormatSql("INSERT INTO Galery (GalId, Name, Comment, Date, Count, Saved, ThumbPath, DocId) "
                                 "VALUES (7, 'g', '', '', 1, 1, '', %d);",
                                 docId));
            db.Execute("CREATE TRIGGER refuse BEFORE DELETE ON Galery BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        }
        // The manager's connection meets the new schema once, and fails that once.
        try {
            GetDbManager()->IsDocArchived(docId);
        } catch (...) {
        }
    }
    // The archive page showing its saved texts (list 1) or photos (list 2).
    CContentPage& ArchiveList(int32_t listId) {
        page.SwitchSection(SEC_ARCHIVE, PS_REFRESH, 0);
        CContentPage& archive = page.Section(SEC_ARCHIVE);
        while (archive.state != PS_CATALOGUE) archive.SetState(PS_BACK, 0, 0);
        archive.SetState(PS_OPEN, listId, 0);
        archive.Fill(PS_LIST);
        return archive;
    }

    ScratchFolder folder;
    ScriptedAdvMgr& adv = ScriptedAdvMgr::Install();
    HeadlessMainPage shell{&AnswerBox};
    RecordingParent& parent = shell.parent;
    CMainPage& page = shell.page;
};

// Deleting the archived article shown opens its neighbour: the same index,
// or the one before at the end; the last one returns to the catalogue.
TEST_F(ContentPageRowTest, DeletingTheShownArchivedArticleOpensItsNeighbourOrTheCatalogue) {
    const struct {
        std::vector<int32_t> ids;
        int32_t deleted;
        int32_t opened;  // 0: the catalogue
    } cases[] = {
        {{31, 32, 33}, 32, 31}, {{31, 32, 33}, 31, 32}, {{31, 32, 33}, 33, 32}, {{31}, 31, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "delete " << c.deleted << " of " << c.ids.size());
        Archive(c.ids);
        CContentPage& archive = ArchiveList(1);
        ASSERT_EQ(RowIds(*archive.DocumentList()), c.ids);
        archive.SetState(PS_OPEN, c.deleted, 0);
        ASSERT_EQ(archive.state, PS_DOCUMENT);
        GetHashes().archivedDocsDirty = 0;
        GetHashes().archivedGalleriesDirty = 0;
        g_Requests.clear();
        archive.DeleteCurrentItem();
        EXPECT_FALSE(GetDbManager()->IsDocArchived(c.deleted));
        for (int32_t id : c.ids) {
            if (id != c.deleted) {
                EXPECT_TRUE(GetDbManager()->IsDocArchived(id));
            }
        }
        EXPECT_EQ(GetHashes().archivedDocsDirty.load(), 1);
        EXPECT_EQ(GetHashes().archivedGalleriesDirty.load(), 1);
        EXPECT_EQ(archive.DocumentList()->FindRow(c.deleted), -1);
        if (c.opened != 0) {
            EXPECT_EQ(archive.state, PS_DOCUMENT);
            EXPECT_EQ(archive.documentId, c.opened);
            ASSERT_FALSE(g_Requests.empty());
            EXPECT_EQ(g_Requests.back(), Request(SEC_ARCHIVE, PS_DOCUMENT, c.opened));
        } else {
            EXPECT_EQ(archive.state, PS_CATALOGUE);
        }
        for (int32_t id : c.ids) GetDbManager()->DeleteArchivedDoc(id);
    }
}

// A delete that the store breaks off after the document's row went (its
// gallery row refused) still has both archive lists read again, so the
// article gone from the database does not stay listed.
TEST_F(ContentPageRowTest, ADeleteBrokenOffHalfWayStillHasTheArchiveListsReadAgain) {
    Archive({31, 32});
    RefuseGalleryDeletesOf(32);
    CContentPage& archive = ArchiveList(1);
    archive.SetState(PS_OPEN, 32, 0);
    ASSERT_EQ(archive.state, PS_DOCUMENT);
    GetHashes().archivedDocsDirty = 0;
    GetHashes().archivedGalleriesDirty = 0;
    archive.DeleteCurrentItem();
    EXPECT_FALSE(GetDbManager()->IsDocArchived(32));
    EXPECT_EQ(GetHashes().archivedDocsDirty.load(), 1);
    EXPECT_EQ(GetHashes().archivedGalleriesDirty.load(), 1);
}

// The same in the list's delete mode: a delete the store breaks off has the
// archive lists read again, so an article it left in the database comes back.
TEST_F(ContentPageRowTest, AListRowDeleteBrokenOffHalfWayHasTheArchiveListsReadAgain) {
    Archive({31, 32});
    RefuseGalleryDeletesOf(32);
    ArchiveList(1);
    GetHashes().archivedDocsDirty = 0;
    GetHashes().archivedGalleriesDirty = 0;
    g_BoxAnswer = IDYES;
    page.OnUserMessage(parent.Get(), WM_DELETE_ITEM, 32, 0);
    EXPECT_EQ(GetHashes().archivedDocsDirty.load(), 1);
    EXPECT_EQ(GetHashes().archivedGalleriesDirty.load(), 1);
}

// The row deleted is the one that holds the id (the row index of the tap
// may be stale), and its record's bitmap goes with the record.
TEST_F(ContentPageRowTest, DeletingAListRowRemovesTheRowOfItsIdAndItsRecordsBitmap) {
    Archive({31, 32, 33});
    std::vector<HBITMAP> thumbs = {Solid(0xFF0000), Solid(0x00FF00), Solid(0x0000FF)};
    g_ArchivedDocs.Edit([&](std::vector<ListItem>& records) {
        for (size_t i = 0; i < records.size(); ++i) records[i].thumb = thumbs[i];
        return 0;
    });
    CContentPage& archive = ArchiveList(1);
    CItemListCtrl& list = *archive.DocumentList();

    // Refused: nothing goes.
    g_BoxAnswer = IDNO;
    page.OnUserMessage(parent.Get(), WM_DELETE_ITEM, 32, 0);
    EXPECT_EQ(RowIds(list), (std::vector<int32_t>{31, 32, 33}));
    EXPECT_TRUE(BitmapAlive(thumbs[1]));

    g_BoxAnswer = IDYES;
    page.OnUserMessage(parent.Get(), WM_DELETE_ITEM, 32, 0);
    EXPECT_EQ(g_Boxes, 2);
    EXPECT_EQ(RowIds(list), (std::vector<int32_t>{31, 33}));
    EXPECT_EQ(GetObjectType(thumbs[1]), 0u);
    EXPECT_TRUE(BitmapAlive(thumbs[0]));
    EXPECT_TRUE(BitmapAlive(thumbs[2]));
    EXPECT_EQ(g_ArchivedDocs.Read([](const std::vector<ListItem>& r) { return r.size(); }), 2u);
    EXPECT_FALSE(GetDbManager()->IsDocArchived(32));
    EXPECT_TRUE(GetDbManager()->IsDocArchived(31));
    EXPECT_EQ(archive.state, PS_LIST);

    // A saved gallery's row and bitmap the same way.
    ArchivedGallery gallery;
    gallery.galleryId = 70;
    gallery.name = L"g";
    gallery.thumb = Solid(0x808080);
    const HBITMAP galleryThumb = gallery.thumb;
    std::vector<ArchivedGallery> galleries(1);
    galleries[0] = gallery;
    g_ArchivedGalleries.Replace(std::move(galleries));
    CContentPage& photos = ArchiveList(2);
    ASSERT_EQ(RowIds(*photos.DocumentList()), (std::vector<int32_t>{70}));
    page.OnUserMessage(parent.Get(), WM_DELETE_ITEM, 70, 5);
    EXPECT_TRUE(RowIds(*photos.DocumentList()).empty());
    EXPECT_EQ(GetObjectType(galleryThumb), 0u);
}

// A cached thumbnail is decoded into a bitmap its row owns; one not cached
// is queued for the list under its key; the archive's pictures are its own
// files and are never requested.
TEST_F(ContentPageRowTest, ThumbnailsComeFromTheCacheOrTheQueueAndTheArchiveNeverQueues) {
    ImagingFactory imaging;
    HeldPictureQueue queue;
    const std::wstring& cached = kCachedUrl;
    const std::wstring& missing = kMissingUrl;
    ASSERT_TRUE(CacheGreenPicture(cached));
    g_NewsItems.Replace({Article(11, cached), Article(12, missing), Article(13)});
    CContentPage& news = page.Section(SEC_NEWS);
    page.SwitchSection(SEC_NEWS, PS_REFRESH, 0);
    const std::vector<ImageRequest> queued = queue.Hold([&] { news.Fill(PS_LIST); });
    CItemListCtrl& list = *news.DocumentList();
    const ListRow owned = RowOf(list, 11);
    EXPECT_EQ(BitmapPixel(owned.thumbnail, 2, 2), 0x00FF00u);
    const ListRow waiting = RowOf(list, 12);
    EXPECT_EQ(waiting.thumbnail, nullptr);
    EXPECT_EQ(waiting.pictureKey, PictureKey(missing));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].url, missing);
    EXPECT_EQ(queued[0].key, PictureKey(missing));
    EXPECT_EQ(queued[0].window, list.GetHwnd());
    EXPECT_EQ(RowOf(list, 13).thumbnail, nullptr);
    // The row owns its bitmap: it goes with the row.
    list.DeleteRow(list.FindRow(11));
    EXPECT_EQ(GetObjectType(owned.thumbnail), 0u);

    // The archive: a saved picture is read from the documents folder, a
    // missing one stays missing.
    wchar_t name[16] = {};
    swprintf(name, 16, L"\\i%08X.jpg", static_cast<unsigned>(PictureKey(cached)));
    ASSERT_TRUE(WritePicture(Documents() + name, SolidPixels(20, 20, 0xFF0000FF), PictureFormat::Png));
    g_ArchivedDocs.Replace({Article(31, cached), Article(32, missing)});
    ArchivedGallery gallery;
    gallery.galleryId = 70;
    gallery.thumbPath = missing;
    std::vector<ArchivedGallery> galleries(1);
    galleries[0] = gallery;
    g_ArchivedGalleries.Replace(std::move(galleries));
    std::vector<ImageRequest> archiveQueued = queue.Hold([&] { ArchiveList(1); });
    CItemListCtrl& texts = *page.Section(SEC_ARCHIVE).DocumentList();
    EXPECT_EQ(BitmapPixel(RowOf(texts, 31).thumbnail, 2, 2), 0x0000FFu);
    EXPECT_EQ(RowOf(texts, 32).thumbnail, nullptr);
    EXPECT_TRUE(RowOf(texts, 32).pictureUrl.empty());
    const std::vector<ImageRequest> galleryQueued = queue.Hold([&] {
        ArchiveList(2);
    });
    EXPECT_TRUE(archiveQueued.empty());
    EXPECT_TRUE(galleryQueued.empty());
    EXPECT_EQ(RowIds(*page.Section(SEC_ARCHIVE).DocumentList()), (std::vector<int32_t>{70}));
}

// A saved gallery's cover that the archive lacks (not yet cached when the
// archive came to name it) and the cache holds goes into the archive as its
// row is shown; a picture that no archived row names is not taken.
TEST_F(ContentPageRowTest, AnArchivedRowKeepsTheCoverThatTheCacheHolds) {
    ImagingFactory imaging;
    HeldPictureQueue queue;
    const std::wstring named = kCachedUrl;
    const std::wstring unnamed = L"http://127.0.0.1:9/unnamed.png";
    ASSERT_TRUE(CacheGreenPicture(named));
    ASSERT_TRUE(CacheGreenPicture(unnamed));
    {
        SqliteDb db;
        db.Open(Documents() + L"\\archive.db");
        db.Execute("INSERT INTO Galery (GalId, Name, Comment, Date, Count, ThumbPath, DocId) VALUES (70, 'g', '', '', "
                   "1, '" + WideToAnsi(named, CP_UTF8) + "', 0);");
    }
    std::vector<ArchivedGallery> galleries(2);
    galleries[0].galleryId = 70;
    galleries[0].thumbPath = named;
    galleries[1].galleryId = 71;
    galleries[1].thumbPath = unnamed;
    g_ArchivedGalleries.Replace(std::move(galleries));
    EXPECT_TRUE(queue.Hold([&] { ArchiveList(2); }).empty());
    CItemListCtrl& photos = *page.Section(SEC_ARCHIVE).DocumentList();
    EXPECT_EQ(BitmapPixel(RowOf(photos, 70).thumbnail, 2, 2), 0x00FF00u);
    EXPECT_TRUE(FileExists(ArchivedPicturePath(named)));
    EXPECT_EQ(RowOf(photos, 71).thumbnail, nullptr);
    EXPECT_FALSE(FileExists(ArchivedPicturePath(unnamed)));
}

// A gallery's row copies the picture that its record holds (the list keeps
// its own), else decodes the cached file, else queues the picture; a saved
// gallery's row reads the archive's copy and never queues.
TEST_F(ContentPageRowTest, GalleryRowsCopyLoadOrQueueTheirThumbnails) {
    ImagingFactory imaging;
    HeldPictureQueue queue;
    const std::wstring held = L"http://127.0.0.1:9/held.png";
    const std::wstring& cached = kCachedUrl;
    const std::wstring& missing = kMissingUrl;
    ASSERT_TRUE(CacheGreenPicture(cached));
    std::vector<GalleryListRecord> records(3);
    const std::wstring urls[] = {held, cached, missing};
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].galleryId = static_cast<int32_t>(i) + 1;
        records[i].thumbUrl = urls[i];
    }
    records[0].thumb = Solid(0x808080);
    const HBITMAP listsOwn = records[0].thumb;
    g_GalleryList.Replace(std::move(records));
    CContentPage& photo = page.Section(SEC_PHOTO);
    page.SwitchSection(SEC_PHOTO, PS_REFRESH, 0);
    const std::vector<ImageRequest> queued = queue.Hold([&] { photo.Fill(PS_LIST); });
    CItemListCtrl& list = *photo.DocumentList();
    ASSERT_EQ(RowIds(list), (std::vector<int32_t>{1, 2, 3}));
    const ListRow copied = RowOf(list, 1);
    EXPECT_NE(copied.thumbnail, listsOwn);
    EXPECT_EQ(BitmapPixel(copied.thumbnail, 2, 2), 0x808080u);
    EXPECT_EQ(BitmapPixel(RowOf(list, 2).thumbnail, 2, 2), 0x00FF00u);
    EXPECT_TRUE(RowOf(list, 2).pictureUrl.empty());
    EXPECT_EQ(RowOf(list, 3).thumbnail, nullptr);
    EXPECT_EQ(RowOf(list, 3).pictureKey, PictureKey(missing));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].url, missing);
    EXPECT_EQ(queued[0].window, list.GetHwnd());

    ASSERT_TRUE(WritePicture(ArchivedPicturePath(cached), SolidPixels(20, 20, 0xFF0000FF), PictureFormat::Png));
    std::vector<ArchivedGallery> saved(2);
    saved[0].galleryId = 70;
    saved[0].thumbPath = cached;
    saved[1].galleryId = 71;
    saved[1].thumbPath = missing;
    g_ArchivedGalleries.Replace(std::move(saved));
    const std::vector<ImageRequest> archiveQueued = queue.Hold([&] { ArchiveList(2); });
    CItemListCtrl& savedList = *page.Section(SEC_ARCHIVE).DocumentList();
    EXPECT_EQ(BitmapPixel(RowOf(savedList, 70).thumbnail, 2, 2), 0x0000FFu);
    EXPECT_EQ(RowOf(savedList, 71).thumbnail, nullptr);
    EXPECT_TRUE(RowOf(savedList, 71).pictureUrl.empty());
    EXPECT_TRUE(archiveQueued.empty());
}

// The paints that a list window was sent since it was watched.
int g_ListPaints = 0;
WNDPROC g_ListProcedure = nullptr;
LRESULT CALLBACK CountListPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) ++g_ListPaints;
    return CallWindowProcW(g_ListProcedure, window, message, wParam, lParam);
}

// A cover that comes while its catalogue is shown is drawn at once: rubric
// rows draw it from the rubric list at each paint, issue rows from a copy
// of their own.
TEST_F(ContentPageRowTest, ACoverThatComesIsDrawnInTheCatalogueShown) {
    const std::wstring url = L"http://127.0.0.1:9/cover.png";
    const struct {
        const char* name;
        int32_t section;
        std::function<void()> list;
    } catalogues[] = {
        {"rubrics", SEC_RUBRICS,
         [&] {
             RubricRecord rubric;
             rubric.id = 1;
             rubric.name = L"r";
             rubric.imageUrl = url;
             g_RubricList.Replace({rubric});
         }},
        {"issues", SEC_ISSUES,
         [&] {
             IssueRecord issue;
             issue.id = 1;
             issue.number = 1;
             issue.datePub = L"17.05.2024";
             issue.imageUrl = url;
             g_IssueList.Replace({issue});
         }},
    };
    for (const auto& catalogue : catalogues) {
        SCOPED_TRACE(catalogue.name);
        catalogue.list();
        page.SwitchSection(catalogue.section, PS_REFRESH, 0);
        CContentPage& shown = page.Section(catalogue.section);
        shown.Fill(PS_CATALOGUE);
        const HWND list = shown.ContentList()->GetHwnd();
        ASSERT_TRUE(IsWindowVisible(list));
        UpdateWindow(list);
        ASSERT_FALSE(GetUpdateRect(list, nullptr, FALSE));
        g_ListPaints = 0;
        g_ListProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountListPaints)));
        EXPECT_EQ(page.OnUserMessage(parent.Get(), WM_COVER_READY, PictureKey(url), LPARAM(Solid(0x00FF00))), 1);
        // Drawn at once, or due to be.
        EXPECT_TRUE(g_ListPaints > 0 || GetUpdateRect(list, nullptr, FALSE));
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_ListProcedure));
    }
}

// The banner row draws a copy of its own: the manager may replace or delete
// its banner while the row is still drawn, and a new banner gives the row a
// new copy (the old one deleted).
TEST_F(ContentPageRowTest, TheBannerRowDrawsItsOwnCopyOfTheBanner) {
    // With a page of their own: the shared list keeps the page that an
    // earlier test's list left.
    g_NewsItems.Replace({Article(11), Article(12), Article(13)}, 0);
    page.SwitchSection(SEC_NEWS, PS_REFRESH, 0);
    CContentPage& news = page.Section(SEC_NEWS);
    CItemListCtrl& list = *news.DocumentList();
    adv.bannersReady = 1;
    adv.place = 2;
    adv.kind = 1;
    adv.bitmap = Solid(0xFF0000);
    news.Fill(PS_LIST);
    ASSERT_EQ(list.FindRow(-1), 1);
    const HBITMAP first = RowOf(list, -1).thumbnail;
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, adv.bitmap);
    DeleteObject(adv.bitmap);
    EXPECT_TRUE(BitmapAlive(first));
    EXPECT_EQ(BitmapPixel(first, 1, 1), 0xFF0000u);

    adv.bitmap = Solid(0x0000FF);
    news.UpdateListBanner(1);
    const HBITMAP second = RowOf(list, -1).thumbnail;
    EXPECT_NE(second, adv.bitmap);
    EXPECT_EQ(BitmapPixel(second, 1, 1), 0x0000FFu);
    EXPECT_EQ(GetObjectType(first), 0u);
    news.UpdateListBanner(0);
    EXPECT_EQ(GetObjectType(second), 0u);
    EXPECT_TRUE(BitmapAlive(adv.bitmap));
    DeleteObject(adv.bitmap);
}

}  // namespace
