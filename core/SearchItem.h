// One entry of the search panel's option list (g_SearchItems).
#pragma once

#include <cstdint>
#include <string>

// Ids below zero: the headers and the periods.
constexpr int32_t SEARCH_RUBRICS_HEADER = -1;
constexpr int32_t SEARCH_PUBLICATIONS_HEADER = -2;
constexpr int32_t SEARCH_PERIOD_HEADER = -3;
constexpr int32_t SEARCH_DAY = -10;
constexpr int32_t SEARCH_WEEK = -11;
constexpr int32_t SEARCH_MONTH = -12;
constexpr int32_t SEARCH_YEAR = -13;

struct SearchItem {
    int32_t id = 0;  // a rubric or a publication above zero
    std::wstring text;
    int32_t checked = 0;
};
