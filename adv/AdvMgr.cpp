// The manager's life: construction, start and shut-down, and the copies of
// its shared fields.
#include "adv/AdvMgr.h"

#include "adv/BannerMedia.h"
#include "core/FirstUse.h"
#include "core/Options.h"
#include "platform/coredll/coredll.h"
#include "service/AppEvents.h"
#include "service/HttpClient.h"
#include "service/SentMessageWait.h"
#include "service/ServiceWindow.h"
#include "store/DbManager.h"

namespace {

// The CE priority of the scheme thread: below normal.
constexpr int kSchemeThreadCePriority = 4;
// How long shut-down waits for the statistics thread's last upload and for
// the scheme thread before it breaks their requests off.
constexpr DWORD kStatThreadWaitMs = 5000;
constexpr DWORD kSchemeThreadWaitMs = 2000;
constexpr UINT kShutdownTimerMs = 500;

std::atomic<CAdvMgr*> g_AdvMgr{nullptr};

HANDLE CreateAdvEvent(const wchar_t* role) {
    const std::wstring name = role + AppEventSuffix();
    return CreateEventW(nullptr, FALSE, FALSE, name.c_str());
}

void CloseAndClear(HANDLE& handle) {
    if (handle != nullptr) CloseHandle(handle);
    handle = nullptr;
}

}  // namespace

std::wstring AdvUrls::SchemeUrl(int32_t kind) const {
    switch (kind) {
        case SchemePixel: return PixselSourceURL;
        case SchemeInList: return AdvForListSourceURL;
        case SchemeInDoc: return AdvSource;
        default: return std::wstring();
    }
}

std::wstring AdvUrls::HashUrl(int32_t kind) const {
    switch (kind) {
        case SchemePixel: return PixselSourceHashURL;
        case SchemeInList: return AdvForListSourceHashURL;
        case SchemeInDoc: return AdvHashURL;
        default: return std::wstring();
    }
}

std::wstring* SchemeHashes::OfKind(int32_t kind) {
    switch (kind) {
        case SchemePixel: return &hash_pixel;
        case SchemeInList: return &hash_list;
        case SchemeInDoc: return &hash_doc;
        default: return nullptr;
    }
}

CAdvMgr::CAdvMgr() = default;

// Both threads end before anything that they use goes: the statistics
// thread gets its last pass, the scheme thread its end, each within its
// wait; one still running then has its request broken off and is waited for
// to the end. Messages that the threads send meanwhile are handled.
CAdvMgr::~CAdvMgr() {
    const HWND mainWindow = RequestNotifyWindow();
    if (exitStatEvent != nullptr && statThread != nullptr) {
        SetEvent(exitStatEvent);
        if (mainWindow != nullptr) SetTimer(mainWindow, IDT_ADV_SHUTDOWN, kShutdownTimerMs, nullptr);
        WaitForThread(statThread, kStatThreadWaitMs);
    }
    if (exitEvent != nullptr && schemeThread != nullptr) {
        SetEvent(exitEvent);
        WaitForThread(schemeThread, kSchemeThreadWaitMs);
    }
    if (statThread != nullptr && !WaitForThread(statThread, 0)) {
        statTransfer_.Cancel();
        WaitForThread(statThread, INFINITE);
    }
    if (schemeThread != nullptr && !WaitForThread(schemeThread, 0)) {
        schemeTransfer_.Cancel();
        if (exitEvent != nullptr) SetEvent(exitEvent);
        WaitForThread(schemeThread, INFINITE);
    }
    // A worker cannot kill a timer of the UI thread's window.
    if (mainWindow != nullptr) KillTimer(mainWindow, IDT_ADV_SHUTDOWN);
    CloseAndClear(statThread);
    CloseAndClear(schemeThread);
    if (started_) SetBannerDownloadSeam(BannerDownloadSeam());
    for (HANDLE* event : {&exitEvent, &exitStatEvent, &statWakeEvent1, &statWakeEvent2, &serviceBackEvent}) {
        CloseAndClear(*event);
    }
}

bool CAdvMgr::WaitForThread(HANDLE thread, DWORD timeoutMs) {
    return WaitHandlingSentMessages(thread, timeoutMs);
}

void CAdvMgr::Start() {
    if (started_) return;
    started_ = true;
    const std::wstring folder = StatFolder();
    {
        CLockHolder hold(lock_);
        advUrls_.UpdatePeriod = 0;
        advUrls_.AdvInListPlace = 0;
        statData.events.clear();
    }
    advUrlsLoaded = 0;
    bannersReady = 0;
    CreateDirectoryW(folder.c_str(), nullptr);
    // Their failures show their own boxes; the manager goes on without them.
    GetDbManager()->OpenStatDatabase(folder + L"\\statdatabase.db");
    GetDbManager()->OpenAdvDatabase(folder + L"\\advdatabase.db");
    ReadHashes();
    exitEvent = CreateAdvEvent(L"exit");
    exitStatEvent = CreateAdvEvent(L"exit_stat");
    statWakeEvent1 = CreateAdvEvent(L"1");
    statWakeEvent2 = CreateAdvEvent(L"2");
    serviceBackEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    LoadAdvUrls();
    // The scheme thread's download pass fetches banner pictures through these.
    SetBannerDownloadSeam(AdvBannerDownloadSeam());
    StartSchemeThread();
    StartStatThread();
    if (statThread != nullptr && statWakeEvent2 != nullptr && IsConnected()) SetEvent(statWakeEvent2);
}

void CAdvMgr::ServiceBack() {
    if (advUrlsLoaded.load() == 0 && serviceBackEvent != nullptr) SetEvent(serviceBackEvent);
}

void CAdvMgr::StartSchemeThread() {
    // Suspended, so that the priority holds from the first instruction.
    schemeThread = CreateThread(nullptr, 0, AdvSchemeThread, this, CREATE_SUSPENDED, nullptr);
    if (schemeThread == nullptr) return;
    SetThreadPriority(schemeThread, DesktopThreadPriority(kSchemeThreadCePriority));
    ResumeThread(schemeThread);
}

void CAdvMgr::StartStatThread() {
    statThread = CreateThread(nullptr, 0, AdvStatThread, this, 0, nullptr);
}

AdvUrls CAdvMgr::Urls() const {
    CLockHolder hold(lock_);
    return advUrls_;
}

int32_t CAdvMgr::UpdatePeriod() const {
    CLockHolder hold(lock_);
    return advUrls_.UpdatePeriod;
}

SchemeHashes CAdvMgr::Hashes() const {
    CLockHolder hold(lock_);
    return schemeHashes_;
}

void CAdvMgr::SetHashes(const SchemeHashes& hashes) {
    CLockHolder hold(lock_);
    schemeHashes_ = hashes;
}

std::wstring CAdvMgr::StatFolder() {
    return GetOptions().ProgramFolder() + L"\\stat";
}

bool CAdvMgr::HasPendingEvents() const {
    CLockHolder hold(lock_);
    return !statData.events.empty();
}

AdvStatData CAdvMgr::StatData() const {
    CLockHolder hold(lock_);
    return statData;
}

int32_t CAdvMgr::GetInListPlace() const {
    const int32_t place = Urls().AdvInListPlace;
    return advUrlsLoaded == 1 && place > 0 ? place : -1;
}

int32_t CAdvMgr::IsSchemeLoaded(int32_t kind) const {
    return GetDbManager()->IsSchemeLoaded(kind);
}

CAdvMgr* GetAdvMgr() {
    return FirstUse(g_AdvMgr);
}

void DestroyAdvMgr() {
    // The pointer stays while the destructor runs: the messages that it
    // handles meanwhile may ask for the manager, and must not make a new one.
    delete GetAdvMgr();
    g_AdvMgr.store(nullptr);
}

void InstallAdvMgr(CAdvMgr* manager) {
    DestroyAdvMgr();
    g_AdvMgr.store(manager);
}
