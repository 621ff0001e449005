// The statistics upload: the device fields, the pending events read from the
// statistics database, the property list that carries them and the pass
// that posts it and takes what was sent off the database.
#include "adv/AdvMgr.h"
#include "adv/AdvPost.h"

#include "core/DateTime.h"
#include "core/SqliteException.h"
#include "core/TextUtils.h"
#include "core/Trace.h"
#include "core/XmlNode.h"
#include "service/Application.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "store/DbManager.h"

#include <algorithm>

namespace {

// The declaration and document type of the property-list format, 142
// characters with the line feed.
const wchar_t kStatPlistHeader[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-8\"?> <!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    L"\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
const wchar_t kStatPlistEnd[] = L"\r\n\r\n";

constexpr int64_t kUnitsPerSecond = 10000000;
constexpr int64_t kUnitsPerMillisecond = 10000;
// The longest wait for the clock to leave the second of the newest event sent.
constexpr DWORD kKeySecondWaitMs = 1000;

void AddPair(XmlNodeHandle& dict, const wchar_t* key, const wchar_t* type, const std::wstring& value) {
    dict.AddChild(L"key").AddText(key);
    dict.AddChild(type).AddText(value.c_str());
}

// Waits until the UTC clock has left the second of the newest begin time
// sent, at most a second: a remainder keyed with the clearing's time, or an
// event counted anew after it, then never carries a key the service has
// already counted.
int64_t ClearingTimeAfter(const std::vector<AdvEvent>& sent) {
    int64_t newest = 0;
    for (const AdvEvent& event : sent) newest = std::max(newest, event.EventBeginDate);
    const int64_t nextSecond = (newest / kUnitsPerSecond + 1) * kUnitsPerSecond;
    const DWORD start = GetTickCount();
    int64_t now = UtcNowUnits();
    while (now < nextSecond) {
        const DWORD waited = GetTickCount() - start;
        if (waited >= kKeySecondWaitMs) break;
        const int64_t leftMs = (nextSecond - now + kUnitsPerMillisecond - 1) / kUnitsPerMillisecond;
        Sleep(static_cast<DWORD>(std::min<int64_t>(leftMs, kKeySecondWaitMs - waited)));
        now = UtcNowUnits();
    }
    return now;
}

// The language of the moment, as the request headers name it: the reader may
// have switched since the thread started.
std::wstring UploadLanguage() {
    const CApplication* application = GetApplication();
    return application != nullptr ? application->Device().langCode : std::wstring();
}

}  // namespace

void CAdvMgr::CopyDeviceInfo() {
    const CApplication* application = GetApplication();
    if (application == nullptr) return;
    const DeviceDescription device = application->Device();
    CLockHolder hold(lock_);
    statData.DeviceID = device.deviceId;
    statData.DeviceType = device.deviceType;
    statData.DeviceOS = device.osName + L" " + device.osVersion;
}

int32_t CAdvMgr::LoadEvents() {
    {
        CLockHolder hold(lock_);
        statData.events.clear();
    }
    std::vector<AdvEvent> events;
    if (GetDbManager()->ReadAdvStatistics(events) == 0) return 0;
    CLockHolder hold(lock_);
    statData.events = std::move(events);
    return 1;
}

std::wstring CAdvMgr::BuildStatPlist() const {
    const AdvStatData data = StatData();
    XmlNodeHandle plist = XmlNodeHandle::CreateRoot(L"plist");
    plist.AddAttribute(L"version", L"1.0");
    XmlNodeHandle dict = plist.AddChild(L"dict");
    AddPair(dict, L"DeviceID", L"string", data.DeviceID);
    AddPair(dict, L"DeviceLanguge", L"string", UploadLanguage());
    AddPair(dict, L"DeviceType", L"string", data.DeviceType);
    AddPair(dict, L"DeviceOS", L"string", data.DeviceOS);
    dict.AddChild(L"key").AddText(L"EventArray");
    XmlNodeHandle array = dict.AddChild(L"array");
    for (const AdvEvent& event : data.events) {
        XmlNodeHandle item = array.AddChild(L"dict");
        AddPair(item, L"EventBeginDate", L"date", UtcDateText(event.EventBeginDate));
        AddPair(item, L"BannerID", L"string", std::to_wstring(event.BannerID));
        AddPair(item, L"EventID", L"string", std::to_wstring(event.EventID));
        AddPair(item, L"AdvPlatformID", L"string", std::to_wstring(event.AdvPlatformID));
        AddPair(item, L"Hash", L"string", event.Hash);
        AddPair(item, L"Count", L"string", std::to_wstring(event.Count));
    }
    return kStatPlistHeader + plist.ToString(true) + kStatPlistEnd;
}

int32_t CAdvMgr::UploadStatistics() {
    try {
        std::wstring text;
        if (IsConnected() && LoadEvents() == 1) text = BuildStatPlist();
        if (text.empty()) return 0;
        // Only a 2xx reply with its whole body counts; an error page, a post
        // broken off at shut-down or a refused https address leaves every
        // event for the next pass.
        if (!PostToAdvAddress(Urls().AdvStatistics, L"p=" + text)) return 0;
        const std::vector<AdvEvent> sent = StatData().events;
        GetDbManager()->ClearAdvStatistics(sent, ClearingTimeAfter(sent));
        CLockHolder hold(lock_);
        statData.events.clear();
        return 1;
    } catch (const CppSQLite3Exception&) {
        // The events wait in the database for the next wake-up.
        Trace(L"[AdvStatThread] statistics database failure\r");
        return 0;
    }
}
