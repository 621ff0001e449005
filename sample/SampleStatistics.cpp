/*
 * Checks statistics uploads and keeps the counts they carry. Accept takes a body of "p=" followed
 * by a UTF-8 property list, requires the fixed header before it and a closing blank line after it,
 * then reads one device dict whose last value is the event array, each event being checked by
 * ReadEvent. The whole upload is read before anything is counted, so a single bad event refuses
 * all of it with a reason. Counts are kept per banner, platform, event and begin date as the
 * highest one sent, and Totals adds these over dates, so a resent upload with the same counts
 * changes no total.
 */
#include "sample/SampleStatistics.h"

#include "core/DateTime.h"
#include "core/Digest.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "core/XmlNode.h"

#include <windows.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <utility>
#include <vector>

namespace {

const wchar_t kHeader[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-8\"?> <!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    L"\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
// Accept compares the first kHeaderLength characters of the text with kHeader and strips that many
// before parsing, so the header must match exactly, blanks included.
const size_t kHeaderLength = 142;
const wchar_t kEnd[] = L"\r\n\r\n";
const size_t kEndLength = 4;

struct Field {
    const wchar_t* key;
    const wchar_t* type;
};

// A dict must hold its keys in this order. ReadDict checks key names and value element names pair
// by pair, and the callers read values by these positions: the event array at 4, the banner id at
// 1.
const Field kDeviceFields[] = {{L"DeviceID", L"string"},   {L"DeviceLanguge", L"string"}, {L"DeviceType", L"string"},
                               {L"DeviceOS", L"string"},   {L"EventArray", L"array"}};
const Field kEventFields[] = {{L"EventBeginDate", L"date"}, {L"BannerID", L"string"}, {L"EventID", L"string"},
                              {L"AdvPlatformID", L"string"}, {L"Hash", L"string"},   {L"Count", L"string"}};

struct SentEvent {
    int32_t bannerId = 0;
    int32_t eventId = 0;
    int32_t platformId = 0;
    int32_t count = 0;
    std::wstring date;
    std::wstring hash;
};

std::wstring TextOf(const XmlNodeHandle& element) {
    const wchar_t* text = element.Text(0);
    return text != nullptr ? text : L"";
}

// The dict's values in the order of the fields: its children must be
// exactly their key and value elements.
bool ReadDict(const XmlNodeHandle& dict, const Field* fields, size_t count, std::vector<XmlNodeHandle>& values) {
    if (dict.IsEmpty() || std::wstring(dict.Name() ? dict.Name() : L"") != L"dict") return false;
    // Two children per field, exactly: an extra or a missing pair refuses the dict, and child 2i
    // must be the key, with child 2i+1 its value.
    if (dict.ChildCount() != static_cast<int32_t>(2 * count)) return false;
    values.clear();
    for (size_t i = 0; i < count; ++i) {
        const XmlNodeHandle key = dict.ChildAt(static_cast<int32_t>(2 * i));
        const XmlNodeHandle value = dict.ChildAt(static_cast<int32_t>(2 * i + 1));
        if (std::wstring(key.Name()) != L"key" || TextOf(key) != fields[i].key) return false;
        if (std::wstring(value.Name()) != fields[i].type) return false;
        values.push_back(value);
    }
    return true;
}

// A decimal number without sign, blanks or leading zeros.
bool ReadNumber(const std::wstring& text, int32_t& number) {
    // Nine digits at most keep stoi within int32. Refusing leading zeros leaves one spelling per
    // number, and "0" itself passes.
    if (text.empty() || text.size() > 9 || text.find_first_not_of(L"0123456789") != std::wstring::npos) return false;
    if (text.size() > 1 && text[0] == L'0') return false;
    number = std::stoi(text);
    return true;
}

bool ReadEvent(const XmlNodeHandle& dict, const std::wstring& salt, SentEvent& event, std::string& reason) {
    std::vector<XmlNodeHandle> values;
    if (!ReadDict(dict, kEventFields, std::size(kEventFields), values)) {
        reason = "an event dict without its six pairs in order";
        return false;
    }
    event.date = TextOf(values[0]);
    event.hash = TextOf(values[4]);
    // Count must also be at least 1; a zero passes ReadNumber but is refused here.
    if (!ReadNumber(TextOf(values[1]), event.bannerId) || !ReadNumber(TextOf(values[2]), event.eventId) ||
        !ReadNumber(TextOf(values[3]), event.platformId) || !ReadNumber(TextOf(values[5]), event.count) ||
        event.count < 1) {
        reason = "an event number that is not a plain decimal";
        return false;
    }
    // The date is accepted only if turning it into units and back gives the same text, which
    // refuses every other spelling of the same instant.
    if (UtcDateText(UtcTextToUnits(event.date)) != event.date) {
        reason = "an EventBeginDate that is not y-m-dTh:m:sZ without leading zeros";
        return false;
    }
    // The hash is MD5 over the banner id's text, the salt and the date, taken as code-page-1251
    // bytes, and must equal the sent text exactly; a changed salt makes every hash made with the
    // old one fail.
    const std::string hashed = WideToBytes(TextOf(values[1]) + salt + event.date, 1251);
    if (BytesToWide(Md5HexText(hashed.data(), hashed.size()), CP_UTF8) != event.hash) {
        reason = "a hash that does not match its banner and time";
        return false;
    }
    return true;
}

}  // namespace

SampleStatistics::SampleStatistics() : salt_(kDefaultStatSalt) {}

void SampleStatistics::SetSalt(const std::wstring& salt) {
    std::lock_guard<std::mutex> hold(lock_);
    salt_ = salt;
}

void SampleStatistics::SetLogFile(const std::wstring& path) {
    std::lock_guard<std::mutex> hold(lock_);
    logFile_ = path;
}

bool SampleStatistics::Accept(const std::string& body, std::string& reason) {
    if (body.compare(0, 2, "p=") != 0) {
        reason = "no \"p=\"";
        return false;
    }
    const std::wstring text = BytesToWide(body.substr(2), CP_UTF8);
    if (text.compare(0, kHeaderLength, kHeader) != 0) {
        reason = "not the property list's header";
        return false;
    }
    // The size test also keeps the length given to substr below from going negative.
    if (text.size() < kHeaderLength + kEndLength || text.compare(text.size() - kEndLength, kEndLength, kEnd) != 0) {
        reason = "no \"\\r\\n\\r\\n\" at the end";
        return false;
    }
    XmlParseResult parsed;
    const XmlNodeHandle plist =
        XmlNodeHandle::ParseText(text.substr(kHeaderLength, text.size() - kHeaderLength - kEndLength), &parsed);
    const wchar_t* version = plist.AttributeValue(L"version");
    if (parsed.error != XmlErrorNone || plist.IsEmpty() || plist.Name() == nullptr ||
        std::wstring(plist.Name()) != L"plist" || version == nullptr || std::wstring(version) != L"1.0" ||
        plist.ChildCount() != 1) {
        reason = "no clean \"plist\" of version 1.0";
        return false;
    }
    std::wstring salt;
    {
        std::lock_guard<std::mutex> hold(lock_);
        salt = salt_;
    }
    std::vector<XmlNodeHandle> device;
    if (!ReadDict(plist.ChildAt(0), kDeviceFields, std::size(kDeviceFields), device)) {
        reason = "a device dict without its five pairs in order";
        return false;
    }
    const XmlNodeHandle array = device[4];
    if (array.ChildCount() == 0) {
        reason = "no event";
        return false;
    }
    // Events go into a buffer first; counting starts only after all of them have passed.
    std::vector<SentEvent> events(static_cast<size_t>(array.ChildCount()));
    for (int32_t i = 0; i < array.ChildCount(); ++i) {
        if (!ReadEvent(array.ChildAt(i), salt, events[static_cast<size_t>(i)], reason)) return false;
    }

    std::lock_guard<std::mutex> hold(lock_);
    // Counts uploads, not events.
    ++acceptedUploads_;
    for (const SentEvent& event : events) {
        // The maximum is kept, not a sum. Banner 5, platform 1, event 2 with date D sent with
        // count 3 and later with 4 keeps 4; the same triple with date D2 and count 2 gets its own
        // entry, so its total is 6.
        int32_t& highest = highestCounts_[EventKey(event.bannerId, event.platformId, event.eventId, event.date)];
        highest = std::max(highest, event.count);
    }
    if (logFile_.empty()) return true;
    std::ofstream log(std::filesystem::path(logFile_), std::ios::binary | std::ios::app);
    const std::time_t now = std::time(nullptr);
    log << std::put_time(std::localtime(&now), "%Y-%m-%d %H:%M:%S") << " upload " << acceptedUploads_ << " from "
        << WideToBytes(TextOf(device[0]), CP_UTF8) << ", " << events.size() << " events\n";
    for (const SentEvent& event : events) {
        log << "  banner " << event.bannerId << " platform " << event.platformId << " event " << event.eventId
            << " since " << WideToBytes(event.date, CP_UTF8) << ": " << event.count << "\n";
    }
    log << "  totals so far (banner/platform/event = count):";
    // TotalsHeld is used because lock_ is already held here; Totals would lock it a second time.
    for (const auto& total : TotalsHeld()) {
        log << " " << std::get<0>(total.first) << "/" << std::get<1>(total.first) << "/" << std::get<2>(total.first)
            << "=" << total.second;
    }
    log << "\n";
    return true;
}

StatisticsTotalsMap SampleStatistics::Totals() const {
    std::lock_guard<std::mutex> hold(lock_);
    return TotalsHeld();
}

// Callers must hold lock_. The date part of each key is dropped and the counts of the same triple
// are summed.
StatisticsTotalsMap SampleStatistics::TotalsHeld() const {
    StatisticsTotalsMap totals;
    for (const auto& counted : highestCounts_) {
        const EventKey& key = counted.first;
        totals[std::make_tuple(std::get<0>(key), std::get<1>(key), std::get<2>(key))] += counted.second;
    }
    return totals;
}

int32_t SampleStatistics::AcceptedUploads() const {
    std::lock_guard<std::mutex> hold(lock_);
    return acceptedUploads_;
}
