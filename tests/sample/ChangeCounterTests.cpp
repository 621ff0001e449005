// The sample service's change counters: read by the program's own parser,
// they equal the counters of the replies they cover and move exactly for
// the lists whose replies changed, whether a variant or a hand edit changed
// them.
#include "SampleTestSupport.h"

#include "ScratchFolder.h"
#include "core/Hashes.h"
#include "core/ReplyReading.h"
#include "core/TextUtils.h"
#include "service/ChangeCounters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

// Every counter of the change-counter reply, by the request it covers, and
// the theme counters of the theme list.
std::map<std::wstring, int32_t> ServiceCounters(const SampleService& service) {
    Hashes hashes;
    ParseCurrentHashes(AnsiToWide(service.Reply(L"GetCurrentHashes"), CP_UTF8), &hashes);
    std::map<std::wstring, int32_t> counters = {
        {L"NewsOneDay", hashes.newsoneday},     {L"NewsThreeDay", hashes.newsthreeday},
        {L"NewsSevenDay", hashes.newssevenday}, {L"AllNews", hashes.allnews},
        {L"AllRubrics", hashes.allrubrics},     {L"AllIssues", hashes.allissues},
        {L"ActiveThemes", hashes.activethemes}, {L"EventGallery", hashes.eventgallery},
    };
    for (const auto& entry : hashes.MapCopy(HashMap::Rubrics)) counters[L"Rubric " + std::to_wstring(entry.first)] = entry.second;
    for (const auto& entry : hashes.MapCopy(HashMap::Issues)) counters[L"Issue " + std::to_wstring(entry.first)] = entry.second;
    for (const auto& entry : hashes.MapCopy(HashMap::PhotoGalleries)) {
        counters[L"Gallery " + std::to_wstring(entry.first)] = entry.second;
    }
    const XmlNodeHandle themes = ParseCleanReplyBytes(service.Reply(L"GetActiveTemes")).ChildByPath(L"Body/Themes");
    for (int32_t i = 0; i < themes.ChildCount(); ++i) {
        counters[L"Theme " + ElementText(themes.ChildAt(i).ChildByName(L"ID"))] =
            ElementNumber(themes.ChildAt(i).ChildByName(L"TimeStamp"));
    }
    return counters;
}

// The names whose counters differ (or exist on one side only).
std::vector<std::wstring> Moved(const std::map<std::wstring, int32_t>& before,
                                const std::map<std::wstring, int32_t>& after) {
    std::vector<std::wstring> moved;
    for (const auto& entry : before) {
        const auto found = after.find(entry.first);
        if (found == after.end() || found->second != entry.second) moved.push_back(entry.first);
    }
    for (const auto& entry : after) {
        if (before.count(entry.first) == 0) moved.push_back(entry.first);
    }
    return moved;
}

TEST(SampleCounters, EachCounterIsThePositiveCounterOfTheReplyItCovers) {
    SampleService service;
    const std::map<std::wstring, int32_t> counters = ServiceCounters(service);
    const std::map<std::wstring, std::wstring> covered = {
        {L"NewsOneDay", L"GetNewsAllShort/1"}, {L"NewsThreeDay", L"GetNewsAllShort/3"},
        {L"NewsSevenDay", L"GetNewsAllShort/7"}, {L"AllRubrics", L"GetRubrics"},
        {L"AllIssues", L"GetCurrentIssues"},   {L"ActiveThemes", L"GetActiveTemes"},
        {L"EventGallery", L"GetEventGallery"}, {L"Rubric 3", L"GetDocsByRubric/3"},
        {L"Issue 102", L"GetDocsByIssue/102"}, {L"Gallery 501", L"GetPhotoGallery/501"},
        {L"Theme 12", L"GetDocsForTheme/12"},
    };
    for (const auto& entry : covered) {
        EXPECT_EQ(service.Counter(entry.second), counters.at(entry.first)) << entry.first;
    }
    // 6 rubrics, 3 issues, 3 galleries, 4 themes and the 8 list counters.
    EXPECT_EQ(24u, counters.size());
    for (const auto& entry : counters) EXPECT_GT(entry.second, 0) << entry.first;
    // A gallery reply names its own counter, which the gallery list sweep
    // needs to be other than "0".
    const XmlNodeHandle gallery = ParseCleanReplyBytes(service.Reply(L"GetPhotoGallery/501"));
    EXPECT_EQ(counters.at(L"Gallery 501"), ElementNumber(gallery.ChildByPath(L"Technik/ServerInfo/LastChangeID")));
}

TEST(SampleCounters, SwitchingTheVariantMovesExactlyTheChangedLists) {
    SampleService service;
    const std::map<std::wstring, int32_t> base = ServiceCounters(service);
    ASSERT_TRUE(service.UseVariant(L"changed"));
    const std::map<std::wstring, int32_t> changed = ServiceCounters(service);
    // The new and the changed article are in the news, rubric 1 and theme
    // 11; the changed one also in issue 101; rubric 6 was dropped.
    EXPECT_EQ((std::vector<std::wstring>{L"ActiveThemes", L"AllNews", L"AllRubrics", L"Issue 101", L"NewsOneDay",
                                         L"NewsSevenDay", L"NewsThreeDay", L"Rubric 1", L"Rubric 6", L"Theme 11"}),
              Moved(base, changed));
    EXPECT_EQ(0u, changed.count(L"Rubric 6"));

    ASSERT_TRUE(service.UseVariant(L""));
    EXPECT_EQ(base, ServiceCounters(service));
    EXPECT_FALSE(service.UseVariant(L"missing"));
    EXPECT_EQ(L"", service.Variant());
}

TEST(SampleCounters, AHandEditMovesTheCountersOfTheListsThatShowIt) {
    ScratchFolder scratch;
    const std::filesystem::path data = std::filesystem::path(scratch.Path()) / L"data";
    std::filesystem::copy(std::filesystem::path(DefaultSampleDataFolder()), data,
                          std::filesystem::copy_options::recursive);
    SampleService service(data.wstring());
    const std::map<std::wstring, int32_t> before = ServiceCounters(service);

    // The theatre premiere (rubric 4, issue 101, today's news) gets a new
    // time stamp, as an edit of the article would.
    const std::filesystem::path article = data / L"articles" / L"1019.xml";
    std::string text;
    {
        std::ifstream file(article, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    const std::string stamp = "<TimeStamp>2024051710000001</TimeStamp>";
    ASSERT_NE(std::string::npos, text.find(stamp));
    text.replace(text.find(stamp), stamp.size(), "<TimeStamp>2024051710000002</TimeStamp>");
    std::ofstream(article, std::ios::binary | std::ios::trunc) << text;

    EXPECT_EQ((std::vector<std::wstring>{L"AllNews", L"Issue 101", L"NewsOneDay", L"NewsSevenDay", L"NewsThreeDay",
                                         L"Rubric 4"}),
              Moved(before, ServiceCounters(service)));
}

}  // namespace
