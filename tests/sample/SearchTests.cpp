// The sample service's search, as the program sends it (words in code page
// 1251, percent-encoded; a period ending today; publications; rubrics) and
// reads it back with its own result parser.
#include "SampleTestSupport.h"

#include "core/DateTime.h"
#include "core/ListRecords.h"
#include "core/TextUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace {

// The search path as the search panel builds it.
std::wstring SearchPath(const std::wstring& words, int days, const std::wstring& publications,
                        const std::wstring& rubrics) {
    std::wstring path = L"/";
    // Each byte of the code-page 1251 form is percent-encoded as two lowercase hex digits, ASCII
    // letters and spaces included. For example, "ab" gives "%61%62". A buffer of four holds "%61"
    // and its terminator.
    for (const char byte : WideToAnsi(words, 1251)) {
        wchar_t escaped[4];
        swprintf(escaped, 4, L"%%%02x", static_cast<unsigned char>(byte));
        path += escaped;
    }
    // The result is /words/dates/publications/rubrics. Empty rubrics leave a trailing slash.
    return path + L"/" + SearchDateRange(days) + L"/" + publications + L"/" + rubrics;
}

struct SearchCase {
    const wchar_t* words;
    int days;
    const wchar_t* publications;
    const wchar_t* rubrics;
    std::vector<int32_t> found;  // newest first
};

// The SampleTest fixture plus a SearchCase parameter.
class SampleSearch : public SampleTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SampleSearch, FindsTheArticlesThatMatchEveryParameter) {
    const SearchCase& search = GetParam();
    const std::wstring request =
        L"SearchDocs" + SearchPath(search.words, search.days, search.publications, search.rubrics);
    std::vector<ListItem> items;
    std::optional<int32_t> page;
    // The ids must come back in the listed order, newest first.
    ASSERT_EQ(1, manager.ParseSearchResults(WideReply(request), items, page));
    std::vector<int32_t> ids;
    for (const ListItem& item : items) ids.push_back(item.id);
    EXPECT_EQ(search.found, ids);
    // The reply's page comes with what it found.
    if (!ids.empty()) {
        EXPECT_EQ(page, 170);
    }
    // Every found item has a title.
    for (const ListItem& item : items) EXPECT_FALSE(item.title.empty());
}

// Cases differ from the first in capitals with one day, one rubric, one publication or other
// rubrics. The empty expectations check that nothing matches by mistake.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleSearch,
    ::testing::Values(
        // "мост" is also inside "стоимость" (1007).
        SearchCase{L"мост", 7, L"1,2,3", L"", {1007, 1013, 1014, 1027}},
        SearchCase{L"МОСТ", 1, L"1,2,3", L"", {1007, 1013}},
        SearchCase{L"мост", 7, L"1,2,3", L"3", {1013, 1014}},
        SearchCase{L"мост", 7, L"2", L"", {1007}},
        SearchCase{L"мост", 7, L"1,2,3", L"4,6", {}},
        SearchCase{L"теплосеть", 7, L"1,2,3", L"", {1008}},
        SearchCase{L"теплосеть", 30, L"1,2,3", L"", {1008, 1037}},
        SearchCase{L"порт терминал", 30, L"1,2", L"", {1009, 1030, 1011, 1033}},
        SearchCase{L"severstal", 30, L"3", L"5", {1026}},
        SearchCase{L"Mayor's", 7, L"1,2,3", L"1", {1004}},
        SearchCase{L"жираф", 365, L"1,2,3", L"", {}}));

// The first request has too few path parts, and the second has the escape "%zz", which is not hex.
// Both still parse with result 1 and yield no items.
TEST_F(SampleTest, AMalformedSearchFindsNothing) {
    std::vector<ListItem> items;
    std::optional<int32_t> page;
    EXPECT_EQ(1, manager.ParseSearchResults(WideReply(L"SearchDocs/%d0/20240517/1,2,3/"), items, page));
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(1, manager.ParseSearchResults(WideReply(L"SearchDocs/%zz/20240517/20240517/1/"), items, page));
    EXPECT_TRUE(items.empty());
}

}  // namespace
