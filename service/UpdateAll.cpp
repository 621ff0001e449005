#include "service/UpdateAll.h"

#include "core/Hashes.h"
#include "core/Lock.h"
#include "core/ListRecords.h"
#include "core/Sections.h"
#include "core/StringTable.h"
#include "core/TextUtils.h"
#include "core/Trace.h"
#include "service/AppEvents.h"
#include "service/Application.h"
#include "service/CounterComparison.h"
#include "service/DocumentQueue.h"
#include "service/HttpClient.h"
#include "service/HttpTransfer.h"
#include "service/ListArrivals.h"
#include "service/ReaderRequest.h"
#include "service/ServiceAddress.h"
#include "service/ServiceWindow.h"
#include "service/UpdateDispatcher.h"
#include "service/WorkerThreads.h"
#include "store/DbManager.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

const int kRequestTries = 2;
const int kNormalPriority = 3;
const size_t kDocumentsPerBatch = 5;

// Thrown by a stop check: the pass ends with success 0.
struct PassCancelled {};

// The transfer of the running pass's thread, so that a cancel breaks off the
// request that the pass waits in instead of waiting for its next stop check.
class RunningPass {
public:
    static RunningPass& Get() {
        static RunningPass* const pass = new RunningPass();  // outlives any late pass
        return *pass;
    }

    // A cancel that came before the pass began breaks its first request off.
    void Begin(HttpTransfer* transfer) {
        CLockHolder hold(lock_);
        transfer_ = transfer;
        if (transfer_ != nullptr && IsEventSet(g_AppEvents[StopUpdateAllEvent])) transfer_->Cancel();
    }

    void End() {
        CLockHolder hold(lock_);
        transfer_ = nullptr;
    }

    void Cancel() {
        CLockHolder hold(lock_);
        SetEvent(g_AppEvents[StopUpdateAllEvent]);
        if (transfer_ != nullptr) transfer_->Cancel();
    }

private:
    CLock lock_;
    HttpTransfer* transfer_ = nullptr;
};

class UpdateAllPass {
public:
    explicit UpdateAllPass(HWND indicator)
        : indicator_(indicator), mainWindow_(RequestNotifyWindow()), service_(ServiceCounters()) {}

    // Steps 1 to 16; the pass's result.
    void Run() {
        SendMessageW(mainWindow_, WM_LOCK_INPUT, 0, kLockByUpdateAll);
        RunningPass::Get().Begin(CallingThreadTransfer());
        // The reader asked for the pass, and its end says in one box what
        // happened: none of its requests tells the reader on its own.
        const auto asked = std::make_shared<ReaderRequest>(ReaderRequest::Teller::Caller);
        const ReaderRequestScope bound(asked);
        bool success = false;
        LPARAM shortfall = kPassIncomplete;
        try {
            if (IsConnected()) {
                // Also the change counters' request: without them the pass
                // cannot know what was out of date.
                success = UpdateEverything() && !asked->FoundNoReply();
            } else {
                shortfall = kPassNoConnection;
            }
        } catch (const PassCancelled&) {
            shortfall = kPassCancelled;
        } catch (...) {
            Trace(L"[UpdateAll] Exception!\r");
        }
        RunningPass::Get().End();
        if (shortfall == kPassIncomplete && asked->FoundNoReply() && !asked->GotReply()) {
            shortfall = kPassNoConnection;
        }
        // A cancel that broke off the last step's request ends no later step.
        if (!success && IsEventSet(g_AppEvents[StopUpdateAllEvent])) shortfall = kPassCancelled;
        SendMessageW(mainWindow_, WM_LOCK_INPUT, 1, kLockByUpdateAll);
        SendMessageW(indicator_, WM_UPDATE_STATUS, 0, 0);
        SendMessageW(mainWindow_, WM_UPDATE_ALL_DONE, success ? 1 : 0, success ? 0 : shortfall);
    }

private:
    bool UpdateEverything() {
        GetApplication()->GetCurrentHashes();
        UpdateNews();
        StopCheck();
        UpdateRubricList();
        StopCheck();
        UpdateRubricDocuments();
        StopCheck();
        ReloadRubricList();
        UpdateThemes();
        StopCheck();
        UpdateIssueList();
        UpdateIssueDocuments();
        StopCheck();
        ReloadIssueList();
        UpdateDocuments();
        // The pass goes on after a failed item, but only one that fetched
        // and stored everything it asked for is a success.
        return !failed_;
    }

    static void StopCheck() {
        if (IsEventSet(g_AppEvents[StopUpdateAllEvent])) throw PassCancelled();
    }

    void ShowStatus(const wchar_t* key, const std::vector<int32_t>& numbers = {}) {
        const std::wstring pattern = GetStringTable().GetString(key);
        const std::wstring text = numbers.empty() ? pattern : FormatNumbers(pattern, numbers);
        SendMessageW(indicator_, WM_UPDATE_STATUS, 1, reinterpret_cast<LPARAM>(text.c_str()));
    }

    // The reply as wide text; false (and the pass failed) when none came.
    bool Request(const std::wstring& request, std::wstring& reply) {
        std::string narrow;
        if (RequestWithRetries(ServiceHost(), ServicePath(request), narrow, kRequestTries) != 1) {
            failed_ = true;
            return false;
        }
        reply = AnsiToWide(narrow, CP_UTF8);
        return true;
    }

    // An import's answer; a refused reply fails the pass.
    bool Imported(int32_t answer) {
        if (answer == 0) failed_ = true;
        return answer != 0;
    }

    static int32_t Percent(size_t index, size_t count) {
        return int32_t(100 * (index + 1) / count);
    }

    // A stored counter says what the stored list was brought up to: one
    // whose list the store does not hold (a database made anew beside an
    // older counter file) is out of date whatever the service says, so that
    // no pass leaves the list empty without asking and calls itself complete.
    static bool ListDue(int32_t stored, int32_t compared, StoredList list) {
        return CounterDiffers(stored, compared) || (stored != 0 && GetDbManager()->HoldsNothingOf(list));
    }

    // Each item stores the service's counter as it compared it before its
    // request (see StoreComparedCounter).
    void UpdateNews() {
        const int32_t period = NormalisedNewsPeriod();
        std::atomic<int32_t>& stored = NewsCounter(GetHashes(), period);
        const int32_t compared = NewsCounter(service_, period).load();
        if (!ListDue(stored, compared, StoredList::News)) return;
        ShowStatus(L"update_news");
        std::wstring reply;
        const bool came = Request(L"GetNewsAllShort/" + std::to_wstring(period), reply) &&
                          Imported(GetDbManager()->UpdateNews(reply, &dueIds_));
        NoteListArrival(SEC_NEWS, PS_LIST, 0, came);
        if (came) stored = compared;
    }

    void UpdateRubricList() {
        const int32_t compared = service_.allrubrics.load();
        if (!ListDue(GetHashes().allrubrics, compared, StoredList::RubricList)) return;
        ShowStatus(L"update_rubriclist");
        std::wstring reply;
        const bool came = Request(L"GetRubrics", reply) && Imported(GetDbManager()->UpdateRubricList(reply));
        NoteListArrival(SEC_RUBRICS, PS_CATALOGUE, 0, came);
        if (came) GetHashes().allrubrics = compared;
    }

    void UpdateRubricDocuments() {
        std::vector<RubricRecord> rubrics;
        GetDbManager()->ReadRubricList(rubrics);
        for (size_t i = 0; i < rubrics.size(); ++i) {
            StopCheck();
            ShowStatus(L"update_rubrics", {Percent(i, rubrics.size())});
            const int32_t id = rubrics[i].id;
            if (id == 0 || !MapEntryDiffers(GetHashes(), service_, HashMap::Rubrics, id)) continue;
            const std::optional<int32_t> compared = service_.FindCounter(HashMap::Rubrics, id);
            std::wstring reply;
            const bool came = Request(L"GetDocsByRubric/" + std::to_wstring(id), reply) &&
                              Imported(GetDbManager()->UpdateRubric(reply, id, &dueIds_));
            NoteListArrival(SEC_RUBRICS, PS_LIST, id, came);
            if (came) StoreComparedCounter(GetHashes(), HashMap::Rubrics, id, compared);
        }
    }

    void UpdateThemes() {
        const int32_t compared = service_.activethemes.load();
        if (!ListDue(GetHashes().activethemes, compared, StoredList::ThemeList)) return;
        ShowStatus(L"update_themelist");
        std::wstring reply;
        const bool came = Request(L"GetActiveTemes", reply) && Imported(GetDbManager()->UpdateThemeList(reply));
        NoteListArrival(SEC_THEMES, PS_CATALOGUE, 0, came);
        if (!came) return;
        std::vector<ThemeRecord> themes;
        GetDbManager()->ReadThemeList(themes);
        // What the themes' documents are compared with: without it a theme
        // whose documents changed would never be fetched again by the pass.
        TakeThemeCounters(service_, themes);
        // The list's counter is stored only when every theme came through,
        // so that a theme that failed is tried again by the next pass.
        bool allStored = true;
        for (size_t i = 0; i < themes.size(); ++i) {
            StopCheck();
            ShowStatus(L"update_theme", {Percent(i, themes.size())});
            const int32_t id = themes[i].id;
            if (id == 0 || !MapEntryDiffers(GetHashes(), service_, HashMap::Themes, id)) continue;
            int32_t counter = 0;
            const bool came = Request(L"GetDocsForTheme/" + std::to_wstring(id), reply) &&
                              Imported(GetDbManager()->UpdateTheme(reply, id, counter, &dueIds_));
            NoteListArrival(SEC_THEMES, PS_LIST, id, came);
            if (!came) {
                allStored = false;
                continue;
            }
            GetHashes().SetCounter(HashMap::Themes, id, counter);
            service_.SetCounter(HashMap::Themes, id, counter);
        }
        if (allStored) GetHashes().activethemes = compared;
    }

    void UpdateIssueList() {
        const int32_t compared = service_.allissues.load();
        if (!ListDue(GetHashes().allissues, compared, StoredList::IssueList)) return;
        ShowStatus(L"update_issuelist");
        std::wstring reply;
        const bool came = Request(L"GetCurrentIssues", reply) && Imported(GetDbManager()->UpdateIssueList(reply));
        NoteListArrival(SEC_ISSUES, PS_CATALOGUE, 0, came);
        if (came) GetHashes().allissues = compared;
    }

    void UpdateIssueDocuments() {
        std::vector<IssueRecord> issues;
        GetDbManager()->ReadIssueList(issues);
        for (size_t i = 0; i < issues.size(); ++i) {
            StopCheck();
            ShowStatus(L"update_issue", {Percent(i, issues.size())});
            const int32_t id = issues[i].id;
            if (!MapEntryDiffers(GetHashes(), service_, HashMap::Issues, id)) continue;
            const std::optional<int32_t> compared = service_.FindCounter(HashMap::Issues, id);
            std::wstring reply;
            const bool came = Request(L"GetDocsByIssue/" + std::to_wstring(id), reply) &&
                              Imported(GetDbManager()->UpdateIssue(reply, id, &dueIds_));
            NoteListArrival(SEC_ISSUES, PS_LIST, id, came);
            if (came) StoreComparedCounter(GetHashes(), HashMap::Issues, id, compared);
        }
    }

    // Fetches every article still due.
    void UpdateDocuments() {
        dueIds_.clear();
        GetDbManager()->GetArticlesToUpdate(dueIds_);
        const size_t total = dueIds_.size();
        size_t done = 0;
        while (!dueIds_.empty()) {
            const int32_t percent = int32_t(std::min<size_t>(100, (done + 1) * 100 / total));
            ShowStatus(L"update_documents", {percent, int32_t(done), int32_t(total)});
            const size_t count = std::min(kDocumentsPerBatch, dueIds_.size());
            const std::vector<int32_t> batch(dueIds_.begin(), dueIds_.begin() + ptrdiff_t(count));
            dueIds_.erase(dueIds_.begin(), dueIds_.begin() + ptrdiff_t(count));
            done += count;
            if (!FetchDocsByIdList(batch, false)) failed_ = true;
            StopCheck();
        }
    }

    const HWND indicator_;
    const HWND mainWindow_;
    Hashes& service_;
    // The articles that the imports found due; replaced by every article
    // still due before the documents step.
    std::vector<int32_t> dueIds_;
    // A request without reply or an import that refused its reply.
    bool failed_ = false;
};

}  // namespace

bool StartUpdateAll(HWND indicator) {
    ResetEvent(g_AppEvents[StopUpdateAllEvent]);
    return StartWorker(UpdateAllThread, indicator, kNormalPriority);
}

void CancelUpdateAll() {
    RunningPass::Get().Cancel();
}

DWORD WINAPI UpdateAllThread(LPVOID indicator) {
    UpdateAllPass(static_cast<HWND>(indicator)).Run();
    return 0;
}
