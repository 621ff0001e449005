/*
 * Builds the advertising test fixture and its helpers. The constructor makes the "stat" folder,
 * has the manager open both databases, then opens second connections to the same files so tests
 * can check what the manager wrote. Add and Selected reduce the manager's banner calls to plain
 * IDs, and the free builders fill records with fixed test values. BackgroundCall runs a call on
 * its own thread and sets an event when the call returns.
 */
#include "AdvTestSupport.h"

#include "core/DateTime.h"
#include "core/TextUtils.h"

AdvTest::AdvTest() {
    // The folder has to exist before any database file is opened inside it.
    folder.scratch.MakeFolder(L"stat");
    manager.OpenStatDatabase(StatDatabase());
    manager.OpenAdvDatabase(AdvDatabase());
    adv.Open(AdvDatabase());
    stat.Open(StatDatabase());
}

int32_t AdvTest::Add(int32_t kind, const BannerRecord& banner, const ShortBannerRecord& rotation) {
    int32_t rowId = 0;
    // rowId is answered only when AddBanner returns 1; any other result gives 0.
    return manager.AddBanner(kind, banner, rotation, rowId) == 1 ? rowId : 0;
}

std::vector<int32_t> AdvTest::Selected(int32_t kind, int32_t statPage) {
    std::vector<ShortBannerRecord> banners;
    manager.SelectBanners(kind, statPage, banners);
    std::vector<int32_t> ids;
    for (const ShortBannerRecord& banner : banners) ids.push_back(banner.BannerID);
    return ids;
}

BannerRecord PictureBanner(int32_t bannerId, const std::wstring& portraitUrl, const std::wstring& landscapeUrl) {
    BannerRecord banner;
    banner.BannerID = bannerId;
    banner.BannerKind = 1;
    // The platform ID follows from the banner ID (banner 5 gets 75), so banners with different IDs
    // also get different platform IDs.
    banner.BannerPlatformID = 70 + bannerId;
    banner.BackgroundColor = L"#FF8800";
    banner.portrait.ImageURL = portraitUrl;
    banner.landscape.ImageURL = landscapeUrl;
    return banner;
}

BannerRecord HtmlBanner(int32_t bannerId, const std::wstring& small, const std::wstring& big,
                        const std::wstring& smallLandscape, const std::wstring& bigLandscape) {
    BannerRecord banner;
    banner.BannerID = bannerId;
    banner.BannerKind = 2;
    banner.BannerPlatformID = 70 + bannerId;
    banner.bannerhtml1 = small;
    banner.bannerhtml2 = big;
    banner.bannerhtml1_L = smallLandscape;
    banner.bannerhtml2_L = bigLandscape;
    return banner;
}

AnimationStep Step(int32_t id, int32_t next, int32_t time, const std::vector<ObjectState>& objects) {
    AnimationStep step;
    step.IDAnimation = id;
    step.NextAnimation = next;
    step.AnimationTime = time;
    step.objects = objects;
    return step;
}

GraphicsElement Graphic(const std::wstring& url, int32_t action, const std::wstring& actionUrl) {
    GraphicsElement element;
    element.SourceURL = url;
    element.ActionID = action;
    element.ActionURL = actionUrl;
    return element;
}

// The event is manual-reset and starts unset, and it is made before the thread that sets it.
BackgroundCall::BackgroundCall(std::function<void()> call) : ended(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    thread = std::thread([this, call] {
        call();
        // Once set, the event stays set, so later waits also see that the call has ended.
        SetEvent(ended);
    });
}

BackgroundCall::~BackgroundCall() {
    // This blocks until the call returns, so a test must release what the call waits on before the
    // object goes.
    thread.join();
    CloseHandle(ended);
}

// Both a timeout and a failed wait give false.
bool BackgroundCall::EndsWithin(DWORD milliseconds) { return WaitForSingleObject(ended, milliseconds) == WAIT_OBJECT_0; }

std::vector<std::string> PendingEvents(DbManager& manager) {
    std::vector<AdvEvent> events;
    manager.ReadAdvStatistics(events);
    std::vector<std::string> rows;
    for (const AdvEvent& event : events) {
        rows.push_back(std::to_string(event.BannerID) + "," + std::to_string(event.AdvPlatformID) + "," +
                       std::to_string(event.EventID) + "," + std::to_string(event.Count) + "," +
                       WideToBytes(UtcDateText(event.EventBeginDate), CP_UTF8) + "," +
                       WideToBytes(event.Hash, CP_UTF8));
    }
    return rows;
}
