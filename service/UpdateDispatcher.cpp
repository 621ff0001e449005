// RequestUpdate and the starters.
#include "service/UpdateDispatcher.h"

#include "core/Globals.h"
#include "core/Hashes.h"
#include "core/Options.h"
#include "core/Sections.h"
#include "core/SqliteException.h"
#include "core/Trace.h"
#include "service/Application.h"
#include "service/ChangeCounters.h"
#include "service/CounterComparison.h"
#include "service/HttpClient.h"
#include "service/ListArrivals.h"
#include "service/ListWorkers.h"
#include "service/ServiceWindow.h"
#include "service/WorkerThreads.h"
#include "store/DbManager.h"

#include <memory>

namespace {

const int kWorkerPriority = 4;  // below normal

// Autoupdate, or a forced refresh.
bool Upd() {
    const Options& options = GetOptions();
    return options.autoupdate != 0 || options.forceUpdate != 0;
}

void ClearForceUpdate() {
    GetOptions().forceUpdate = 0;
}

// Until the service's counters came, no list is known to be unchanged: a
// list never stored (both counters still 0) is asked for, not read empty.
bool Differs(std::atomic<int32_t> Hashes::*counter) {
    return !g_ServiceCountersKnown.load() || CounterDiffers(GetHashes().*counter, ServiceCounters().*counter);
}

bool EntryDiffers(HashMap map, int32_t id) {
    return MapEntryDiffers(GetHashes(), ServiceCounters(), map, id);
}

// A list read from the store instead of asked of the service (asked: its
// worker was meant to ask, but could not start or, on the first load, was
// not run): it did not come when it was meant to be asked, or when the
// service's counters are unknown and it has not come in this run, whatever
// the store holds; it came, as the service has it, when the counters say it
// is unchanged.
void NoteStoredRead(int32_t section, int32_t level, int32_t id, bool asked, bool differs) {
    if (asked) {
        NoteListNotCome(section, level, id);
    } else if (!g_ServiceCountersKnown.load()) {
        if (!ListCame(section, level, id)) NoteListNotCome(section, level, id);
    } else if (!differs) {
        NoteListCame(section, level, id);
    }
}

// A list that has yet to come is asked as Refresh asks, whatever the
// autoupdate setting; that force is its own request's and is not left
// over for the next list.
class ForcedAsk {
public:
    explicit ForcedAsk(bool force) : set_(force && GetOptions().forceUpdate == 0) {
        if (set_) GetOptions().forceUpdate = 1;
    }
    ~ForcedAsk() {
        if (set_) GetOptions().forceUpdate = 0;
    }
    ForcedAsk(const ForcedAsk&) = delete;
    ForcedAsk& operator=(const ForcedAsk&) = delete;

private:
    const bool set_;
};

bool StartListWorker(LPTHREAD_START_ROUTINE procedure, LPVOID parameter) {
    if (StartWorker(procedure, parameter, kWorkerPriority)) return true;
    Trace(L"[RequestUpdate] no worker thread\r");
    return false;
}

// A catalogue list worker as a thread, or on the caller's thread: true when
// it was started or has run; false when its thread could not be created
// or it was not run.
bool RunCatalogueWorker(LPTHREAD_START_ROUTINE procedure, bool async, int32_t& result) {
    if (!async) {
        // The first load: a service whose counters did not come is not
        // waited for again on the UI thread; the list's tab asks at its show.
        if (!g_ServiceCountersKnown.load()) return false;
        procedure(nullptr);
        result = kUpdateReady;
        return true;
    }
    result = kUpdateStarted;
    return StartListWorker(procedure, nullptr);
}

// The articles of one rubric, issue or theme: asked of the service by the
// worker when their counter differs, else read from the store.
int32_t StartDocsUpdate(int32_t section, HashMap map, LPTHREAD_START_ROUTINE worker, void (*reload)(int32_t),
                        int32_t id) {
    const bool upd = Upd();
    if (upd) ClearForceUpdate();
    const bool differs = EntryDiffers(map, id);
    if (upd && differs && StartListWorker(worker, IdParameter(id))) return kUpdateStarted;
    reload(id);
    NoteStoredRead(section, PS_LIST, id, upd && differs, differs);
    return kUpdateReady;
}

int32_t ShowArchivedDocument(int32_t documentId) {
    ArticleRecord article;
    try {
        if (GetDbManager()->ReadArchivedDoc(documentId, article) == 0) article = ArticleRecord();
    } catch (const CppSQLite3Exception& error) {
        TraceSqliteException(error);
        article = ArticleRecord();
    }
    g_CurrentArticle.Set(std::move(article));
    return kUpdateReady;
}

int32_t Dispatch(int32_t section, int32_t level, int32_t id) {
    switch (level) {
    case PS_LIST:
        switch (section) {
        case SEC_NEWS: return StartNewsUpdate();
        case SEC_RUBRICS: return StartRubricDocsUpdate(id);
        case SEC_ISSUES: return StartIssueDocsUpdate(id);
        case SEC_THEMES: return StartThemeDocsUpdate(id);
        case SEC_PHOTO: return StartEventGalleryUpdate(true);
        case SEC_ARCHIVE: return ReloadArchiveList(id);
        case SEC_SEARCH: return StartSearch();
        default: return kUpdateReady;
        }
    case PS_CATALOGUE:
        switch (section) {
        case SEC_RUBRICS: return StartRubricListUpdate(true);
        case SEC_ISSUES: return StartIssueListUpdate(true, false);
        case SEC_THEMES: return StartThemeListUpdate(true);
        default: return kUpdateReady;
        }
    case PS_DOCUMENT:
        return ShowsArchivedCopy(section, id) ? ShowArchivedDocument(id) : OpenDocument(section, id);
    case PS_PHOTO:
        // The archive opens a gallery from what it holds, without asking the
        // service; one saved before its photos were known is asked for
        // while online (offline its page says that nothing was kept).
        if (section == SEC_ARCHIVE && (ReloadArchivedGalleryPhotos(id) || !ConnectionHeard())) return kUpdateReady;
        return StartPhotoGalleryUpdate(section, id);
    default:
        return kUpdateReady;
    }
}

}  // namespace

bool ShowsArchivedCopy(int32_t section, int32_t documentId) {
    if (section != SEC_ARCHIVE) return false;
    try {
        return GetDbManager()->IsDocArchived(documentId);
    } catch (const CppSQLite3Exception& error) {
        TraceSqliteException(error);
        return false;
    }
}

int32_t RequestUpdate(int32_t section, int32_t level, int32_t id) {
    // Called from window procedures: nothing may leave.
    try {
        const ForcedAsk again(ListYetToCome(section, level, id));
        return Dispatch(section, level, id);
    } catch (...) {
        Trace(L"[RequestUpdate] Exception!\r");
        return kUpdateReady;
    }
}

int32_t StartNewsUpdate() {
    const bool upd = Upd();
    const int32_t period = GetOptions().newstimeout;
    const bool differs = CounterDiffers(NewsCounter(GetHashes(), period), NewsCounter(ServiceCounters(), period));
    // Like every list, news whose counters never came are not known to be
    // unchanged.
    const bool fetch = upd && (!g_ServiceCountersKnown.load() || AreHashesStale() || differs);
    if (upd) ClearForceUpdate();
    if (fetch && StartListWorker(NewsUpdateThread, nullptr)) return kUpdateStarted;
    ReloadNewsList();
    NoteStoredRead(SEC_NEWS, PS_LIST, 0, fetch, differs);
    return kUpdateReady;
}

int32_t StartRubricListUpdate(bool async) {
    // forceUpdate stays: the next list the user reaches acts as forced too.
    int32_t result = kUpdateReady;
    const bool fetch = Upd() && Differs(&Hashes::allrubrics);
    if (fetch && RunCatalogueWorker(RubricListUpdateThread, async, result)) return result;
    ReloadRubricList();
    NoteStoredRead(SEC_RUBRICS, PS_CATALOGUE, 0, fetch, Differs(&Hashes::allrubrics));
    return kUpdateReady;
}

int32_t StartThemeListUpdate(bool async) {
    const bool fetch = Upd() && Differs(&Hashes::activethemes);
    if (fetch) {
        int32_t result = kUpdateReady;
        const bool ran = RunCatalogueWorker(ThemeListUpdateThread, async, result);
        // A started thread leaves forceUpdate set for the next list.
        if (!ran || !async) ClearForceUpdate();
        if (ran) return result;
    }
    ReloadThemeList();
    NoteStoredRead(SEC_THEMES, PS_CATALOGUE, 0, fetch, Differs(&Hashes::activethemes));
    return kUpdateReady;
}

int32_t StartIssueListUpdate(bool async, bool quiet) {
    const bool upd = Upd();
    const bool forced = GetOptions().forceUpdate != 0;
    if (upd) ClearForceUpdate();
    int32_t result = kUpdateReady;
    const bool fetch = upd && Differs(&Hashes::allissues);
    if (fetch && RunCatalogueWorker(IssueListUpdateThread, async, result)) return result;
    ReloadIssueList();
    NoteStoredRead(SEC_ISSUES, PS_CATALOGUE, 0, fetch, Differs(&Hashes::allissues));
    // A forced refresh waits for its data message even when nothing was new.
    if (forced && !quiet) {
        const HWND window = RequestNotifyWindow();
        if (window != nullptr) PostMessageW(window, WM_DATA_READY, DataReadyParam(SEC_ISSUES, PS_CATALOGUE), 0);
    }
    return kUpdateReady;
}

int32_t StartEventGalleryUpdate(bool async) {
    const bool upd = Upd();
    if (upd) ClearForceUpdate();
    int32_t result = kUpdateReady;
    const bool fetch = upd && Differs(&Hashes::eventgallery);
    if (fetch && RunCatalogueWorker(EventGalleryUpdateThread, async, result)) return result;
    ReloadEventGalleryList();
    NoteStoredRead(SEC_PHOTO, PS_LIST, 0, fetch, Differs(&Hashes::eventgallery));
    return kUpdateReady;
}

int32_t StartRubricDocsUpdate(int32_t rubricId) {
    return StartDocsUpdate(SEC_RUBRICS, HashMap::Rubrics, RubricDocsUpdateThread, ReloadRubricDocs, rubricId);
}

int32_t StartThemeDocsUpdate(int32_t themeId) {
    return StartDocsUpdate(SEC_THEMES, HashMap::Themes, ThemeDocsUpdateThread, ReloadThemeDocs, themeId);
}

int32_t StartIssueDocsUpdate(int32_t issueId) {
    return StartDocsUpdate(SEC_ISSUES, HashMap::Issues, IssueDocsUpdateThread, ReloadIssueDocs, issueId);
}

int32_t StartPhotoGalleryUpdate(int32_t section, int32_t galleryId) {
    // Photos are fetched whenever they changed, autoupdate or not.
    ClearForceUpdate();
    if (EntryDiffers(HashMap::PhotoGalleries, galleryId) &&
        StartListWorker(PhotoGalleryUpdateThread, PageRequestParameter(section, galleryId))) {
        return kUpdateStarted;
    }
    ReloadGalleryPhotos(galleryId);
    return kUpdateReady;
}

int32_t OpenDocument(int32_t section, int32_t documentId) {
    bool due = false;
    try {
        due = GetDbManager()->IsUpdateNeeded(documentId) != 0;
    } catch (const CppSQLite3Exception& error) {
        TraceSqliteException(error);
    }
    if (due && StartListWorker(OpenDocumentThread, PageRequestParameter(section, documentId))) return kUpdateStarted;
    ReloadCurrentArticle(documentId);
    return kUpdateReady;
}

bool StartRefreshCounters(int32_t section, int32_t ticket) {
    return StartListWorker(RefreshCountersThread, PageRequestParameter(section, ticket));
}

int32_t StartSearch() {
    // The worker gets its own copy: the search panel's text belongs to the
    // UI thread.
    auto query = std::make_unique<std::wstring>(g_SearchPath);
    if (StartWorker(SearchThread, query.get(), kWorkerPriority)) {
        query.release();
        return kUpdateStarted;
    }
    // No worker will answer: the page shows an empty result at once.
    Trace(L"[RequestUpdate] no search thread\r");
    g_SearchResults.Clear();
    return kUpdateReady;
}
