#include "service/ChangeCounters.h"

#include "core/ReplyFrameErrors.h"
#include "core/TextUtils.h"
#include "service/HttpClient.h"
#include "core/ReplyReading.h"
#include "service/ServiceAddress.h"
#include "service/VersionCheckHook.h"
#include "service/WorkerThreads.h"
#include "service/Application.h"

#include <windows.h>

#include <cwchar>

std::atomic<uint32_t> g_LastHashesTick{0};
std::atomic<bool> g_ServiceCountersKnown{false};

namespace {

const uint32_t kStaleAfterMs = 180000;
// The service's mark for a value it does not have.
const wchar_t kNilMark[] = L"i:nil=\"true\"";

struct CounterElement {
    const wchar_t* name;
    std::atomic<int32_t> Hashes::*field;
};

const CounterElement kCounterElements[] = {
    {L"EventGallery", &Hashes::eventgallery}, {L"ActiveThemes", &Hashes::activethemes},
    {L"NewsOneDay", &Hashes::newsoneday},     {L"NewsThreeDay", &Hashes::newsthreeday},
    {L"NewsSevenDay", &Hashes::newssevenday}, {L"AllRubrics", &Hashes::allrubrics},
    {L"AllIssues", &Hashes::allissues},
};

const wchar_t kParserName[] = L"ParseCurrentHashes";

// Every child of the list (whatever its name) that has an id element gives
// counters[id] = its counter element's number, when it has one. An id the
// program cannot hold is left out (counted in faults), and so is every item
// past the bound of a list.
Hashes::CounterMap ReadCounterList(const XmlNodeHandle& list, const wchar_t* idName, const wchar_t* counterName,
                                   ReplyListFaults& faults) {
    Hashes::CounterMap counters;
    const int32_t count = list.ChildCount();
    for (int32_t i = 0; i < count; ++i) {
        const XmlNodeHandle item = list.ChildAt(i);
        const XmlNodeHandle id = item.ChildByName(idName);
        if (id.IsEmpty()) continue;
        const XmlNodeHandle counter = item.ChildByName(counterName);
        if (counter.IsEmpty()) continue;
        const std::optional<int32_t> listId = ElementId(id);
        if (faults.Admit(listId, counters.size())) counters[*listId] = ElementNumber(counter);
    }
    return counters;
}

// A Body with contents holds at least one element of a change-counter reply:
// another kind of reply would answer success and set every counter to 0.
bool HasCounterElements(const XmlNodeHandle& body) {
    if (body.ChildCount() == 0) return true;
    for (const wchar_t* name : {L"AllNews", L"Rubrics", L"Issues", L"PhotoGalleries"}) {
        if (!body.ChildByName(name).IsEmpty()) return true;
    }
    for (const CounterElement& counter : kCounterElements) {
        if (!body.ChildByName(counter.name).IsEmpty()) return true;
    }
    return false;
}

}  // namespace

void CApplication::GetCurrentHashes() {
    std::string reply;
    if (RequestWithRetries(ServiceHost(), ServicePath(L"GetCurrentHashes"), reply, 3) != 1) {
        return;
    }
    if (ParseCurrentHashes(AnsiToWide(reply, CP_UTF8), &serverHashes)) g_ServiceCountersKnown = true;
    g_LastHashesTick = GetTickCount();
}

bool ParseCurrentHashes(const std::wstring& reply, Hashes* target) {
    Hashes& hashes = target != nullptr ? *target : GetHashes();
    const XmlNodeHandle top = ParseCleanReply(reply);
    if (top.IsEmpty()) return false;
    if (!IsReplyOfRequest(top, L"GetCurrentHashes", kParserName)) return false;
    // An error means the program may be out of date: one full check, then
    // the counters of the same reply are read all the same.
    if (ReplyFrameHasErrors(top)) RunVersionCheck(false);

    const XmlNodeHandle body = top.ChildByName(L"Body");
    if (body.IsEmpty()) return false;
    if (!HasCounterElements(body)) {
        ReportReplyOfOtherKind(kParserName);
        return false;
    }
    const XmlNodeHandle allNews = body.ChildByName(L"AllNews");
    if (!allNews.IsEmpty()) {
        // A service without counters marks them nil: nothing is read.
        const wchar_t* text = allNews.Text(0);
        if (text == nullptr || wcscmp(text, kNilMark) == 0) return false;
        hashes.allnews = ElementNumber(allNews);
    }
    for (const CounterElement& counter : kCounterElements) {
        const XmlNodeHandle element = body.ChildByName(counter.name);
        if (element.Text(0) != nullptr) (hashes.*counter.field) = ElementNumber(element);
    }

    ReplyListFaults faults;
    const XmlNodeHandle rubrics = body.ChildByName(L"Rubrics");
    if (!rubrics.IsEmpty()) {
        hashes.ReplaceMap(HashMap::Rubrics, ReadCounterList(rubrics, L"RubricID", L"CurrentID", faults));
    }
    const XmlNodeHandle issues = body.ChildByName(L"Issues");
    if (!issues.IsEmpty()) {
        hashes.ReplaceMap(HashMap::Issues, ReadCounterList(issues, L"IssueID", L"CurrentIssuesID", faults));
    }
    // Galleries the reply does not list keep the counters that an earlier
    // reply or the gallery worker put there.
    const XmlNodeHandle galleries = body.ChildByName(L"PhotoGalleries");
    if (!galleries.IsEmpty()) {
        for (const auto& entry : ReadCounterList(galleries, L"GalID", L"CurrentID", faults)) {
            hashes.SetCounter(HashMap::PhotoGalleries, entry.first, entry.second);
        }
    }
    faults.Report(kParserName);
    return true;
}

bool AreHashesStale() {
    return AreHashesStaleAt(GetTickCount());
}

bool AreHashesStaleAt(uint32_t now) {
    uint32_t last = g_LastHashesTick.load();
    do {
        // Unsigned: a tick count that wrapped around still gives the age.
        if (now - last <= kStaleAfterMs) return false;
    } while (!g_LastHashesTick.compare_exchange_weak(last, now));
    return true;
}
