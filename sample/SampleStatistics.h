// The statistics address of the sample service: every upload is checked as
// the statistics service checks it, and what passes is counted.
//
// An upload is the POST body "p=" followed by the property list as the
// program sends it, with no further encoding: the 142-character header, a
// "plist" whose dict holds the device pairs and the "EventArray", each event
// a dict of EventBeginDate, BannerID, EventID, AdvPlatformID, Hash and Count
// in that order, then "\r\n\r\n". Every hash is worked out anew from the
// banner id, the salt and the date text. One failed check refuses the whole
// upload, and nothing of it is counted.
//
// An event is known by its key (BannerID, AdvPlatformID, EventID,
// EventBeginDate): a key sent again (after a post whose answer was lost)
// keeps its highest Count, so it is counted once; the totals sum the keys of
// each (BannerID, AdvPlatformID, EventID).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

// (BannerID, AdvPlatformID, EventID) -> the events counted.
using StatisticsTotalsMap = std::map<std::tuple<int32_t, int32_t, int32_t>, int64_t>;

class SampleStatistics {
public:
    SampleStatistics();

    // The salt that the hashes are checked with; the program's default until
    // set.
    void SetSalt(const std::wstring& salt);
    // Appends every accepted upload to the file (UTF-8); empty: none.
    void SetLogFile(const std::wstring& path);

    // Checks one upload's body and counts it; false, with the reason, when it
    // is refused.
    bool Accept(const std::string& body, std::string& reason);

    StatisticsTotalsMap Totals() const;
    int32_t AcceptedUploads() const;

private:
    using EventKey = std::tuple<int32_t, int32_t, int32_t, std::wstring>;
    // Totals() with lock_ held.
    StatisticsTotalsMap TotalsHeld() const;

    mutable std::mutex lock_;
    std::wstring salt_;
    std::wstring logFile_;
    std::map<EventKey, int32_t> highestCounts_;
    int32_t acceptedUploads_ = 0;
};
