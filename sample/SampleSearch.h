// The sample service's search: the request path that the program's search
// panel builds ("/" + the words as percent-encoded code-page-1251 bytes +
// "/" + from date + "/" + to date + "/" + publication ids + "/" + rubric
// ids) and the test of one article against it.
//
// The data set's dates are fixed, while the program asks for periods that
// end today; the period is therefore taken as its length in days and laid
// over the data set's own "today" (dataset.xml), so that "one day" finds
// the data set's newest articles whatever the date of the run.
#pragma once

#include "core/XmlNode.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct SampleSearchQuery {
    std::vector<std::wstring> words;  // lower case; every one must occur
    int32_t days = 1;                 // the period's length, today included
    std::set<int32_t> publications;   // empty: every publication
    std::set<int32_t> rubrics;        // empty: every rubric
};

// False when the path is not of that form.
bool ParseSearchPath(const std::wstring& path, SampleSearchQuery& query);

// Days since 1 January 1970 of "YYYY-MM-DD..." or "YYYYMMDD"; false when the
// text holds no valid date.
bool SampleDayNumber(const std::wstring& text, int32_t& day);

// The article (its document element) matches when its rubric, publication
// and date fall within the query and every word occurs in its title,
// subtitle, description or text.
bool MatchesSearch(const SampleSearchQuery& query, const XmlNodeHandle& article, int32_t today);
