// One section of the main page: a catalogue list, a document list, a
// navigation bar, an article viewer and a photo view, all children of the
// main window, and the state machine that moves between catalogue, list,
// article and photo. The page asks the update dispatcher for its data and
// fills its lists from the global record lists (ContentPageRows.cpp: the
// rows, photos and pictures; ContentPageArticle.cpp: the article page with
// its banner and its pictures).
//
// Everything here runs on the UI thread.
#pragma once

#include "core/ListRecords.h"
#include "core/Sections.h"
#include "ui/HtmlViewHost.h"
#include "ui/ItemList.h"
#include "ui/NavBar.h"
#include "ui/PageWaiting.h"
#include "ui/PhotoView.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CAdvView;
class CMainPage;
class ReaderRequest;
template <typename Record>
class SharedRecordList;

// An article picture that the viewer asked for and the image thread is to
// bring: its viewer cookie, its picture key and the number drawn on it.
struct AwaitedPicture {
    uint32_t cookie = 0;
    uint32_t key = 0;
    int32_t number = 0;
    bool operator==(const AwaitedPicture& other) const {
        return cookie == other.cookie && key == other.key && number == other.number;
    }
};
class CSearchPanel;
class CToolBarControl;
class CProgressLine;

// The section's control ids: 1000 + section * 300 + n (0 catalogue list,
// 1 document list, 2 navigation bar, 3 article viewer, 4 photo view), apart
// from the main page's own 300 + k.
constexpr int32_t kContentListId = 0;
constexpr int32_t kDocumentListId = 1;
constexpr int32_t kNavBarId = 2;
constexpr int32_t kViewerId = 3;
constexpr int32_t kPhotoViewId = 4;
constexpr int32_t ContentControlId(int32_t section, int32_t n) { return 1000 + section * 300 + n; }

// The page asks for its data through one replaceable function (the update
// dispatcher's RequestUpdate unless replaced), so that tests can record the
// requests and answer them.
using UpdateRequestFunction = int32_t (*)(int32_t section, int32_t level, int32_t id);
// Installs the function (RequestUpdate when null) and returns the one it replaces.
UpdateRequestFunction SetUpdateRequestFunction(UpdateRequestFunction function);
// Asks through the installed function.
int32_t RequestPageData(int32_t section, int32_t level, int32_t id);

class CContentPage {
public:
    CContentPage();
    ~CContentPage();
    CContentPage(const CContentPage&) = delete;
    CContentPage& operator=(const CContentPage&) = delete;

    // The controls of section k on the main window, all hidden but the bar.
    void Create(int32_t sectionIndex, HWND mainWindow);
    // The main page and its shared controls (not owned); any may be null.
    void SetSharedControls(CToolBarControl* bar, CProgressLine* line, CAdvView* bannerView, CMainPage* mainPage);
    // The search section's parameter panel (not owned).
    void SetSearchPanel(CSearchPanel* panel) { searchPanel_ = panel; }
    void Layout(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void HideAll();
    void FocusView();
    // request: PS_REFRESH, PS_OPEN, PS_BACK or a state.
    void SetState(int32_t request, int32_t id, int32_t force);
    // level -2: the current state.
    void Clear(int32_t level);
    void Fill(int32_t level);
    // A worker's WM_DATA_READY for the level and id: true when the page is
    // to be filled now. A list fills the page while it is the page's list.
    // An article or gallery fills it only while the page still waits for
    // it, and only once: one asked for again meanwhile, or left with Back,
    // is dropped. One that comes while the page is hidden is kept for its
    // next show: nothing is built or counted unseen.
    bool TakeArrival(int32_t level, int32_t id, bool shown);
    // The next state change of this page is the program's, not the
    // reader's asking: the first load opens the news, and its own requests
    // tell the reader of an outage once already. Its request still learns
    // whether the data could not come.
    void QuietNextLoad() { waiting_.QuietNextRequest(); }
    // Asks the dispatcher (RequestPageData) for the data of the page's
    // state as the reader's request (service/ReaderRequest.h). While a
    // worker brings the data the page keeps the request, so that their fill
    // learns whether they could not come, and waits for an article or
    // gallery (TakeArrival); data at hand at once fill the page when fill
    // is set. The dispatcher's answer.
    int32_t RequestForReader(int32_t id, bool fill);
    // The reader's refresh: the service's change counters are asked on a
    // worker, whose WM_COUNTERS_READY goes on with ContinueRefresh, while
    // the screen answers. False when no worker could start.
    bool StartRefresh();
    // The reader's refresh still waits for its counters.
    bool AwaitsRefresh() const { return waiting_.AwaitsCounters(); }
    // The page's document is the archive's saved copy (as the dispatcher
    // decided when the page asked for it): its pictures are the archive's.
    bool ShowsArchivedCopy() const { return archivedCopy_; }
    // The refresh's counters came, or could not come: unless the page has
    // moved on since (kRefreshDropped), its data are asked for again
    // whatever the counters say, under the refresh's request, and the
    // dispatcher's answer is given. When the counters found no reply,
    // nothing more is asked (the reader was told once) and the page stays
    // as it is, its list taken as not come: kUpdateReady.
    int32_t ContinueRefresh(int32_t ticket);
    // The data of the page's state asked for again whatever the counters
    // say, as the reader's request (under the one given, or a new one).
    int32_t RefreshData(std::shared_ptr<ReaderRequest> asked = nullptr);
    static constexpr int32_t kRefreshDropped = -2;
    void UpdateView(int32_t rebuild);
    // The statistics page of what the page shows now, on which its banners
    // are chosen and their shows, pixels and taps count: the list's, the
    // catalogue's, the article's or the gallery's own; 0 (banners of every
    // page) for what has none, such as the archive and an article awaited.
    int32_t ShownStatPage() const;
    void DeleteControls();
    // The id of row index of the list, 0 at or past the end.
    static int32_t GetRowId(const CItemListCtrl& list, int32_t index);
    void DeleteCurrentItem();

    // --- Rows, photos and pictures (ContentPageRows.cpp) ---------------------------
    void ShowPhotoToolBar(int32_t show);
    // Photo n of the open gallery; n, or -1 when nothing was shown (also
    // outside the photo state).
    int32_t ShowPhoto(int32_t n);
    // In the article state, the article of row n of the document list; n,
    // or -1 when the row is missing or the banner row.
    int32_t OpenRowArticle(int32_t n);
    int32_t ShowNext();
    int32_t ShowPrevious();
    // 1 when the picture was taken (and is then this page's to delete).
    int32_t OnImageReady(uint32_t key, HBITMAP bitmap);
    // A rubric picture or issue cover that the catalogue lists took
    // (AdoptCataloguePicture) is shown where this page shows it.
    void ShowCataloguePicture(uint32_t key);
    // kind 0: no banner row.
    void UpdateListBanner(int32_t kind);
    void FillSavedKinds();

    // --- The article page (ContentPageArticle.cpp) ------------------------------
    // Builds the article's page with its banner into the viewer and puts the
    // article's list and date on the bar.
    void BuildDocumentHtml(const ArticleRecord& shown, bool archived);
    // An article picture that the viewer asked for under the cookie, due
    // from the image thread under the key, with its number (0: none).
    void AwaitPicture(uint32_t cookie, uint32_t key, int32_t number);
    // Hands an awaited article picture to the viewer; 1 when the key was
    // awaited (the bitmap is then this page's to delete).
    int32_t PutArticlePicture(uint32_t key, HBITMAP bitmap);
    bool HasViewer() const { return viewer_.GetHwnd() != nullptr; }
    CHtmlViewHost& Viewer() { return viewer_; }
    const CHtmlViewHost& Viewer() const { return viewer_; }

    // The start state of the section: PS_LIST for news and photo, else PS_CATALOGUE.
    int32_t StartState() const;
    // A list of galleries: the photo section's, or the archive's photos.
    bool IsGalleryList() const;
    bool HasCatalogueList() const { return contentList_ != nullptr; }

    CItemListCtrl* ContentList() const { return contentList_.get(); }
    CItemListCtrl* DocumentList() const { return documentList_.get(); }
    CNavBar& NavBar() { return navBar_; }
    CPhotoView& PhotoView() { return photoView_; }

    HWND parent = nullptr;
    int32_t section = 0;
    int32_t state = PS_REFRESH;
    int32_t orientation = 1;
    int32_t listId = 0;
    int32_t documentId = 0;
    int32_t galleryId = 0;
    // The statistics page of the articles or galleries in the document
    // list, taken with them from their shared list.
    int32_t statPage = 0;
    int32_t searchCount = 0;
    int32_t bannerId = -1;
    std::vector<PhotoRecord> photos;
    ArticleRecord article;
    int32_t pickListBanner = 1;
    uint8_t sameGallery = 1;
    // The article pictures being downloaded.
    std::vector<AwaitedPicture> awaitedPictures;
    uint8_t photoBarShown = 0;
    uint32_t bannerCookie = 0;  // the viewer's cookie of the "adv:" picture

private:
    // RequestForReader under the request given.
    int32_t RequestWith(std::shared_ptr<ReaderRequest> asked, int32_t id, bool fill);
    // The statistics page of the list shown (none in the archive).
    int32_t ListStatPage() const;
    // The page's document read from the store (the archive's for its saved
    // copy); an empty record when the store fails.
    ArticleRecord ReadShownArticle(bool archivedCopy) const;
    // The list's name for the navigation bar.
    std::wstring ListName() const;
    void UpdateCommandBar();
    void FillList(CItemListCtrl& list, std::vector<ListRow>& rows);
    void FillDocumentRows(const std::vector<ListItem>& items, bool archived);
    // Fills the document list with the articles of a shared list and takes
    // the statistics page that they came with as the page's own; answers
    // how many articles there are.
    size_t FillListArticles(const SharedRecordList<ListItem>& list);
    void FillGalleryRows();
    void FillArchivedGalleryRows();
    // Moves the open gallery's photos out of the shared slot; another
    // gallery's stay there untouched.
    void TakeArrivedPhotos();
    // After a fill: true when nothing came because nothing could come (the
    // reader's request that asked for it found no reply, or there is no
    // connection). On the page the reader is on, the next UpdateView then
    // gives the no-connection notice that Refresh gives for the reader's
    // request (asked; null for the fill of a level the page does not show),
    // unless one of its requests has told the reader already. The page
    // stays usable.
    bool NothingCouldCome(ReaderRequest* asked, bool nothingCame);
    // A list that did not come (service/ListArrivals.h) does not claim
    // to be empty but says that it could not be loaded; its next show asks
    // for it again. level: PS_CATALOGUE or PS_LIST.
    void SettleListThatCouldNotCome(ReaderRequest* asked, CItemListCtrl* list, int32_t level);
    void FillCatalogue();
    // The state machine of SetState: moves to the state that the request
    // asks for; true when the state's data are to be loaded.
    bool MoveTo(int32_t request, int32_t id, int32_t force);
    // Clears the state's controls and asks for its data (the stored list,
    // article or gallery id; for other states the id asked with).
    int32_t Load(int32_t id);
    // The id of the list that the state shows: the list id in PS_LIST, 0
    // for a catalogue.
    int32_t ShownListId() const;
    // The article shown again: its banner taken up again, or the page built
    // anew when it cannot be (or the screen turned meanwhile).
    void ReloadArticleBanner();
    // The bar's title and date of the article shown.
    void ShowArticleTitle(const ArticleRecord& shown);
    // The article's banner as the viewer page's end (empty without one);
    // the banner view prepared.
    std::wstring PrepareArticleBanner(bool archived);
    // Slides the banner in, or puts it straight into the page.
    void PlaceArticleBanner();
    // The navigation bar's elements over a gallery's photos: saving to the
    // archive only for a gallery that has photos and is not saved yet.
    int32_t PhotoBarElements() const;
    // A banner row's own copy of the banner's bitmap for the orientation.
    HBITMAP CopyOfListBanner() const;
    // The banners are ready, the list scheme is loaded and has a place.
    bool ListBannerWanted() const;
    // Counts the pixel of a place (0 lists, 3 articles) when its scheme is loaded.
    void CountPixel(int32_t place);
    // Gives the row the thumbnail of the address: the picture cache's file,
    // or for an archived row the archive's copy (taken from the cache when
    // the archive lacks it). A picture not cached yet is queued for the
    // document list and the row awaits it under its key; an archived one
    // that is missing is never asked for.
    void LoadOrQueueThumbnail(ListRow& row, const std::wstring& url, bool archived);
    int32_t ThumbWidth() const;
    int32_t ThumbHeight() const;

    std::unique_ptr<CItemListCtrl> contentList_;
    std::unique_ptr<CItemListCtrl> documentList_;
    CNavBar navBar_;
    CPhotoView photoView_;
    CHtmlViewHost viewer_;  // not created for the photo section
    CSearchPanel* searchPanel_ = nullptr;
    CAdvView* bannerView_ = nullptr;
    CToolBarControl* commandBar_ = nullptr;
    CProgressLine* progressLine_ = nullptr;
    CMainPage* mainPage_ = nullptr;
    PageWaiting waiting_;
    int32_t refreshTickets_ = 0;
    // The article asked for is the archive's saved copy (ShowsArchivedCopy).
    bool archivedCopy_ = false;
    // The gallery asked for is one of the photo section's list, with its
    // own statistics page, taken when it was asked for.
    std::optional<int32_t> galleryStatPage_;
};
