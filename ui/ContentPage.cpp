#include "ui/ContentPage.h"

#include "adv/AdvMgr.h"
#include "core/ArticleFiles.h"
#include "core/DateTime.h"
#include "core/FileSystem.h"
#include "core/Globals.h"
#include "core/Hashes.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/ScreenState.h"
#include "core/SharedRecords.h"
#include "core/StringTable.h"
#include "service/HttpClient.h"
#include "service/ListArrivals.h"
#include "service/ReaderRequest.h"
#include "service/UpdateDispatcher.h"
#include "store/DbManager.h"
#include "store/StoreGuard.h"
#include "ui/BitmapCache.h"
#include "ui/MainPage.h"
#include "ui/MainPageLayout.h"
#include "ui/ProgressLine.h"
#include "ui/ScreenMetrics.h"
#include "ui/SearchPanel.h"
#include "ui/ToolBarControl.h"
#include "ui/banners/AdvView.h"

#include <atomic>
#include <optional>
#include <string>
#include <utility>

namespace {

std::atomic<UpdateRequestFunction> g_UpdateRequest{&RequestUpdate};

// Navigation bar pictures: icons 0, 1, 2, 3 and 5, the back button's three
// parts and its dark form.
constexpr int32_t kNavIcons[][2] = {{0, 100}, {1, 103}, {2, 101}, {3, 102}, {5, 115}};
constexpr int32_t kBackLeft = 318, kBackMiddle = 319, kBackRight = 320, kDarkBack = 328;

// Navigation bar elements.
constexpr int32_t kElementsList = 0x23;
constexpr int32_t kElementsDocument = 0x3B;
constexpr int32_t kElementsPhoto = 0x3F;
constexpr int32_t kElementsSecondText = 0x20;

// An archive question on the UI thread: a store failure answers "not archived".
template <typename Question>
bool AskArchive(const wchar_t* what, Question question) {
    bool archived = false;
    GuardStore(what, [&] { archived = question(*GetDbManager()); });
    return archived;
}

// Articles of a shared list, copied under its lock for the rows. The copies
// carry no picture handle: the list's bitmaps die with its next replacement.
std::vector<ListItem> WithoutPictures(const std::vector<ListItem>& records) {
    std::vector<ListItem> copies = records;
    for (ListItem& copy : copies) copy.thumb = nullptr;
    return copies;
}

// The own statistics page of a gallery of the photo section's list; none
// for a gallery not listed there.
std::optional<int32_t> ListedGalleryPage(int32_t galleryId) {
    return g_GalleryList.Read([&](const std::vector<GalleryListRecord>& records) {
        for (const GalleryListRecord& gallery : records) {
            if (gallery.galleryId == galleryId) return std::optional<int32_t>(gallery.statPage);
        }
        return std::optional<int32_t>();
    });
}

std::vector<ListItem> CopyOfArticles(const SharedRecordList<ListItem>& list) {
    return list.Read(WithoutPictures);
}

std::wstring KeyWithNumber(const wchar_t* key, int32_t n) {
    return key + std::to_wstring(n);
}

}  // namespace

int32_t RequestPageData(int32_t section, int32_t level, int32_t id) {
    return g_UpdateRequest.load()(section, level, id);
}

UpdateRequestFunction SetUpdateRequestFunction(UpdateRequestFunction function) {
    return g_UpdateRequest.exchange(function != nullptr ? function : &RequestUpdate);
}

CContentPage::CContentPage() : orientation(IsPortrait() ? 1 : 0) {}

CContentPage::~CContentPage() {
    DeleteControls();
}

int32_t CContentPage::StartState() const {
    return (section == SEC_NEWS || section == SEC_PHOTO) ? PS_LIST : PS_CATALOGUE;
}

bool CContentPage::IsGalleryList() const {
    return section == SEC_PHOTO || (section == SEC_ARCHIVE && listId != 1);
}

void CContentPage::Create(int32_t sectionIndex, HWND mainWindow) {
    parent = mainWindow;
    section = sectionIndex;
    state = PS_REFRESH;
    orientation = IsPortrait() ? 1 : 0;
    HINSTANCE module = GetModuleHandleW(nullptr);
    const int32_t dpiY = ScreenDpiY();
    if (section == SEC_RUBRICS || section == SEC_ISSUES || section == SEC_THEMES || section == SEC_ARCHIVE) {
        contentList_ = std::make_unique<CItemListCtrl>();
        contentList_->Create(L"ListCtrl", mainWindow, module, ContentControlId(section, kContentListId), WS_CHILD);
        const bool issues = section == SEC_ISSUES;
        contentList_->rowStyle = issues ? ROW_STYLE_ISSUE : ROW_STYLE_CATALOGUE;
        contentList_->SetRowHeight(MulDivRound(issues ? 50 : 40, dpiY, 96));
    }
    documentList_ = std::make_unique<CItemListCtrl>();
    documentList_->Create(L"ListCtrl", mainWindow, module, ContentControlId(section, kDocumentListId), WS_CHILD);
    documentList_->rowStyle = section == SEC_PHOTO ? ROW_STYLE_GALLERY : ROW_STYLE_DOCUMENT;
    documentList_->SetRowHeight(MulDivRound(60, dpiY, 96));

    navBar_.Create(L"navbar", mainWindow, module, ContentControlId(section, kNavBarId), WS_CHILD | WS_VISIBLE);
    navBar_.SetNotifyMessage(WM_NAVIGATE);
    navBar_.SetFont(0, L"Tahoma", 11);
    navBar_.SetFont(1, L"Tahoma", 11);
    CBitmapCache& cache = GetBitmapCache();
    for (const auto& icon : kNavIcons) navBar_.SetImage(icon[0], cache.GetBitmap(icon[1], 1), true);
    navBar_.SetBackImages(cache.GetBitmap(kBackLeft, 1), cache.GetBitmap(kBackMiddle, 1),
                          cache.GetBitmap(kBackRight, 1));
    navBar_.SetDarkBackImage(cache.GetBitmap(kDarkBack, 0));
    navBar_.SetSubtitleKey(KeyWithNumber(L"navbar", section).c_str());
    navBar_.SetElements(kElementsSecondText);

    if (section != SEC_PHOTO) {
        viewer_.Create(mainWindow, 0, ContentControlId(section, kViewerId), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
        // A tap on the banner at the article's end: where, for its action.
        viewer_.SetBannerClickHook([](int32_t x, int32_t y) { GetAdvMgr()->SetClickPoint(x, y); });
        viewer_.SetSlidingBannerQuery([this] { return bannerView_ != nullptr && bannerView_->IsVisible() != 0; });
    }
    photoView_.Create(L"photoview", mainWindow, module, ContentControlId(section, kPhotoViewId),
                      WS_CHILD | WS_VISIBLE);
    photoView_.Hide();
    pickListBanner = 1;
    bannerId = -1;
}

void CContentPage::SetSharedControls(CToolBarControl* bar, CProgressLine* line, CAdvView* bannerView,
                                     CMainPage* mainPage) {
    commandBar_ = bar;
    progressLine_ = line;
    bannerView_ = bannerView;
    mainPage_ = mainPage;
}

void CContentPage::Layout(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t s = ProgressLineHeight();
    const int32_t b = NavBarHeight();
    navBar_.Move(left, top + s, right, top + s + b);
    if (contentList_) contentList_->Move(left, top + s, right, bottom - s);
    if (section == SEC_NEWS || section == SEC_PHOTO) {
        documentList_->Move(left, top + s, right, bottom - s);
    } else {
        documentList_->Move(left, top + s + b, right, bottom - s);
    }
    if (HasViewer()) {
        viewer_.SetRect(RECT{left, top + b + s, right, bottom - s});
        viewer_.Resize();
    }
    photoView_.Move(0, b, GetSystemMetrics(SM_CXSCREEN), bottom + BottomBarHeight());
    if (state != PS_PHOTO) photoView_.Hide();
}

void CContentPage::HideAll() {
    if (contentList_) contentList_->Hide();
    if (documentList_) documentList_->Hide();
    if (HasViewer()) viewer_.Hide();
    photoView_.Hide();
    navBar_.Hide();
    if (searchPanel_ != nullptr) {
        searchPanel_->Hide();
        HideSip();
    }
}

void CContentPage::FocusView() {
    switch (state) {
        case PS_CATALOGUE:
            if (contentList_) contentList_->SetFocus();
            break;
        case PS_LIST:
            if (documentList_) documentList_->SetFocus();
            break;
        case PS_DOCUMENT:
            if (HasViewer()) viewer_.SetFocus();
            break;
        case PS_PHOTO: photoView_.SetFocus(); break;
        default: break;
    }
    if (mainPage_ != nullptr) mainPage_->KeepUpdateIndicatorUp();
}

void CContentPage::SetState(int32_t request, int32_t id, int32_t force) {
    if (state != PS_LIST) pickListBanner = 1;
    bool load = MoveTo(request, id, force);
    // A list that did not come is asked for again at its show, whatever was
    // shown between (the dispatcher asks it as Refresh asks, whatever the
    // autoupdate setting says).
    if (!load && ListDidNotCome(section, state, ShownListId())) {
        // Its page says already that it could not come.
        waiting_.QuietNextRequest();
        load = true;
    }
    int32_t answer = kUpdateReady;
    if (load) {
        answer = Load(id);
    } else if (waiting_.TakeKeptArrival(state)) {
        // Shown again after what it waited for came.
        Fill(-2);
    } else if (state == PS_PHOTO) {
        Fill(-2);
    } else if (state == PS_DOCUMENT) {
        ReloadArticleBanner();
    }
    // Left before it came: the page waits no longer, and its fill is not
    // the reader's request of what the page shows now.
    waiting_.Settle(state);
    if (mainPage_ != nullptr) mainPage_->EndLeftRefresh(answer == kUpdateStarted);
    UpdateView(0);
}

bool CContentPage::MoveTo(int32_t request, int32_t id, int32_t force) {
    if (request == PS_REFRESH) {
        if (state == PS_REFRESH) {
            state = StartState();
            return true;
        }
        return state == PS_LIST && section == SEC_NEWS;
    }
    if (request == PS_BACK) {
        if (state == PS_LIST) {
            if (section == SEC_SEARCH) {
                state = PS_NONE;
            } else if (section != SEC_NEWS && section != SEC_PHOTO) {
                state = PS_CATALOGUE;
            }
        } else if (state == PS_DOCUMENT) {
            state = PS_LIST;
        } else if (state == PS_PHOTO) {
            state = IsGalleryList() ? PS_LIST : PS_DOCUMENT;
        }
        return false;
    }
    int32_t wanted = request;
    if (request == PS_OPEN) {
        switch (state) {
            case PS_CATALOGUE: wanted = PS_LIST; break;
            case PS_LIST: wanted = IsGalleryList() ? PS_PHOTO : PS_DOCUMENT; break;
            case PS_DOCUMENT: wanted = PS_PHOTO; break;
            default: wanted = state; break;
        }
    }
    if (wanted == state && force == 0) return false;
    state = wanted;
    if (id == 0) return true;
    bool stands = false;
    if (state == PS_LIST) {
        stands = id != listId;
        listId = id;
    } else if (state == PS_DOCUMENT) {
        documentId = id;
        stands = true;
    } else if (state == PS_PHOTO) {
        sameGallery = id == galleryId ? 1 : 0;
        galleryId = id;
        stands = true;
    }
    // In the archive every open loads again.
    return stands || section == SEC_ARCHIVE || force != 0;
}

int32_t CContentPage::Load(int32_t id) {
    if (!(state == PS_LIST && section == SEC_NEWS)) Clear(-2);
    const int32_t storedId = state == PS_LIST ? listId : state == PS_DOCUMENT ? documentId
                             : state == PS_PHOTO ? galleryId : id;
    return RequestForReader(storedId, true);
}

int32_t CContentPage::ShownListId() const {
    return state == PS_LIST ? listId : 0;
}

void CContentPage::ReloadArticleBanner() {
    if (bannerId == -1) return;
    const int32_t now = IsPortrait() ? 1 : 0;
    if (now == orientation && GetAdvMgr()->LoadDocBanner(bannerId) != 0) return;
    orientation = now;
    ShowWaitCursor(true);
    if (HasViewer()) viewer_.Show();
    navBar_.Show();
    BuildDocumentHtml(article, false);
    if (HasViewer()) viewer_.Invalidate(viewer_.GetHwnd());
    ShowWaitCursor(false);
}

int32_t CContentPage::RequestForReader(int32_t id, bool fill) {
    // Whatever an earlier request brings is no longer waited for.
    return RequestWith(waiting_.NewRequest(), id, fill);
}

int32_t CContentPage::RequestWith(std::shared_ptr<ReaderRequest> asked, int32_t id, bool fill) {
    // What the dispatcher decides about the article or gallery asked for,
    // the page keeps for all it shows of it.
    if (state == PS_DOCUMENT) archivedCopy_ = ::ShowsArchivedCopy(section, id);
    if (state == PS_PHOTO) galleryStatPage_ = ListedGalleryPage(id);
    int32_t answer = kUpdateReady;
    {
        const ReaderRequestScope bound(asked);
        waiting_.Hold(std::move(asked));
        answer = RequestPageData(section, state, id);
    }
    // A worker's WM_DATA_READY fills the page; an article's or gallery's
    // only while the page still waits for it.
    if (answer == kUpdateStarted) {
        if (state == PS_DOCUMENT || state == PS_PHOTO) waiting_.AwaitData(state, id);
        return answer;
    }
    if (fill) {
        if (state == PS_PHOTO) sameGallery = 1;
        Fill(-2);
    }
    // Nothing more comes for it: a later fill must not take it for its own.
    waiting_.Answered();
    return answer;
}

bool CContentPage::StartRefresh() {
    std::shared_ptr<ReaderRequest> asked = waiting_.NewRequest();
    const int32_t ticket = ++refreshTickets_;
    {
        // The counters and the data are one request of the reader's: a
        // failure of either tells the reader, once.
        const ReaderRequestScope bound(asked);
        if (!StartRefreshCounters(section, ticket)) return false;
    }
    waiting_.AwaitCounters(ticket, std::move(asked));
    return true;
}

int32_t CContentPage::ContinueRefresh(int32_t ticket) {
    std::shared_ptr<ReaderRequest> asked = waiting_.TakeCounters(ticket);
    if (!asked) return kRefreshDropped;
    if (asked->FoundNoReply()) {
        // The list that the refresh asked for did not come: its next show
        // asks for it again.
        NoteListNotCome(section, state, ShownListId());
        return kUpdateReady;
    }
    return RefreshData(std::move(asked));
}

int32_t CContentPage::RefreshData(std::shared_ptr<ReaderRequest> asked) {
    const int32_t id = state == PS_LIST       ? listId
                       : state == PS_DOCUMENT ? documentId
                       : state == PS_PHOTO    ? galleryId
                                              : 0;
    GetOptions().forceUpdate = 1;
    return RequestWith(asked ? std::move(asked) : waiting_.NewRequest(), id, false);
}

bool CContentPage::TakeArrival(int32_t level, int32_t id, bool shown) {
    if (level == PS_LIST) return id == 0 || id == listId;
    if (level != PS_DOCUMENT && level != PS_PHOTO) return true;
    switch (waiting_.Arrive(level, id, state, shown)) {
        case PageWaiting::Arrival::Fill: return true;
        case PageWaiting::Arrival::Keep:
            // By the next show the shared slot may hold another gallery.
            if (level == PS_PHOTO) TakeArrivedPhotos();
            return false;
        default: return false;
    }
}

void CContentPage::Clear(int32_t level) {
    if (level == -2) level = state;
    switch (level) {
        case PS_CATALOGUE:
            if (contentList_) contentList_->Clear();
            break;
        case PS_LIST:
            if (documentList_) documentList_->Clear();
            break;
        case PS_DOCUMENT:
            // The page that waits for its article shows nothing of the one
            // before: neither its date nor its banner.
            article = ArticleRecord();
            bannerId = -1;
            if (HasViewer()) viewer_.SetHtml(L"", 1);
            break;
        case PS_PHOTO:
            photos.clear();
            photoView_.Clear();
            photoView_.photoIndex = 0;
            break;
        default: break;
    }
}

size_t CContentPage::FillListArticles(const SharedRecordList<ListItem>& list) {
    // The rows and their page in one look: a list read meanwhile on a worker
    // for another screen has a page of its own.
    const std::vector<ListItem> items = list.ReadWithPage([&](const std::vector<ListItem>& records, int32_t page) {
        statPage = page;
        return WithoutPictures(records);
    });
    FillDocumentRows(items, false);
    return items.size();
}

void CContentPage::Fill(int32_t level) {
    if (level == -2) level = state;
    // The reader's request for the level shown ends with its fill.
    const std::shared_ptr<ReaderRequest> asked = waiting_.TakeRequestOfFill(level == state);
    switch (level) {
        case PS_CATALOGUE:
            FillCatalogue();
            SettleListThatCouldNotCome(asked.get(), contentList_.get(), PS_CATALOGUE);
            break;
        case PS_LIST:
            switch (section) {
                case SEC_NEWS: FillListArticles(g_NewsItems); break;
                case SEC_RUBRICS: FillListArticles(g_RubricDocs); break;
                case SEC_ISSUES: FillListArticles(g_IssueDocs); break;
                case SEC_THEMES: FillListArticles(g_ThemeDocs); break;
                case SEC_SEARCH: searchCount = static_cast<int32_t>(FillListArticles(g_SearchResults)); break;
                case SEC_PHOTO: FillGalleryRows(); break;
                case SEC_ARCHIVE:
                    if (listId == 1) {
                        FillDocumentRows(CopyOfArticles(g_ArchivedDocs), true);
                    } else {
                        FillArchivedGalleryRows();
                    }
                    break;
                default: break;
            }
            // The archive is the reader's own, and a search says what it found.
            if (section != SEC_ARCHIVE && section != SEC_SEARCH) SettleListThatCouldNotCome(asked.get(), documentList_.get(), PS_LIST);
            break;
        case PS_DOCUMENT: {
            // An article or gallery that arrives after the reader left its
            // level stays out of the page: nothing is built or counted unseen.
            if (state != PS_DOCUMENT) break;
            ShowWaitCursor(true);
            article = g_CurrentArticle.Get();
            // The slot is shared with the document downloads: another
            // article may have taken it since this one was asked for.
            const bool archivedCopy = ShowsArchivedCopy();
            if (article.id != documentId) article = ReadShownArticle(archivedCopy);
            BuildDocumentHtml(article, archivedCopy);
            ShowWaitCursor(false);
            // The article's head shows with "no text" when its text is missing.
            NothingCouldCome(asked.get(), !archivedCopy && !FileExists(ArticleTextPath(documentId)));
            break;
        }
        case PS_PHOTO: {
            if (state != PS_PHOTO) break;
            TakeArrivedPhotos();
            photoView_.Clear();
            ShowPhoto(0);
            // An archived gallery of which nothing was kept says so offline,
            // where the reader looks for it, instead of a connection box.
            if (section == SEC_ARCHIVE && photos.empty() && !ConnectionHeard()) {
                photoView_.notSaved = true;
                photoView_.Invalidate(photoView_.GetHwnd());
                break;
            }
            // Back where the gallery was opened, which then gives the notice.
            if (NothingCouldCome(asked.get(), photos.empty())) SetState(PS_BACK, 0, 0);
            break;
        }
        default: break;
    }
}

void CContentPage::TakeArrivedPhotos() {
    std::vector<PhotoRecord> arrived = g_GalleryPhotos.Edit([this](std::vector<PhotoRecord>& records) {
        std::vector<PhotoRecord> taken;
        // A gallery that came after its page went on may lie there still,
        // and another page may still wait for it.
        if (!records.empty() && records.front().galleryId == galleryId) taken.swap(records);
        return taken;
    });
    if (!arrived.empty()) photos = std::move(arrived);
}

bool CContentPage::NothingCouldCome(ReaderRequest* asked, bool nothingCame) {
    if (!nothingCame || !((asked != nullptr && asked->FoundNoReply()) || !ConnectionHeard())) return false;
    // Only the reader's request of the page the reader is on speaks, where
    // the page is then drawn: the first load fills the catalogues of
    // sections nobody looks at yet, and the end of update all fills the
    // issues without a redraw.
    if (asked != nullptr && mainPage_ != nullptr && mainPage_->CurrentPage() == this && asked->TakeNotice()) {
        waiting_.NoticeDue();
    }
    return true;
}

void CContentPage::SettleListThatCouldNotCome(ReaderRequest* asked, CItemListCtrl* list, int32_t level) {
    const bool nothingCame = list == nullptr || list->RowCount() == 0;
    NothingCouldCome(asked, nothingCame);
    // Whatever kept it from coming (no reply, a refused reply, no
    // connection, counters unknown), the list's own record says.
    if (list == nullptr || !nothingCame || !ListDidNotCome(section, level, level == PS_LIST ? listId : 0)) return;
    list->emptyNote = EmptyNote::NotLoaded;
    list->Invalidate(list->GetHwnd());
}

ArticleRecord CContentPage::ReadShownArticle(bool archivedCopy) const {
    ArticleRecord shown;
    GuardStore(L"ReadShownArticle", [&] {
        if (archivedCopy) {
            GetDbManager()->ReadArchivedDoc(documentId, shown);
        } else {
            GetDbManager()->ReadArticle(documentId, shown);
        }
    });
    return shown;
}

std::wstring CContentPage::ListName() const {
    switch (section) {
        case SEC_RUBRICS: return FindRubricName(listId).value_or(L"");
        case SEC_ISSUES: return FindIssueName(listId).value_or(L"");
        case SEC_THEMES: return FindThemeName(listId).value_or(g_LinkedThemeTitle);
        case SEC_ARCHIVE: return GetStringTable().GetString(listId == 1 ? L"texts" : L"photos");
        case SEC_NEWS: return GetStringTable().GetString(L"navbar0");
        case SEC_SEARCH:
            if (searchCount == -1) return GetStringTable().GetString(L"search_in_progress");
            return GetStringTable().GetString(L"found") + L" " + std::to_wstring(searchCount);
        default: return L"";
    }
}

void CContentPage::UpdateView(int32_t rebuild) {
    const bool barUsed = !(state == PS_CATALOGUE ||
                           (state == PS_LIST && (section == SEC_NEWS || section == SEC_PHOTO)));
    if (state != PS_PHOTO) ShowPhotoToolBar(0);
    if (barUsed) {
        const std::wstring name = ListName();
        if (state == PS_DOCUMENT) {
            navBar_.SetElements(kElementsDocument);
            if (section == SEC_SEARCH) {
                navBar_.SetTitleKey(L"navbar6");
            } else if (section == SEC_NEWS) {
                navBar_.SetTitleKey(L"navbar0");
            } else {
                navBar_.SetTitle(name.c_str());
            }
            navBar_.SetSubtitle(FormatServerDate(article.date).c_str());
        } else if (state == PS_PHOTO) {
            navBar_.SetElements(PhotoBarElements());
            ShowPhotoToolBar(1);
        } else {
            navBar_.SetTitleKey(KeyWithNumber(L"navbar", section).c_str());
            navBar_.SetSubtitle(name.c_str());
            navBar_.SetElements(kElementsList);
        }
        if (state != PS_NONE) {
            navBar_.Show();
            navBar_.Invalidate(navBar_.GetHwnd());
        } else {
            navBar_.Hide();
        }
    } else {
        navBar_.Hide();
    }
    if (searchPanel_ != nullptr) {
        if (state == PS_NONE) {
            searchPanel_->RefillList();
            searchPanel_->Show();
            searchPanel_->FocusEdit();
        } else {
            searchPanel_->Hide();
        }
    }
    UpdateCommandBar();
    if (contentList_) {
        if (state == PS_CATALOGUE) {
            contentList_->Show();
            contentList_->SetFocus();
        } else {
            contentList_->Hide();
        }
    }
    bool bannerAsked = false;
    if (documentList_) {
        if (state != PS_LIST) {
            documentList_->Hide();
        } else {
            if (section == SEC_ARCHIVE) {
                documentList_->rowStyle = listId == 1 ? ROW_STYLE_DOCUMENT : ROW_STYLE_GALLERY;
            } else if (section != SEC_PHOTO) {
                if (rebuild == 0 && documentList_->RowCount() > 0 && pickListBanner != 0) {
                    if (ListBannerWanted()) {
                        ShowWaitCursor(true);
                        SendMessageW(parent, WM_SHOW_LIST_BANNER, 0, 0);
                        ShowWaitCursor(false);
                        bannerAsked = true;
                    } else {
                        UpdateListBanner(0);
                    }
                }
            }
            documentList_->Show();
            documentList_->SetFocus();
            // The list reaches the display now, not after the banner work
            // below or the messages that came while the page was filled.
            GdiFlush();
        }
    }
    if (HasViewer()) {
        if (state == PS_DOCUMENT) {
            viewer_.Show();
            // An article still awaited has no page to build.
            if (rebuild != 0 && article.id != 0) {
                ShowWaitCursor(true);
                BuildDocumentHtml(article, ShowsArchivedCopy());
                viewer_.Invalidate(viewer_.GetHwnd());
                ShowWaitCursor(false);
            }
        } else {
            viewer_.Hide();
        }
    }
    if (bannerAsked) {
        ShowWaitCursor(true);
        // The other orientation's drawing made now, so that a rotation finds it.
        if (GetAdvMgr()->GetBannerType() == 2 && mainPage_ != nullptr) {
            mainPage_->RenderHtmlBanner(IsPortrait() ? 0 : 1, 0);
        }
        CountPixel(0);
        ShowWaitCursor(false);
    }
    // Once the page shows: over the black behind a list not yet shown, the
    // box would leave the reader nothing to see.
    if (waiting_.TakeNotice() && mainPage_ != nullptr) mainPage_->ShowNoConnection();
    if (mainPage_ != nullptr) mainPage_->KeepUpdateIndicatorUp();
}

int32_t CContentPage::PhotoBarElements() const {
    const bool archived = AskArchive(L"IsGalleryArchived", [&](DbManager& db) {
        return db.IsGalleryArchived(galleryId);
    });
    return !archived && !photos.empty() ? kElementsPhoto : kElementsDocument;
}

bool CContentPage::ListBannerWanted() const {
    CAdvMgr* adv = GetAdvMgr();
    if (adv->bannersReady.load() == 0) return false;
    return adv->IsSchemeLoaded(SchemeInList) != 0 && adv->GetInListPlace() > 0;
}

void CContentPage::CountPixel(int32_t place) {
    CAdvMgr* adv = GetAdvMgr();
    if (adv->bannersReady.load() == 0) return;
    if (adv->IsSchemeLoaded(SchemePixel) != 0) adv->TrySelectBanner(ShownStatPage(), place);
}

int32_t CContentPage::ListStatPage() const {
    return section == SEC_ARCHIVE ? 0 : statPage;
}

int32_t CContentPage::ShownStatPage() const {
    switch (state) {
        case PS_CATALOGUE:
            switch (section) {
                case SEC_RUBRICS: return g_RubricList.Page();
                case SEC_ISSUES: return g_IssueList.Page();
                case SEC_THEMES: return g_ThemeList.Page();
                default: return 0;
            }
        case PS_LIST: return ListStatPage();
        case PS_DOCUMENT: return ShowsArchivedCopy() ? 0 : article.statPage;
        case PS_PHOTO:
            // A gallery of the photo section has its own page; one that is
            // not listed there shows on the page of its article, as the
            // article does.
            if (galleryStatPage_) return *galleryStatPage_;
            if (IsGalleryList() || section == SEC_PHOTO) return 0;
            return ShowsArchivedCopy() ? 0 : article.statPage;
        default: return 0;
    }
}

void CContentPage::UpdateCommandBar() {
    if (commandBar_ == nullptr) return;
    // Whether the article is saved, to offer saving it.
    auto archivedArticle = [&] {
        return AskArchive(L"IsDocArchived", [&](DbManager& db) { return db.IsDocArchived(documentId); });
    };
    int32_t action = CToolBarControl::kNoAction;
    if (section == SEC_SEARCH) {
        if (state == PS_NONE) action = CB_KEYBOARD;
        else if (state == PS_LIST) action = CB_UPDATE;
        else if (state == PS_DOCUMENT && !archivedArticle()) action = CB_ADD_TO_ARCHIVE;
    } else if (section == SEC_ARCHIVE) {
        if (state == PS_LIST) {
            action = documentList_->deleteMode ? CB_DELETE_DONE : CB_DELETE;
        } else {
            if (documentList_->deleteMode) {
                documentList_->deleteMode = false;
                InvalidateRect(documentList_->GetHwnd(), nullptr, FALSE);
            }
            // The saved copy may be deleted; a linked article that is not
            // the archive's copy may be saved from here, as elsewhere.
            if (state == PS_DOCUMENT) {
                action = ShowsArchivedCopy() ? CB_DELETE : archivedArticle() ? CToolBarControl::kNoAction : CB_ADD_TO_ARCHIVE;
            }
        }
    } else if (state == PS_DOCUMENT) {
        if (!archivedArticle()) action = CB_ADD_TO_ARCHIVE;
    } else {
        action = CB_UPDATE;
    }
    commandBar_->SetState(action);
}

void CContentPage::DeleteControls() {
    contentList_.reset();
    documentList_.reset();
}

int32_t CContentPage::GetRowId(const CItemListCtrl& list, int32_t index) {
    ListRow row;
    if (!list.CopyRow(index, row)) return 0;
    return row.id;
}

void CContentPage::DeleteCurrentItem() {
    if (section != SEC_ARCHIVE || state != PS_DOCUMENT || !documentList_) return;
    const int32_t row = documentList_->FindRow(documentId);
    if (row < 0) return;
    const bool deleted = GuardStore(L"DeleteCurrentItem", [&] {
        GetDbManager()->DeleteArchivedDoc(documentId);
        GetDbManager()->DeleteArchivedGalleriesOfDoc(documentId);
    });
    // A delete that failed half way may already have removed the document's
    // row: the lists are read again either way.
    GetHashes().archivedDocsDirty = 1;
    GetHashes().archivedGalleriesDirty = 1;
    if (!deleted) return;
    const int32_t count = documentList_->DeleteRow(row);
    if (count == 0) {
        SetState(PS_CATALOGUE, 0, 0);
        return;
    }
    int32_t next = row;
    if (row >= count - 1) next = row - 1;
    if (next < 0) next = 0;
    OpenRowArticle(next);
}
