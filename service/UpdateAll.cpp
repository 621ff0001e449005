#include "service/UpdateAll.h"

#include "core/Hashes.h"
#include "core/ListRecords.h"
#include "core/StringTable.h"
#include "core/TextUtils.h"
#include "core/Trace.h"
#include "service/AppEvents.h"
#include "service/CounterComparison.h"
#include "service/DocumentQueue.h"
#include "service/HttpClient.h"
#include "service/ServiceAddress.h"
#include "service/ServiceWindow.h"
#include "service/UpdateDispatcher.h"
#include "service/WorkerThreads.h"
#include "store/DbManager.h"
#include "ui/Application.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int kRequestTries = 2;
const int kNormalPriority = 3;
const size_t kDocumentsPerBatch = 5;

// Thrown by a stop check: the pass ends with success 0.
struct PassCancelled {};

class UpdateAllPass {
public:
    explicit UpdateAllPass(HWND indicator)
        : indicator_(indicator), mainWindow_(RequestNotifyWindow()), service_(GetApplication()->serverHashes) {}

    // Steps 1 to 16; the pass's result.
    void Run() {
        DbManager* db = GetDbManager();
        const int32_t statPage = db->statPage;
        SendMessageW(mainWindow_, WM_LOCK_INPUT, 0, 0);
        bool success = false;
        try {
            if (IsConnected()) success = UpdateEverything();
        } catch (const PassCancelled&) {
        } catch (...) {
            Trace(L"[UpdateAll] Exception!\r");
        }
        SendMessageW(mainWindow_, WM_LOCK_INPUT, 1, 1);
        SendMessageW(indicator_, WM_UPDATE_STATUS, 0, 0);
        SendMessageW(mainWindow_, WM_UPDATE_ALL_DONE, success ? 1 : 0, 0);
        db->statPage = statPage;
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
        return UpdateDocuments();
    }

    static void StopCheck() {
        if (IsEventSet(g_AppEvents[StopUpdateAllEvent])) throw PassCancelled();
    }

    void ShowStatus(const wchar_t* key, const std::vector<int32_t>& numbers = {}) {
        const std::wstring pattern = GetStringTable().GetString(key);
        const std::wstring text = numbers.empty() ? pattern : FormatNumbers(pattern, numbers);
        SendMessageW(indicator_, WM_UPDATE_STATUS, 1, reinterpret_cast<LPARAM>(text.c_str()));
    }

    // The reply as wide text; false when none came.
    static bool Request(const std::wstring& request, std::wstring& reply) {
        std::string narrow;
        if (RequestWithRetries(ServiceHost(), ServicePath(request), narrow, kRequestTries, CurrentWorkerTransfer()) != 1) {
            return false;
        }
        reply = AnsiToWide(narrow, CP_UTF8);
        return true;
    }

    static int32_t Percent(size_t index, size_t count) {
        return int32_t(100 * (index + 1) / count);
    }

    bool Differs(std::atomic<int32_t> Hashes::*counter) const {
        return CounterDiffers(GetHashes().*counter, service_.*counter);
    }

    void StoreCounter(std::atomic<int32_t> Hashes::*counter) {
        GetHashes().*counter = (service_.*counter).load();
    }

    void StoreMapCounter(HashMap map, int32_t id) {
        if (service_.HasCounter(map, id)) GetHashes().SetCounter(map, id, service_.Counter(map, id));
    }

    void UpdateNews() {
        const int32_t period = NormalisedNewsPeriod();
        std::atomic<int32_t>& stored = NewsCounter(GetHashes(), period);
        const std::atomic<int32_t>& service = NewsCounter(service_, period);
        if (!CounterDiffers(stored, service)) return;
        ShowStatus(L"update_news");
        std::wstring reply;
        if (!Request(L"GetNewsAllShort/" + std::to_wstring(period), reply)) return;
        if (GetDbManager()->UpdateNews(reply, &dueIds_) != 0) stored = service.load();
    }

    void UpdateRubricList() {
        if (!Differs(&Hashes::allrubrics)) return;
        ShowStatus(L"update_rubriclist");
        std::wstring reply;
        if (!Request(L"GetRubrics", reply)) return;
        if (GetDbManager()->UpdateRubricList(reply) != 0) StoreCounter(&Hashes::allrubrics);
    }

    void UpdateRubricDocuments() {
        std::vector<RubricRecord> rubrics;
        GetDbManager()->ReadRubricList(rubrics);
        for (size_t i = 0; i < rubrics.size(); ++i) {
            StopCheck();
            ShowStatus(L"update_rubrics", {Percent(i, rubrics.size())});
            const int32_t id = rubrics[i].id;
            if (id == 0 || !MapEntryDiffers(GetHashes(), service_, HashMap::Rubrics, id)) continue;
            std::wstring reply;
            if (!Request(L"GetDocsByRubric/" + std::to_wstring(id), reply)) continue;
            if (GetDbManager()->UpdateRubric(reply, id, &dueIds_) != 0) StoreMapCounter(HashMap::Rubrics, id);
        }
    }

    void UpdateThemes() {
        if (!Differs(&Hashes::activethemes)) return;
        ShowStatus(L"update_themelist");
        std::wstring reply;
        if (!Request(L"GetActiveTemes", reply)) return;
        if (GetDbManager()->UpdateThemeList(reply) == 0) return;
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
            if (!Request(L"GetDocsForTheme/" + std::to_wstring(id), reply) ||
                GetDbManager()->UpdateTheme(reply, id, counter, &dueIds_) == 0) {
                allStored = false;
                continue;
            }
            GetHashes().SetCounter(HashMap::Themes, id, counter);
            service_.SetCounter(HashMap::Themes, id, counter);
        }
        if (allStored) StoreCounter(&Hashes::activethemes);
    }

    void UpdateIssueList() {
        if (!Differs(&Hashes::allissues)) return;
        ShowStatus(L"update_issuelist");
        std::wstring reply;
        if (!Request(L"GetCurrentIssues", reply)) return;
        if (GetDbManager()->UpdateIssueList(reply) != 0) StoreCounter(&Hashes::allissues);
    }

    void UpdateIssueDocuments() {
        std::vector<IssueRecord> issues;
        GetDbManager()->ReadIssueList(issues);
        for (size_t i = 0; i < issues.size(); ++i) {
            StopCheck();
            ShowStatus(L"update_issue", {Percent(i, issues.size())});
            const int32_t id = issues[i].id;
            if (!MapEntryDiffers(GetHashes(), service_, HashMap::Issues, id)) continue;
            std::wstring reply;
            if (!Request(L"GetDocsByIssue/" + std::to_wstring(id), reply)) continue;
            if (GetDbManager()->UpdateIssue(reply, id, &dueIds_) != 0) StoreMapCounter(HashMap::Issues, id);
        }
    }

    // Fetches every article still due; true when the list ran out.
    bool UpdateDocuments() {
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
            FetchDocsByIdList(batch, false, CurrentWorkerTransfer());
            StopCheck();
        }
        return true;
    }

    const HWND indicator_;
    const HWND mainWindow_;
    Hashes& service_;
    // The articles that the imports found due; replaced by every article
    // still due before the documents step.
    std::vector<int32_t> dueIds_;
};

}  // namespace

bool StartUpdateAll(HWND indicator) {
    ResetEvent(g_AppEvents[StopUpdateAllEvent]);
    return StartWorker(UpdateAllThread, indicator, kNormalPriority);
}

DWORD WINAPI UpdateAllThread(LPVOID indicator) {
    UpdateAllPass(static_cast<HWND>(indicator)).Run();
    return 0;
}
