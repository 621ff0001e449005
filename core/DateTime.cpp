/*
 * Turns the service's ISO-style date texts, the current time and search periods into display and
 * request texts. Every reading of the clock or the zone goes through LocalTimeNow and TimeZone,
 * which use the sources set by SetDateTimeSources or else the platform calls. Times are moved by
 * converting SYSTEMTIME to FILETIME, adding 100 ns units as one 64-bit count and converting back,
 * so carries into day, month and year come from the platform.
 */
#include "core/DateTime.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// The service keeps its dates at UTC+3 all year.
const int64_t kServiceOffsetMinutes = 180;
// 60 seconds of 10,000,000 units of 100 ns each.
const int64_t kUnitsPerMinute = 600000000;
const int64_t kUnitsPerDay = kUnitsPerMinute * 60 * 24;

// Null members stand for the platform calls; being constant, this is set
// before any code of the process runs.
DateTimeSources g_Sources = {nullptr, nullptr};

void LocalTimeNow(SYSTEMTIME& time) {
    if (g_Sources.localTime != nullptr) {
        g_Sources.localTime(&time);
    } else {
        GetLocalTime(&time);
    }
}

DWORD TimeZone(TIME_ZONE_INFORMATION& zone) {
    return g_Sources.timeZone != nullptr ? g_Sources.timeZone(&zone)
                                         : GetTimeZoneInformation(&zone);
}

// Moves a time by whole minutes; false when the platform rejects the date.
bool ShiftSystemTime(SYSTEMTIME& time, int64_t minutes) {
    FILETIME fileTime;
    // Fails on fields the platform rejects, such as year 0 from a text ReadIsoFields could not
    // read.
    if (!SystemTimeToFileTime(&time, &fileTime)) return false;
    const FILETIME shifted = UnitsToFileTime(FileTimeUnits(fileTime) + minutes * kUnitsPerMinute);
    return FileTimeToSystemTime(&shifted, &time) != FALSE;
}

// Reads "y-m-dTh:m:s"; fields that are missing stay 0.
SYSTEMTIME ReadIsoFields(const std::wstring& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // swscanf stops at the first field that does not match, so "2010-03-04" gives 00:00:00;
    // milliseconds are always 0.
    swscanf(text.c_str(), L"%d-%d-%dT%d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    SYSTEMTIME time = {};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return time;
}

// A number with leading zeros up to the width, as "%0.Nd" prints it.
std::wstring Padded(unsigned value, size_t width) {
    std::wstring digits = std::to_wstring(value);
    // A wider value is not cut: 12345 at width 4 stays "12345".
    if (digits.size() < width) digits.insert(0, width - digits.size(), L'0');
    return digits;
}

std::wstring DayMonthYear(const SYSTEMTIME& time, const wchar_t* separator) {
    return Padded(time.wDay, 2) + separator + Padded(time.wMonth, 2) + separator +
           Padded(time.wYear, 4);
}

std::wstring HourMinute(const SYSTEMTIME& time) {
    return Padded(time.wHour, 2) + L":" + Padded(time.wMinute, 2);
}

std::wstring CompactDate(unsigned year, unsigned month, unsigned day) {
    return Padded(year, 4) + Padded(month, 2) + Padded(day, 2);
}

// February always counts 28 days here, as the search period rules want.
int DaysInMonth(int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[(month - 1) % 12];
}

}  // namespace

DateTimeSources SetDateTimeSources(const DateTimeSources& sources) {
    const DateTimeSources previous = g_Sources;
    g_Sources = sources;
    return previous;
}

void GetCurrentLocalTime(SYSTEMTIME& time) { LocalTimeNow(time); }

LONG ZoneBias() {
    TIME_ZONE_INFORMATION zone = {};
    TimeZone(zone);
    // Only the standard bias counts: the service's dates are shown as the
    // device's standard time.
    return zone.Bias;
}

std::wstring FormatServerDate(const std::wstring& text) {
    // The zone is not read for a text that needs no conversion.
    if (text.find(L'T') == std::wstring::npos) return text;
    return FormatServerDate(text, ZoneBias());
}

std::wstring FormatServerDate(const std::wstring& text, LONG zoneBias) {
    if (text.find(L'T') == std::wstring::npos) return text;
    // Fractions of seconds are dropped.
    SYSTEMTIME time = ReadIsoFields(text.substr(0, text.find(L'.')));
    // Decided from the service's own fields before the shift, so a midnight service date shows
    // without a time even when the shift moves it to another hour.
    const bool dateOnly = time.wHour == 0 && time.wMinute == 0 && time.wSecond == 0;
    // The bias is UTC minus local in minutes. For UTC+2 (bias -120) the shift is -(-120 + 180) =
    // -60, so "2010-03-04T12:00:00" becomes "04.03.2010 11:00"; on failure the text comes back
    // unchanged.
    if (!ShiftSystemTime(time, -(static_cast<int64_t>(zoneBias) + kServiceOffsetMinutes))) {
        return text;
    }
    if (dateOnly) return DayMonthYear(time, L".");
    return DayMonthYear(time, L".") + L" " + HourMinute(time);
}

bool IsoTextToFileTime(const std::wstring& text, FILETIME& fileTime) {
    const SYSTEMTIME time = ReadIsoFields(text);
    return SystemTimeToFileTime(&time, &fileTime) != FALSE;
}

void GetUtcTime(SYSTEMTIME& systemTime, FILETIME& fileTime) {
    TIME_ZONE_INFORMATION zone = {};
    const DWORD zoneState = TimeZone(zone);
    SYSTEMTIME local = {};
    LocalTimeNow(local);
    FILETIME localFileTime = {};
    SystemTimeToFileTime(&local, &localFileTime);
    int64_t minutes = zone.Bias;
    // Local time plus the bias gives UTC: at UTC+3 (bias -180) local 15:00 becomes 12:00;
    // DaylightBias is added only while daylight time is in force.
    if (zoneState == TIME_ZONE_ID_DAYLIGHT) minutes += zone.DaylightBias;
    fileTime = UnitsToFileTime(FileTimeUnits(localFileTime) + minutes * kUnitsPerMinute);
    FileTimeToSystemTime(&fileTime, &systemTime);
}

int64_t FileTimeUnits(const FILETIME& time) {
    return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime);
}

int64_t UtcNowUnits() {
    SYSTEMTIME fields{};
    FILETIME now{};
    GetUtcTime(fields, now);
    return FileTimeUnits(now);
}

FILETIME UnitsToFileTime(int64_t units) {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(units) & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(units) >> 32);
    return time;
}

std::wstring UtcDateText(int64_t fileTime) {
    const FILETIME time = UnitsToFileTime(fileTime);
    SYSTEMTIME fields;
    if (!FileTimeToSystemTime(&time, &fields)) return std::wstring();
    // No padding: 4 March 2010 09:05:00 gives "2010-3-4T9:5:0Z".
    return std::to_wstring(fields.wYear) + L"-" + std::to_wstring(fields.wMonth) + L"-" +
           std::to_wstring(fields.wDay) + L"T" + std::to_wstring(fields.wHour) + L":" +
           std::to_wstring(fields.wMinute) + L":" + std::to_wstring(fields.wSecond) + L"Z";
}

int64_t UtcTextToUnits(const std::wstring& text) {
    FILETIME time;
    // An empty text gives 0 without being parsed; a text that is no valid date gives 0 as well.
    if (text.empty() || !IsoTextToFileTime(text, time)) return 0;
    return FileTimeUnits(time);
}

std::wstring FormatDateTime(const SYSTEMTIME& time) {
    return DayMonthYear(time, L"/") + L" " + HourMinute(time);
}

std::wstring SearchDateRange(int periodDays) {
    SYSTEMTIME today = {};
    LocalTimeNow(today);
    int fromYear = today.wYear, fromMonth = today.wMonth, fromDay = today.wDay;
    // Same day a month back, cut to that month's length: 31 March gives 28 February, in leap years
    // too, because DaysInMonth counts February as 28.
    if (periodDays == 30) {
        if (--fromMonth < 1) {
            fromMonth = 12;
            --fromYear;
        }
        if (fromDay > DaysInMonth(fromMonth)) fromDay = DaysInMonth(fromMonth);
    } else if (periodDays == 365) {
        // A year back, so 29 February becomes 28 February.
        --fromYear;
        if (fromDay > DaysInMonth(fromMonth)) fromDay = DaysInMonth(fromMonth);
    } else if (periodDays == 7) {
        SYSTEMTIME midnight = today;
        midnight.wHour = midnight.wMinute = midnight.wSecond = midnight.wMilliseconds = 0;
        FILETIME fileTime;
        if (SystemTimeToFileTime(&midnight, &fileTime)) {
            // Today's midnight minus 6 days makes the range cover 7 days with today; if a
            // conversion fails, the from date stays today.
            const FILETIME earlier = UnitsToFileTime(FileTimeUnits(fileTime) - 6 * kUnitsPerDay);
            SYSTEMTIME from;
            if (FileTimeToSystemTime(&earlier, &from)) {
                fromYear = from.wYear;
                fromMonth = from.wMonth;
                fromDay = from.wDay;
            }
        }
    }
    return CompactDate(fromYear, fromMonth, fromDay) + L"/" +
           CompactDate(today.wYear, today.wMonth, today.wDay);
}
