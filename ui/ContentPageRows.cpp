// The content page's rows, photos and pictures: the fillers that turn the
// global record lists into list rows, the banner row, the photo view with
// the navigation bar in its photo form, and pictures arriving from the
// image thread.
#include "ui/ContentPage.h"

#include "adv/AdvMgr.h"
#include "core/DateTime.h"
#include "core/FileSystem.h"
#include "core/Globals.h"
#include "core/PictureLoading.h"
#include "core/ScreenState.h"
#include "core/StringTable.h"
#include "service/HttpClient.h"
#include "service/PictureCache.h"
#include "service/WebImageMgr.h"
#include "store/DbManager.h"
#include "ui/BitmapCache.h"
#include "ui/MainPageLayout.h"
#include "ui/MemoryDC.h"
#include "ui/ProgressLine.h"
#include "ui/ScreenMetrics.h"

#include <algorithm>
#include <string>

namespace {

// Picture names of the saved kinds in the archive catalogue.
constexpr int32_t kSavedTexts = 113;
constexpr int32_t kSavedPhotos = 114;

}  // namespace

// Thumbnails are 56 pixels at 96 DPI, scaled to the screen's DPI and rounded: at 192 DPI a
// thumbnail is 112 pixels wide.
int32_t CContentPage::ThumbWidth() const {
    return MulDivRound(56, ScreenDpiX(), 96);
}

// The height scales with the vertical DPI in the same way, so at 144 DPI a thumbnail is 84 pixels
// high.
int32_t CContentPage::ThumbHeight() const {
    return MulDivRound(56, ScreenDpiY(), 96);
}

// Replaces every row of the control with the given rows, in their order. The empty note is reset
// on each fill, so a note that an earlier fill left does not outlive it.
void CContentPage::FillList(CItemListCtrl& list, std::vector<ListRow>& rows) {
    list.Clear();
    for (const ListRow& row : rows) list.AddRow(-1, row);
    list.emptyNote = rows.empty() ? EmptyNote::Empty : EmptyNote::None;
    // The rows own their pictures now.
    rows.clear();
}

namespace {

// One row per record of a shared catalogue list, read under its lock.
template <typename Records, typename MakeRow>
std::vector<ListRow> CatalogueRows(const Records& list, MakeRow makeRow) {
    std::vector<ListRow> rows;
    // The rows are gathered by reference inside the locked read. The callback's 0 is only its
    // return value, and it is not used.
    list.Read([&](const auto& records) {
        for (const auto& record : records) rows.push_back(makeRow(record));
        return 0;
    });
    return rows;
}

// The number field holds what each caller puts there: a rubric's own id, a theme's rubric id, an
// issue's number, or a gallery's photo count.
ListRow CatalogueRow(int32_t id, const std::wstring& title, int32_t number) {
    ListRow row;
    row.id = id;
    row.title = title;
    row.number = number;
    return row;
}

// A gallery's row: its name, its date as stored and its number of photos.
ListRow GalleryRow(int32_t id, const std::wstring& name, const std::wstring& storedDate, int32_t count) {
    // A gallery row keeps its photo count in number and shows its date formatted from the stored
    // server form.
    ListRow row = CatalogueRow(id, name, count);
    row.date = FormatServerDate(storedDate);
    return row;
}

}  // namespace

// Only the rubric, theme and issue sections fill their catalogue here. The archive fills its own
// fixed rows, and any other section leaves the list as it is. Without a catalogue list nothing
// happens.
void CContentPage::FillCatalogue() {
    if (!contentList_) return;
    std::vector<ListRow> rows;
    switch (section) {
        case SEC_RUBRICS:
            rows = CatalogueRows(g_RubricList, [](const RubricRecord& record) {
                // A rubric row carries its own id as its number.
                return CatalogueRow(record.id, record.name, record.id);
            });
            break;
        case SEC_THEMES:
            rows = CatalogueRows(g_ThemeList, [](const ThemeRecord& record) {
                // A theme row carries its rubric's id.
                return CatalogueRow(record.id, record.name, record.rubricId);
            });
            break;
        case SEC_ISSUES:
            rows = CatalogueRows(g_IssueList, [](const IssueRecord& record) {
                // An issue row is titled by its publication date and numbered by the issue number.
                ListRow row = CatalogueRow(record.id, record.datePub, record.number);
                // The row's own copy: the record's picture belongs to its
                // global list, which a worker may replace while it is shown.
                row.thumbnail = CopyBitmap(record.image);
                // The row claims the picture only when a copy was actually made.
                row.ownsThumbnail = row.thumbnail != nullptr;
                // A cover still on its way comes by its key (ShowCataloguePicture).
                if (row.thumbnail == nullptr && !record.imageUrl.empty()) row.pictureKey = PictureKey(record.imageUrl);
                return row;
            });
            break;
        // FillSavedKinds fills the list itself, so FillList is not reached for the archive.
        case SEC_ARCHIVE: FillSavedKinds(); return;
        default: return;
    }
    FillList(*contentList_, rows);
}

// The archive catalogue is always the same two rows: id 1 for texts and id 2 for photos. Their
// pictures come from the bitmap cache, and ownsThumbnail is not set on them, unlike the rows that
// take a copy.
void CContentPage::FillSavedKinds() {
    if (!contentList_) return;
    std::vector<ListRow> rows(2);
    rows[0].id = 1;
    rows[0].title = GetStringTable().GetString(L"texts");
    rows[0].thumbnail = GetBitmapCache().GetBitmap(kSavedTexts, 1);
    rows[1].id = 2;
    rows[1].title = GetStringTable().GetString(L"photos");
    rows[1].thumbnail = GetBitmapCache().GetBitmap(kSavedPhotos, 1);
    FillList(*contentList_, rows);
}

// Callers check documentList_ before filling, since a queued picture is sent to that list's
// window. An empty address leaves the row without a picture. The archive is told to keep the
// cached copy before the file is looked up.
void CContentPage::LoadOrQueueThumbnail(ListRow& row, const std::wstring& url, bool archived) {
    if (url.empty()) return;
    const int32_t w = ThumbWidth();
    const int32_t h = ThumbHeight();
    const std::wstring file = archived ? ArchivedPicturePath(url) : PictureCachePath(PictureKey(url));
    if (archived) CWebImageMgr::KeepCachedInArchive(url);
    if (FileExists(file)) {
        // The file is decoded at thumbnail size. If decoding fails, the row is left without a
        // picture and nothing is queued.
        row.thumbnail = LoadImageAsDib(file, w, h);
        row.ownsThumbnail = row.thumbnail != nullptr;
    } else if (!archived) {
        row.pictureUrl = url;
        // The key lets OnImageReady find this row through SetRowThumbnail when the picture
        // arrives.
        row.pictureKey = CWebImageMgr::AddImage(url, documentList_->GetHwnd(), w, h, false, false, false, false);
    }
}

// Turns the article items into rows, with each item's rubric id as the row's number. A list that
// is not archived may then get a banner row with id -1.
void CContentPage::FillDocumentRows(const std::vector<ListItem>& items, bool archived) {
    if (!documentList_) return;
    ShowWaitCursor(true);
    std::vector<ListRow> rows;
    rows.reserve(items.size());
    for (const ListItem& item : items) {
        ListRow row;
        row.id = item.id;
        row.title = item.title;
        row.subtitle = item.subtitle;
        row.date = item.date;
        row.number = item.rubricId;
        LoadOrQueueThumbnail(row, item.thumbUrl, archived);
        rows.push_back(std::move(row));
    }
    FillList(*documentList_, rows);
    if (!archived) {
        CAdvMgr* adv = GetAdvMgr();
        const bool loaded = documentList_->RowCount() > 0 && adv->bannersReady.load() != 0 && ListStatPage() >= 0 &&
                            adv->IsSchemeLoaded(SchemeInList) != 0;
        // The place is one-based: place 1 puts the banner at index 0. A place past the end is
        // clamped, so place 5 in a three-row list gives min(4, 3) = 3, after the last row. A place
        // of 0 or below means no banner row.
        const int32_t place = loaded ? adv->GetInListPlace() : -1;
        if (place > 0) {
            ListRow banner;
            banner.id = -1;
            banner.thumbnail = CopyOfListBanner();
            banner.ownsThumbnail = banner.thumbnail != nullptr;
            documentList_->AddRow(std::min(place - 1, documentList_->RowCount()), banner);
        }
    }
    ShowWaitCursor(false);
}

void CContentPage::FillGalleryRows() {
    if (!documentList_) return;
    ShowWaitCursor(true);
    // An empty entry stands for a row that already has its picture, and LoadOrQueueThumbnail
    // returns at once for it.
    std::vector<std::wstring> missingThumbs;  // row for row: the address of a picture the record lacks
    // The rows and their page in one look, as for articles.
    std::vector<ListRow> rows = g_GalleryList.ReadWithPage([&](const std::vector<GalleryListRecord>& records, int32_t page) {
        statPage = page;
        std::vector<ListRow> made;
        for (const GalleryListRecord& record : records) {
            ListRow row = GalleryRow(record.galleryId, record.name, record.dateOut, record.count);
            row.thumbnail = CopyBitmap(record.thumb);
            row.ownsThumbnail = row.thumbnail != nullptr;
            missingThumbs.push_back(row.thumbnail == nullptr ? record.thumbUrl : std::wstring());
            made.push_back(std::move(row));
        }
        return made;
    });
    // Files and the picture queue outside the list's lock.
    for (size_t i = 0; i < rows.size(); ++i) LoadOrQueueThumbnail(rows[i], missingThumbs[i], false);
    FillList(*documentList_, rows);
    ShowWaitCursor(false);
}

// Saved galleries take their thumbnails from their stored paths in archived mode, so a missing one
// stays blank and is never downloaded. statPage is left untouched here.
void CContentPage::FillArchivedGalleryRows() {
    if (!documentList_) return;
    std::vector<std::wstring> thumbs;  // row for row
    std::vector<ListRow> rows = g_ArchivedGalleries.Read([&](const std::vector<ArchivedGallery>& records) {
        std::vector<ListRow> made;
        for (const ArchivedGallery& record : records) {
            made.push_back(GalleryRow(record.galleryId, record.name, record.date, record.count));
            thumbs.push_back(record.thumbPath);
        }
        return made;
    });
    for (size_t i = 0; i < rows.size(); ++i) LoadOrQueueThumbnail(rows[i], thumbs[i], true);
    FillList(*documentList_, rows);
}

HBITMAP CContentPage::CopyOfListBanner() const {
    // The row draws its own copy: the scroller paints on its own thread
    // while the banner may be replaced.
    CAdvMgr* adv = GetAdvMgr();
    const int32_t portrait = IsPortrait() ? 1 : 0;
    // Banner type 2 takes the current banner's bitmap. Any other type takes the list scheme's
    // bitmap for the list's statistics page, both chosen for the current orientation.
    HBITMAP banner = adv->GetBannerType() == 2 ? adv->GetBannerBitmap(portrait)
                                               : adv->GetSchemeBannerBitmap(ListStatPage(), SchemeInList, portrait);
    return CopyBitmap(banner);
}

// Kind 0 removes the banner row. Any other kind replaces an existing banner row at its own index,
// or inserts a new one at the scheme's place.
void CContentPage::UpdateListBanner(int32_t kind) {
    if (!documentList_) return;
    const int32_t existing = documentList_->FindRow(-1);
    if (kind == 0) {
        // The banner row goes wherever it stands (a short list puts it at 1).
        if (existing >= 0) {
            documentList_->DeleteRow(existing);
            // The freed slot is repainted, because the row below now stands there.
            documentList_->InvalidateRow(existing, false);
        }
        return;
    }
    const int32_t place = GetAdvMgr()->GetInListPlace();
    // The clamp here is to the last existing row: place 5 in a three-row list gives min(4, 2) = 2.
    // A place of 0, or an empty list, gives -1 and no banner row.
    int32_t index = std::min(place > 0 ? place - 1 : -1, documentList_->RowCount() - 1);
    if (index < 0) return;
    ListRow banner;
    banner.id = -1;
    banner.thumbnail = CopyOfListBanner();
    banner.ownsThumbnail = banner.thumbnail != nullptr;
    if (existing >= 0) {
        // Drawn again with the new banner: the row takes a new copy.
        documentList_->DeleteRow(existing);
        documentList_->AddRow(existing, banner);
        index = existing;
    } else {
        // A banner that would land on the last row goes to index 1 instead. With three rows and
        // place 3, the index 2 becomes 1. A one-row list gets the banner after its only row.
        if (index == documentList_->RowCount() - 1) index = 1;
        documentList_->AddRow(index, banner);
    }
    documentList_->InvalidateRow(index, false);
}

// Does nothing when the bar is already in the asked form. In photo form the dark bar sits at the
// very top with the progress line under it. Otherwise the bar goes back below the top bar and the
// progress line.
void CContentPage::ShowPhotoToolBar(int32_t show) {
    if (photoBarShown == show) return;
    RECT client{};
    GetClientRect(parent, &client);
    const int32_t b = NavBarHeight();
    const int32_t s = ProgressLineHeight();
    if (show != 0) {
        if (sameGallery == 0) {
            navBar_.SetSubtitle(nullptr);
            navBar_.SetTitleKey(L"photo");
        }
        navBar_.dark = true;
        navBar_.Move(client.left, 0, client.right, b);
        // Raised above the photo view that is shown next, so the bar stays visible over the photo.
        SetWindowPos(navBar_.GetHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        photoView_.Show();
        if (progressLine_ != nullptr) progressLine_->Move(client.left, b, client.right, b + s);
    } else {
        const int32_t t = TopBarHeight();
        navBar_.dark = false;
        navBar_.Move(client.left, t + s, client.right, t + s + b);
        photoView_.Hide();
        if (progressLine_ != nullptr) progressLine_->Move(client.left, t, client.right, t + s);
    }
    navBar_.Invalidate(navBar_.GetHwnd());
    photoBarShown = static_cast<uint8_t>(show);
}

// Works only in the article state. A row with id -1, the banner row, is refused. Force 1 lets the
// state machine open the article even though the state is already the article state.
int32_t CContentPage::OpenRowArticle(int32_t n) {
    if (state != PS_DOCUMENT || !documentList_ || n < 0 || n >= documentList_->RowCount()) return -1;
    const int32_t id = GetRowId(*documentList_, n);
    if (id == -1) return -1;
    SetState(PS_DOCUMENT, id, 1);
    return n;
}

int32_t CContentPage::ShowPhoto(int32_t n) {
    if (state != PS_PHOTO) return -1;
    photoView_.Clear();
    const int32_t count = static_cast<int32_t>(photos.size());
    // An index out of range shows nothing, and the counter reads 0 of the total: n = 7 of 5 photos
    // gives "0/5", and no photos gives "0/0".
    if (n < 0 || n >= count) {
        n = -1;
        photoView_.photoIndex = -1;
        photoView_.SetBitmap(nullptr);
    } else {
        const PhotoRecord& photo = photos[n];
        photoView_.photoIndex = n;
        photoView_.caption = photo.comment;
        photoView_.description = photo.owner;
        const uint32_t key = PictureKey(photo.bigPicUrl);
        // The key stays set only while the photo is downloading, and every branch that has its
        // answer at once clears it.
        photoView_.awaitedKey = key;
        int32_t boxWidth = 0;
        int32_t boxHeight = 0;
        photoView_.MeasureDescription(boxWidth, boxHeight);
        // The archive shows its own copy, else the cached one.
        const bool archive = section == SEC_ARCHIVE;
        const std::wstring saved = archive ? ArchivedPicturePath(photo.bigPicUrl) : std::wstring();
        // The archive's own copy is preferred; without it the picture cache's file is tried.
        const std::wstring file = archive && FileExists(saved) ? saved : PictureCachePath(key);
        HBITMAP picture = FileExists(file) ? DecodePictureInBox(file, boxWidth, boxHeight, true) : nullptr;
        if (picture != nullptr) {
            photoView_.SetBitmap(picture);
            photoView_.awaitedKey = 0;
        } else if (archive && !ConnectionHeard()) {
            photoView_.notSaved = true;
            photoView_.SetBitmap(nullptr);
            photoView_.awaitedKey = 0;
        } else {
            // An archived gallery keeps the photo once it loads.
            CWebImageMgr::AddImage(photo.bigPicUrl, photoView_.GetHwnd(), boxWidth, boxHeight, true, true, true,
                                   true, galleryId);
        }
    }
    // The counter is one-based: photo 2 of 5 reads "3/5".
    const std::wstring counter = std::to_wstring(count > 0 ? n + 1 : 0) + L"/" + std::to_wstring(count);
    navBar_.SetTitleKey(L"navbar4");
    navBar_.SetSubtitle(counter.c_str());
    navBar_.SetElements(PhotoBarElements());
    navBar_.Invalidate(navBar_.GetHwnd());
    photoView_.SetFocus();
    photoView_.Invalidate(photoView_.GetHwnd());
    return n;
}

// Photos wrap around. A single photo stays where it is, and no photos gives -1. Articles step to
// the next row, wrapping from the last row to the first and skipping one banner row: with the
// banner at index 2, article 1 moves to 3. A one-row list gives -1.
int32_t CContentPage::ShowNext() {
    if (state == PS_PHOTO) {
        const int32_t count = static_cast<int32_t>(photos.size());
        if (count == 1) return photoView_.photoIndex;
        if (count == 0) return -1;
        const int32_t next = photoView_.photoIndex + 1 >= count ? 0 : photoView_.photoIndex + 1;
        return ShowPhoto(next);
    }
    if (state == PS_DOCUMENT && documentList_) {
        const int32_t i = documentList_->FindRow(documentId);
        if (i < 0) return -1;
        const int32_t last = documentList_->RowCount() - 1;
        int32_t j = i == last ? 0 : i + 1;
        if (GetRowId(*documentList_, j) == -1) ++j;
        if (j == i) return -1;
        return OpenRowArticle(j);
    }
    return -1;
}

// The mirror of ShowNext: photos wrap from the first to the last, and a banner row just before the
// article is stepped over.
int32_t CContentPage::ShowPrevious() {
    if (state == PS_PHOTO) {
        const int32_t count = static_cast<int32_t>(photos.size());
        if (count == 1) return photoView_.photoIndex;
        if (count == 0) return -1;
        const int32_t previous = photoView_.photoIndex <= 0 ? count - 1 : photoView_.photoIndex - 1;
        return ShowPhoto(previous);
    }
    if (state == PS_DOCUMENT && documentList_) {
        const int32_t i = documentList_->FindRow(documentId);
        if (i < 0) return -1;
        int32_t j = i == 0 ? documentList_->RowCount() - 1 : i - 1;
        if (GetRowId(*documentList_, j) == -1) --j;
        if (j == i) return -1;
        return OpenRowArticle(j);
    }
    return -1;
}

void CContentPage::ShowCataloguePicture(uint32_t key) {
    if (contentList_ && section == SEC_ISSUES) {
        HBITMAP copy = g_IssueList.Read([key](const std::vector<IssueRecord>& records) -> HBITMAP {
            for (const IssueRecord& record : records) {
                if (record.image != nullptr && PictureKey(record.imageUrl) == key) return CopyBitmap(record.image);
            }
            return nullptr;
        });
        // A result of 0 means no row took the copy, so it is deleted here; otherwise the row now
        // owns it.
        if (copy != nullptr && contentList_->SetRowThumbnail(key, copy) == 0) DeleteObject(copy);
    }
    // The rubric catalogue's rows, and article rows, draw their rubric's
    // picture from the rubric list at each paint.
    if (contentList_ && section == SEC_RUBRICS && contentList_->GetHwnd() != nullptr) {
        contentList_->Invalidate(contentList_->GetHwnd());
    }
    // The document list is always repainted, since its rows draw rubric pictures as well.
    if (documentList_ && documentList_->GetHwnd() != nullptr) documentList_->Invalidate(documentList_->GetHwnd());
}

// An awaited article picture is served first. Only then, and only in the list state, can a
// document-list row take the bitmap. Returning 0 leaves the bitmap with the caller.
int32_t CContentPage::OnImageReady(uint32_t key, HBITMAP bitmap) {
    if (PutArticlePicture(key, bitmap) != 0) return 1;
    if (state == PS_LIST && documentList_) return documentList_->SetRowThumbnail(key, bitmap);
    return 0;
}
