// Date conversions: the service's dates (ISO-style texts in the service's own
// time, UTC+3 without daylight saving) to local display texts, advertising
// dates in UTC, and the date range of a search request.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Where "now" and the time zone come from. Production uses the platform's
// GetLocalTime and GetTimeZoneInformation; tests install fixed sources so
// that the results do not depend on the machine's clock and zone.
struct DateTimeSources {
    void (WINAPI* localTime)(LPSYSTEMTIME);
    DWORD (WINAPI* timeZone)(LPTIME_ZONE_INFORMATION);
};

// Installs sources (a null member means the platform call) and returns
// the sources that were installed before. Not meant to be called while other
// threads format dates.
DateTimeSources SetDateTimeSources(const DateTimeSources& sources);

// The local time from the installed source.
void GetCurrentLocalTime(SYSTEMTIME& time);

// A service date as "dd.mm.yyyy hh:mm" in local time, or "dd.mm.yyyy" when
// it carries no time of day; a text without "T" comes back unchanged.
std::wstring FormatServerDate(const std::wstring& text);
// The same with the zone's bias given: a list of many dates reads the zone
// (ZoneBias) once for all of them instead of once per date.
std::wstring FormatServerDate(const std::wstring& text, LONG zoneBias);
// The bias in minutes of the installed time-zone source, as the formatting
// of service dates uses it.
LONG ZoneBias();

// Reads "y-m-dTh:m:s" as a UTC time without any zone shift; false when the
// text holds no valid date.
bool IsoTextToFileTime(const std::wstring& text, FILETIME& fileTime);

// The current time in UTC, worked out from the local time and the zone.
void GetUtcTime(SYSTEMTIME& systemTime, FILETIME& fileTime);

// A file time as one 64-bit count of 100 ns units, and back.
int64_t FileTimeUnits(const FILETIME& time);
// The current UTC time (GetUtcTime) as such a count.
int64_t UtcNowUnits();
FILETIME UnitsToFileTime(int64_t units);

// Advertising dates: a UTC file time as "y-m-dTh:m:sZ" without leading
// zeros ("" when the time is out of the platform's range), and such a text
// read back (0 when it is empty or no valid date).
std::wstring UtcDateText(int64_t fileTime);
int64_t UtcTextToUnits(const std::wstring& text);

// "dd/mm/yyyy hh:mm".
std::wstring FormatDateTime(const SYSTEMTIME& time);

// "yyyymmdd/yyyymmdd": the from date and today for a period of 1, 7, 30 or
// 365 days (any other period gives today twice).
std::wstring SearchDateRange(int periodDays);
