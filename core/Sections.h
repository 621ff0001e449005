// The screens' sections and page states, which the update dispatcher takes
// with a list id, and the WM_DATA_READY parameter built from them.
#pragma once

#include <cstdint>

constexpr int32_t SEC_NEWS = 0;
constexpr int32_t SEC_RUBRICS = 1;
constexpr int32_t SEC_ISSUES = 2;
constexpr int32_t SEC_THEMES = 3;
constexpr int32_t SEC_PHOTO = 4;
constexpr int32_t SEC_ARCHIVE = 5;
constexpr int32_t SEC_SEARCH = 6;
// In WM_DATA_READY: the data belong to whatever section is current.
constexpr int32_t SEC_CURRENT = 8;

constexpr int32_t PS_NONE = -1;
constexpr int32_t PS_CATALOGUE = 0;
constexpr int32_t PS_LIST = 1;
constexpr int32_t PS_DOCUMENT = 2;
constexpr int32_t PS_PHOTO = 3;
// Requests of a page rather than states.
constexpr int32_t PS_REFRESH = -2;
constexpr int32_t PS_OPEN = 4;
constexpr int32_t PS_BACK = 5;

// wParam of WM_DATA_READY: section << 16 | level.
constexpr uintptr_t DataReadyParam(int32_t section, int32_t level) {
    return (uintptr_t(section) << 16) | uintptr_t(level);
}
