/*
 * Runs the update threads of the service's lists, the search, one article and the counter refresh.
 * Most list threads share RunListWorker, driven by a constant ListWorker entry. It posts progress,
 * reads the service's counter, asks and widens the reply, and imports it, which stores the
 * counters. It then queues the due articles, rebuilds the list from the store, notes whether the
 * list came and posts WM_DATA_READY. The news has its own thread because it skips the request when
 * the stored and service counters agree. Every thread reads the notify window once, and a null
 * window makes each post a no-op.
 */
#include "service/ListWorkers.h"

#include "core/Globals.h"
#include "core/Hashes.h"
#include "core/ScreenState.h"
#include "core/Sections.h"
#include "core/TextUtils.h"
#include "core/Trace.h"
#include "service/Application.h"
#include "service/ArchivedPhotoFetch.h"
#include "service/CounterComparison.h"
#include "service/DocumentQueue.h"
#include "service/ChangeCounters.h"
#include "service/HttpClient.h"
#include "service/ListArrivals.h"
#include "service/ReplyFrame.h"
#include "service/ServiceAddress.h"
#include "service/ServiceWindow.h"
#include "service/UpdateDispatcher.h"
#include "service/WorkerThreads.h"
#include "store/DbManager.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const int kRequestTries = 2;

// The low 32 bits of the thread parameter, read as signed. For example, a parameter of
// 0x0000000300000007 gives id 7.
int32_t IdOf(LPVOID parameter) {
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parameter)));
}

// The asking section of a PageRequestParameter.
int32_t SectionOf(LPVOID parameter) {
    // The high 32 bits of the parameter: the same 0x0000000300000007 gives section 3.
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parameter) >> 32));
}

void PostProgress(HWND window, int32_t percent) {
    if (window != nullptr) PostMessageW(window, WM_SET_PROGRESS, 1, percent);
}

void PostDataReady(HWND window, int32_t section, int32_t level, int32_t id) {
    // DataReadyParam carries section and level in wParam; the id travels in lParam.
    if (window != nullptr) PostMessageW(window, WM_DATA_READY, DataReadyParam(section, level), id);
}

// The service's reply to the request as wide text; false when none came.
// The narrow reply is freed before the caller imports the text.
bool Request(const std::wstring& request, std::string& narrow) {
    // Only a result of 1 from RequestWithRetries counts as a reply, and each request gets
    // kRequestTries tries.
    return RequestWithRetries(ServiceHost(), ServicePath(request), narrow, kRequestTries) == 1;
}

std::wstring TakeWide(std::string& narrow) {
    std::wstring reply = AnsiToWide(narrow, CP_UTF8);
    // Swapping with an empty string releases the narrow buffer's memory, not just its length, so
    // only the wide copy is held while the import runs.
    std::string().swap(narrow);
    return reply;
}

// What sets one list worker apart from the others.
struct ListWorker {
    const wchar_t* name;
    // Percentages posted on going online, on the reply and at the end of the import.
    int32_t progress[3];  // online, reply, end
    // Chooses whether the reply percentage is posted before or after the UTF-8 conversion.
    bool replyProgressBeforeConversion;
    std::wstring (*request)(int32_t id);
    // The service's counter of the list, read before the request (none for
    // the lists whose reply brings its own counter).
    std::optional<int32_t> (*compared)(int32_t id);
    // Imports the reply and, when that succeeded, stores the counters (the
    // compared one, see StoreComparedCounter); ids gets the articles that
    // are due.
    bool (*import)(const std::wstring& reply, int32_t id, std::optional<int32_t> compared,
                   std::vector<int32_t>& ids);
    void (*rebuild)(int32_t id);
    int32_t level;
    // False for the catalogues and the event gallery, whose data messages carry id 0.
    bool idInDataReady;
};

// section: the one whose page the data message goes to.
DWORD RunListWorker(const ListWorker& worker, int32_t section, int32_t id) {
    const HWND window = RequestNotifyWindow();
    // Only a reply taken into the store brings the list: whatever refused
    // it (its size, its frame, its kind, its ids) leaves it yet to come.
    bool came = false;
    try {
        // Offline, nothing is asked, yet the list is still rebuilt from the store and noted as not
        // come.
        if (IsConnected()) {
            PostProgress(window, worker.progress[0]);
            // Read before the request, so the counter that the import stores is the one taken
            // before the reply was asked for.
            const std::optional<int32_t> compared = worker.compared(id);
            std::string narrow;
            if (Request(worker.request(id), narrow)) {
                if (worker.replyProgressBeforeConversion) PostProgress(window, worker.progress[1]);
                const std::wstring reply = TakeWide(narrow);
                if (!worker.replyProgressBeforeConversion) PostProgress(window, worker.progress[1]);
                std::vector<int32_t> ids;
                // came turns true only when the import accepted the reply; a reply it refuses
                // leaves the list yet to come.
                came = worker.import(reply, id, compared, ids);
                if (came && !ids.empty()) QueueDocuments(ids);
                PostProgress(window, worker.progress[2]);
            }
        }
        // The rebuild runs whether or not a reply came, so the page always shows what the store
        // holds.
        worker.rebuild(id);
    } catch (...) {
        // An exception still reaches the arrival note and the data message below, so the asking
        // page is always answered.
        Trace(L"[%s] Exception!\r", worker.name);
    }
    // Before the data message: the page that it fills asks.
    NoteListArrival(section, worker.level, id, came);
    PostDataReady(window, section, worker.level, worker.idInDataReady ? id : 0);
    return 0;
}

// For the lists whose reply carries its own counter: the import stores that one instead.
std::optional<int32_t> NoCounter(int32_t) {
    return std::nullopt;
}

template <std::atomic<int32_t> Hashes::*counter>
std::optional<int32_t> ListCounter(int32_t) {
    // Whole-list counters always give a value, which is why the catalogue and event gallery
    // imports can dereference compared.
    return (ServiceCounters().*counter).load();
}

template <HashMap map>
std::optional<int32_t> MapCounter(int32_t id) {
    // A per-id counter may be absent. StoreComparedCounter receives the optional as it is.
    return ServiceCounters().FindCounter(map, id);
}

// A counter that a reply carried goes into both records.
void StoreReplyCounter(HashMap map, int32_t id, int32_t counter) {
    // Written to both the stored and the service's records, so the two agree on this list.
    GetHashes().SetCounter(map, id, counter);
    ServiceCounters().SetCounter(map, id, counter);
}

std::wstring WithId(const wchar_t* request, int32_t id) {
    // For example, WithId(L"GetDocsByRubric/", 12) gives "GetDocsByRubric/12".
    return request + std::to_wstring(id);
}

const ListWorker kRubricList = {
    L"UpdateRubricsList", {30, 70, 100}, false,
    [](int32_t) { return std::wstring(L"GetRubrics"); },
    ListCounter<&Hashes::allrubrics>,
    [](const std::wstring& reply, int32_t, std::optional<int32_t> compared, std::vector<int32_t>&) {
        // A result of 0 refuses the reply, and the counter is stored only after the import
        // succeeded.
        if (GetDbManager()->UpdateRubricList(reply) == 0) return false;
        GetHashes().allrubrics = *compared;
        return true;
    },
    [](int32_t) { ReloadRubricList(); },
    PS_CATALOGUE, false};

const ListWorker kRubricDocs = {
    L"UpdateRubrics", {30, 70, 100}, false,
    [](int32_t id) { return WithId(L"GetDocsByRubric/", id); },
    MapCounter<HashMap::Rubrics>,
    [](const std::wstring& reply, int32_t id, std::optional<int32_t> compared, std::vector<int32_t>& ids) {
        if (GetDbManager()->UpdateRubric(reply, id, &ids) == 0) return false;
        StoreComparedCounter(GetHashes(), HashMap::Rubrics, id, compared);
        return true;
    },
    ReloadRubricDocs,
    PS_LIST, true};

const ListWorker kIssueList = {
    L"UpdateIssuesList", {30, 70, 100}, true,
    [](int32_t) { return std::wstring(L"GetCurrentIssues"); },
    ListCounter<&Hashes::allissues>,
    [](const std::wstring& reply, int32_t, std::optional<int32_t> compared, std::vector<int32_t>&) {
        if (GetDbManager()->UpdateIssueList(reply) == 0) return false;
        GetHashes().allissues = *compared;
        return true;
    },
    [](int32_t) { ReloadIssueList(); },
    PS_CATALOGUE, false};

const ListWorker kIssueDocs = {
    L"UpdateIssues", {30, 70, 100}, false,
    [](int32_t id) { return WithId(L"GetDocsByIssue/", id); },
    MapCounter<HashMap::Issues>,
    [](const std::wstring& reply, int32_t id, std::optional<int32_t> compared, std::vector<int32_t>& ids) {
        if (GetDbManager()->UpdateIssue(reply, id, &ids) == 0) return false;
        StoreComparedCounter(GetHashes(), HashMap::Issues, id, compared);
        return true;
    },
    ReloadIssueDocs,
    PS_LIST, true};

void ReloadThemeListWithCounters(int32_t) {
    ReloadThemeList();
    // Rebuilds first, then hands a copy of the fresh theme list, taken under Read, to
    // TakeThemeCounters.
    TakeThemeCounters(ServiceCounters(), g_ThemeList.Read([](const std::vector<ThemeRecord>& themes) { return themes; }));
}

const ListWorker kThemeList = {
    L"UpdateThemesList", {30, 70, 100}, false,
    [](int32_t) { return std::wstring(L"GetActiveTemes"); },
    ListCounter<&Hashes::activethemes>,
    [](const std::wstring& reply, int32_t, std::optional<int32_t> compared, std::vector<int32_t>&) {
        if (GetDbManager()->UpdateThemeList(reply) == 0) return false;
        GetHashes().activethemes = *compared;
        return true;
    },
    ReloadThemeListWithCounters,
    PS_CATALOGUE, false};

const ListWorker kThemeDocs = {
    L"UpdateTheme", {30, 70, 100}, false,
    [](int32_t id) { return WithId(L"GetDocsForTheme/", id); },
    NoCounter,
    [](const std::wstring& reply, int32_t id, std::optional<int32_t> compared, std::vector<int32_t>& ids) {
        int32_t counter = 0;
        if (GetDbManager()->UpdateTheme(reply, id, counter, &ids) == 0) return false;
        StoreReplyCounter(HashMap::Themes, id, counter);
        return true;
    },
    ReloadThemeDocs,
    PS_LIST, true};

const ListWorker kEventGallery = {
    L"UpdateEventGallery", {40, 80, 100}, false,
    [](int32_t) { return std::wstring(L"GetEventGallery"); },
    ListCounter<&Hashes::eventgallery>,
    [](const std::wstring& reply, int32_t, std::optional<int32_t> compared, std::vector<int32_t>&) {
        if (GetDbManager()->UpdateGalleryList(reply) == 0) return false;
        GetHashes().eventgallery = *compared;
        return true;
    },
    [](int32_t) { ReloadEventGalleryList(); },
    PS_LIST, false};

const ListWorker kPhotoGallery = {
    L"UpdateGallery", {25, 35, 50}, true,
    [](int32_t id) { return WithId(L"GetPhotoGallery/", id); },
    NoCounter,
    [](const std::wstring& reply, int32_t id, std::optional<int32_t>, std::vector<int32_t>&) {
        int32_t counter = 0;
        if (GetDbManager()->UpdateGallery(reply, id, counter) == 0) return false;
        StoreReplyCounter(HashMap::PhotoGalleries, id, counter);
        // Photos new to an archived gallery are kept with it.
        FetchMissingArchivedPhotos(id);
        return true;
    },
    ReloadGalleryPhotos,
    PS_PHOTO, true};

}  // namespace

DWORD WINAPI NewsUpdateThread(LPVOID) {
    const HWND window = RequestNotifyWindow();
    bool online = false;
    bool came = false;
    try {
        // Kept outside the try, so the catch knows whether progress was started and must be
        // closed.
        online = IsConnected();
        if (online) {
            PostProgress(window, 10);
            GetApplication()->GetCurrentHashes();
        }
        // The normalised period selects both the news counter and the request suffix, for example
        // GetNewsAllShort/ followed by that period.
        const int32_t period = NormalisedNewsPeriod();
        std::atomic<int32_t>& stored = NewsCounter(GetHashes(), period);
        const int32_t compared = NewsCounter(ServiceCounters(), period).load();
        // Counters that never came or were refused say nothing: the news is
        // asked for. Also when offline: the request then fails and says so
        // once.
        const bool known = g_ServiceCountersKnown.load();
        // For example, with known counters, a stored 41 and a service 42 differ, so the news is
        // asked. Matching counters skip the request and count as came.
        if (!known || CounterDiffers(stored, compared)) {
            PostProgress(window, 30);
            std::string narrow;
            if (Request(WithId(L"GetNewsAllShort/", period), narrow)) {
                const std::wstring reply = TakeWide(narrow);
                PostProgress(window, 70);
                std::vector<int32_t> ids;
                if (GetDbManager()->UpdateNews(reply, &ids) != 0) {
                    came = true;
                    // Unknown counters are not stored as the news's.
                    if (known) stored = compared;
                    if (!ids.empty()) QueueDocuments(ids);
                }
            }
        } else {
            // The store holds the news as the service has it.
            came = true;
        }
        if (online) PostProgress(window, 100);
        // Reloaded online or offline, after the progress has ended.
        ReloadNewsList();
    } catch (...) {
        if (online) PostProgress(window, 100);
        // The reload gets its own try, so a second failure cannot escape the thread before the
        // note and the message.
        try {
            ReloadNewsList();
        } catch (...) {
            Trace(L"[UpdateNews] reload failed\r");
        }
        AppendLogLine(g_LogFile, "[UpdateNews] Exception!");
        // Any exception counts as not came, even one raised after UpdateNews accepted the reply.
        came = false;
    }
    NoteListArrival(SEC_NEWS, PS_LIST, 0, came);
    PostDataReady(window, SEC_NEWS, PS_LIST, 0);
    return 0;
}

DWORD WINAPI RubricListUpdateThread(LPVOID) {
    return RunListWorker(kRubricList, SEC_RUBRICS, 0);
}

DWORD WINAPI RubricDocsUpdateThread(LPVOID rubricId) {
    return RunListWorker(kRubricDocs, SEC_RUBRICS, IdOf(rubricId));
}

DWORD WINAPI IssueListUpdateThread(LPVOID) {
    return RunListWorker(kIssueList, SEC_ISSUES, 0);
}

DWORD WINAPI IssueDocsUpdateThread(LPVOID issueId) {
    return RunListWorker(kIssueDocs, SEC_ISSUES, IdOf(issueId));
}

DWORD WINAPI ThemeListUpdateThread(LPVOID) {
    return RunListWorker(kThemeList, SEC_THEMES, 0);
}

DWORD WINAPI ThemeDocsUpdateThread(LPVOID themeId) {
    return RunListWorker(kThemeDocs, SEC_THEMES, IdOf(themeId));
}

DWORD WINAPI EventGalleryUpdateThread(LPVOID) {
    return RunListWorker(kEventGallery, SEC_PHOTO, 0);
}

DWORD WINAPI PhotoGalleryUpdateThread(LPVOID sectionAndGalleryId) {
    // The section comes from the parameter's high bits, so the data message reaches whichever page
    // asked for the gallery.
    return RunListWorker(kPhotoGallery, SectionOf(sectionAndGalleryId), IdOf(sectionAndGalleryId));
}

// Asks and imports the same as the photo gallery worker, but makes no rebuild, no arrival note and
// no data message, so nothing on screen follows it. Offline, or when no reply comes, it returns at
// once.
DWORD WINAPI ArchivedGalleryUpdateThread(LPVOID galleryId) {
    const int32_t id = IdOf(galleryId);
    try {
        if (!IsConnected()) return 0;
        std::string narrow;
        if (!Request(kPhotoGallery.request(id), narrow)) return 0;
        std::vector<int32_t> ids;
        // The photo gallery import ignores compared, so passing none changes nothing; its result
        // is not used here.
        kPhotoGallery.import(TakeWide(narrow), id, std::nullopt, ids);
    } catch (...) {
        Trace(L"[%s] Exception!\r", kPhotoGallery.name);
    }
    return 0;
}

DWORD WINAPI SearchThread(LPVOID searchPath) {
    // Takes ownership of the heap string passed as the parameter; it is freed on every path out.
    const std::unique_ptr<std::wstring> query(static_cast<std::wstring*>(searchPath));
    const HWND window = RequestNotifyWindow();
    try {
        // Cleared before the request, so a failed search leaves an empty list rather than the
        // previous results.
        g_SearchResults.Clear();
        const std::wstring path = ServicePath(L"SearchDocs" + *query);
        std::string narrow;
        if (RequestWithRetries(ServiceHost(), path, narrow, kRequestTries) == 1) {
            const std::wstring reply = TakeWide(narrow);
            // The reply is parsed only when CheckServerErrors answers 1; otherwise the list stays
            // empty.
            if (CheckServerErrors(reply, path) == 1) {
                std::vector<ListItem> results;
                std::optional<int32_t> page;
                GetDbManager()->ParseSearchResults(reply, results, page);
                g_SearchResults.Replace(std::move(results), page);
            }
        }
    } catch (...) {
        Trace(L"[SearchDocs] Exception!\r");
    }
    // Posted whatever happened, so the search page always stops waiting.
    PostDataReady(window, SEC_SEARCH, PS_LIST, 0);
    return 0;
}

DWORD WINAPI OpenDocumentThread(LPVOID sectionAndDocumentId) {
    const int32_t id = IdOf(sectionAndDocumentId);
    const HWND window = RequestNotifyWindow();
    // Shown and hidden around a try that catches everything, so the second call always runs.
    ShowWaitCursor(true);
    try {
        // Offline, as the list workers: the page tells the reader what
        // could not come.
        if (IsConnected()) FetchDocsByIdList({id}, true);
        // Read from the store even offline, so the page shows whatever copy of the article is
        // held.
        ReloadCurrentArticle(id);
    } catch (...) {
        Trace(L"[OpenDocument] Exception!\r");
    }
    PostDataReady(window, SectionOf(sectionAndDocumentId), PS_DOCUMENT, id);
    ShowWaitCursor(false);
    return 0;
}

DWORD WINAPI RefreshCountersThread(LPVOID sectionAndTicket) {
    const HWND window = RequestNotifyWindow();
    // No progress of its own: the refresh's line is the page's, and a
    // refresh left meanwhile must not show it again.
    try {
        GetApplication()->GetCurrentHashes();
    } catch (...) {
        Trace(L"[RefreshCounters] Exception!\r");
    }
    if (window != nullptr) {
        // Passes on the section from the high bits in wParam and the value from the low bits in
        // lParam.
        PostMessageW(window, WM_COUNTERS_READY, WPARAM(SectionOf(sectionAndTicket)), LPARAM(IdOf(sectionAndTicket)));
    }
    return 0;
}
