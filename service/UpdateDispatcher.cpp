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
        return Dispatch(section, level, id);
    } catch (...) {
        Trace(L"[RequestUpdate] Exception!\r");
        return kUpdateReady;
    }
}

int32_t StartNewsUpdate() {
    const bool upd = Upd();
    const int32_t period = GetOptions().newstimeout;
    // Like every list, news whose counters never came are not known to be
    // unchanged.
    const bool fetch = upd && (!g_ServiceCountersKnown.load() || AreHashesStale() ||
                               CounterDiffers(NewsCounter(GetHashes(), period), NewsCounter(ServiceCounters(), period)));
    if (upd) ClearForceUpdate();
    if (fetch && StartListWorker(NewsUpdateThread, nullptr)) return kUpdateStarted;
    ReloadNewsList();
    return kUpdateReady;
}

int32_t StartRubricListUpdate(bool async) {
    // forceUpdate stays: the next list the user reaches acts as forced too.
    int32_t result = kUpdateReady;
    if (Upd() && Differs(&Hashes::allrubrics) && RunCatalogueWorker(RubricListUpdateThread, async, result)) {
        return result;
    }
    ReloadRubricList();
    return kUpdateReady;
}

int32_t StartThemeListUpdate(bool async) {
    if (Upd() && Differs(&Hashes::activethemes)) {
        int32_t result = kUpdateReady;
        const bool ran = RunCatalogueWorker(ThemeListUpdateThread, async, result);
        // A started thread leaves forceUpdate set for the next list.
        if (!ran || !async) ClearForceUpdate();
        if (ran) return result;
    }
    ReloadThemeList();
    return kUpdateReady;
}

int32_t StartIssueListUpdate(bool async, bool quiet) {
    const bool upd = Upd();
    const bool forced = GetOptions().forceUpdate != 0;
    if (upd) ClearForceUpdate();
    int32_t result = kUpdateReady;
    if (upd && Differs(&Hashes::allissues) && RunCatalogueWorker(IssueListUpdateThread, async, result)) {
        return result;
    }
    ReloadIssueList();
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
    if (upd && Differs(&Hashes::eventgallery) && RunCatalogueWorker(EventGalleryUpdateThread, async, result)) {
        return result;
    }
    ReloadEventGalleryList();
    return kUpdateReady;
}

int32_t StartRubricDocsUpdate(int32_t rubricId) {
    const bool upd = Upd();
    if (upd) ClearForceUpdate();
    if (upd && EntryDiffers(HashMap::Rubrics, rubricId) &&
        StartListWorker(RubricDocsUpdateThread, IdParameter(rubricId))) {
        return kUpdateStarted;
    }
    ReloadRubricDocs(rubricId);
    return kUpdateReady;
}

int32_t StartThemeDocsUpdate(int32_t themeId) {
    const bool upd = Upd();
    if (upd) ClearForceUpdate();
    if (upd && EntryDiffers(HashMap::Themes, themeId) && StartListWorker(ThemeDocsUpdateThread, IdParameter(themeId))) {
        return kUpdateStarted;
    }
    ReloadThemeDocs(themeId);
    return kUpdateReady;
}

int32_t StartIssueDocsUpdate(int32_t issueId) {
    const bool upd = Upd();
    if (upd) ClearForceUpdate();
    if (upd && EntryDiffers(HashMap::Issues, issueId) && StartListWorker(IssueDocsUpdateThread, IdParameter(issueId))) {
        return kUpdateStarted;
    }
    ReloadIssueDocs(issueId);
    return kUpdateReady;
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
