/*
 * Tests the reading of the service's change counters: ParseCurrentHashes fills a Hashes target
 * (eight counters plus id-to-counter maps) from a GetCurrentHashesResult reply, and the first
 * tests check which reply shapes change it and which leave it as it was. The fixture tests drive
 * GetCurrentHashes through the application against the scripted loopback service, where a reply is
 * read into serverHashes, stamps g_LastHashesTick, and an error in it starts one full version
 * check. AreHashesStaleAt is tested last, on its three-minute window. The globals these tests
 * touch are the version check function, the error report sender, g_LastHashesTick and
 * g_ServiceCountersKnown.
 */
#include "ApplicationTestSupport.h"

#include "core/Options.h"
#include "core/WholeFile.h"
#include "service/ChangeCounters.h"
#include "service/HttpClient.h"
#include "service/ReaderRequest.h"
#include "service/VersionCheckHook.h"
#include "service/WorkerThreads.h"

#include <windows.h>

#include <memory>
#include <string>

namespace {

using CounterMap = Hashes::CounterMap;

// The rubric entries hold the parser's rules: an entry under any tag name counts, and one missing
// its RubricID or its CurrentID, or with an empty RubricID, gives no counter, so only rubrics 1
// and 2 come through. There is no themes list, so the Themes map must stay as it was.
const wchar_t kFullBody[] =
    L"<Body><AllNews>11</AllNews><EventGallery>12</EventGallery><ActiveThemes>13</ActiveThemes>"
    L"<NewsOneDay>14</NewsOneDay><NewsThreeDay>15</NewsThreeDay><NewsSevenDay>16</NewsSevenDay>"
    L"<AllRubrics>17</AllRubrics><AllIssues>18</AllIssues>"
    L"<Rubrics><R><RubricID>1</RubricID><CurrentID>101</CurrentID></R>"
    L"<Any><RubricID>2</RubricID><CurrentID>102</CurrentID></Any>"
    L"<R><RubricID>3</RubricID></R><R><CurrentID>104</CurrentID></R>"
    L"<R><RubricID/><CurrentID>100</CurrentID></R></Rubrics>"
    L"<Issues><I><IssueID>7</IssueID><CurrentIssuesID>707</CurrentIssuesID></I></Issues>"
    L"<PhotoGalleries><G><GalID>5</GalID><CurrentID>505</CurrentID></G></PhotoGalleries></Body>";

// Wraps a body in the counters' result element; the default <Errors/> is the form that carries no
// error.
std::wstring Reply(const std::wstring& body, const std::wstring& errors = L"<Errors/>") {
    return L"<GetCurrentHashesResult><Technik>" + errors + L"</Technik>" + body + L"</GetCurrentHashesResult>";
}

// A target with counters of an earlier reply in every field and map.
void FillEarlier(Hashes& hashes) {
    // Every counter is set to 1 so that any counter the reply did not overwrite stays visible as
    // 1.
    for (std::atomic<int32_t>* field : {&hashes.allnews, &hashes.eventgallery, &hashes.activethemes,
                                        &hashes.newsoneday, &hashes.newsthreeday, &hashes.newssevenday,
                                        &hashes.allrubrics, &hashes.allissues}) {
        *field = 1;
    }
    // Rubric 9, issue 8 and gallery 6 are absent from kFullBody, so whether they survive shows
    // whether a map is replaced or added to; gallery 5 starts at 1 so its new 505 shows an
    // overwrite.
    hashes.ReplaceMap(HashMap::Rubrics, {{1, 1}, {9, 9}});
    hashes.ReplaceMap(HashMap::Issues, {{8, 8}});
    hashes.ReplaceMap(HashMap::Themes, {{4, 4}});
    hashes.ReplaceMap(HashMap::PhotoGalleries, {{5, 1}, {6, 6}});
}

// The order matches the expected vectors, so kFullBody reads as {11, ..., 18}.
std::vector<int32_t> Counters(const Hashes& hashes) {
    return {hashes.allnews,      hashes.eventgallery, hashes.activethemes, hashes.newsoneday,
            hashes.newsthreeday, hashes.newssevenday, hashes.allrubrics,   hashes.allissues};
}

TEST(ParseCurrentHashes, ReadsCountersAndTheThreeMapsByTheirOwnRules) {
    Hashes hashes;
    FillEarlier(hashes);
    ParseCurrentHashes(Reply(kFullBody), &hashes);
    EXPECT_EQ(Counters(hashes), (std::vector<int32_t>{11, 12, 13, 14, 15, 16, 17, 18}));
    // Replaced whole: rubric 9 is gone; a rubric without its counter gets
    // none, nor does a counter without its rubric's id.
    EXPECT_EQ(hashes.MapCopy(HashMap::Rubrics), (CounterMap{{1, 101}, {2, 102}}));
    // Issue 8 is gone: the issues map is replaced whole, like the rubrics.
    EXPECT_EQ(hashes.MapCopy(HashMap::Issues), (CounterMap{{7, 707}}));
    // Added to: gallery 6, which the reply does not list, keeps its counter.
    EXPECT_EQ(hashes.MapCopy(HashMap::PhotoGalleries), (CounterMap{{5, 505}, {6, 6}}));
    EXPECT_EQ(hashes.MapCopy(HashMap::Themes), (CounterMap{{4, 4}}));
}

// An absent AllNews still lets the rest be read (AllIssues becomes 18 and the empty Rubrics clears
// the map), while an AllNews that is empty or nil stops the whole read, as does a missing Body.
TEST(ParseCurrentHashes, AllNewsDecidesWhetherAnythingIsRead) {
    const struct {
        const wchar_t* what;
        std::wstring body;
        std::vector<int32_t> counters;
        CounterMap rubrics;
    } cases[] = {
        {L"no AllNews", L"<Body><AllIssues>18</AllIssues><NewsOneDay/><Rubrics/></Body>",
         {1, 1, 1, 1, 1, 1, 1, 18}, {}},
        {L"AllNews without text", L"<Body><AllNews/><AllIssues>18</AllIssues><Rubrics/></Body>",
         {1, 1, 1, 1, 1, 1, 1, 1}, {{1, 1}, {9, 9}}},
        {L"AllNews nil", L"<Body><AllNews>i:nil=\"true\"</AllNews><AllIssues>18</AllIssues></Body>",
         {1, 1, 1, 1, 1, 1, 1, 1}, {{1, 1}, {9, 9}}},
        {L"no Body", L"", {1, 1, 1, 1, 1, 1, 1, 1}, {{1, 1}, {9, 9}}},
    };
    // A fresh target for each case keeps one case's result out of the next.
    for (const auto& c : cases) {
        Hashes hashes;
        FillEarlier(hashes);
        ParseCurrentHashes(Reply(c.body), &hashes);
        EXPECT_EQ(Counters(hashes), c.counters) << c.what;
        EXPECT_EQ(hashes.MapCopy(HashMap::Rubrics), c.rubrics) << c.what;
    }
}

// Global because the sender is a plain function pointer that cannot capture; the guard below
// clears it on construction.
std::vector<std::wstring> g_Reported;
void RecordReport(const std::wstring& text) { g_Reported.push_back(text); }

// Records the reports made on this thread while it lives.
class ReportsOfThisThread {
public:
    // Installs RecordReport and keeps the previous sender; the destructor puts that sender back,
    // so reports go back to normal when the guard leaves scope.
    ReportsOfThisThread() : previous_(SetErrorReportSender(&RecordReport)) { g_Reported.clear(); }
    ~ReportsOfThisThread() { SetErrorReportSender(previous_); }
    const std::vector<std::wstring>& Seen() const { return g_Reported; }

private:
    ErrorReportSender previous_;
};

// Ids 0, -4, a non-number, 2147483648 (one past the int32 maximum) and a path-like gallery id are
// all refused: five entries, counted in a single report. The gallery map keeps its earlier
// counters because its only entry was refused.
TEST(ParseCurrentHashes, CountersOfIdsThatAreNoIdsAreLeftOutWithOneReport) {
    ReportsOfThisThread reports;
    Hashes hashes;
    FillEarlier(hashes);
    const std::wstring lists =
        L"<Rubrics><R><RubricID>1</RubricID><CurrentID>101</CurrentID></R>"
        L"<R><RubricID>0</RubricID><CurrentID>100</CurrentID></R>"
        L"<R><RubricID>-4</RubricID><CurrentID>96</CurrentID></R>"
        L"<R><RubricID>con</RubricID><CurrentID>97</CurrentID></R>"
        L"<R><RubricID>2147483648</RubricID><CurrentID>98</CurrentID></R></Rubrics>"
        L"<PhotoGalleries><G><GalID>..\\..\\x</GalID><CurrentID>505</CurrentID></G></PhotoGalleries>";
    EXPECT_TRUE(ParseCurrentHashes(Reply(L"<Body><AllNews>11</AllNews>" + lists + L"</Body>"), &hashes));
    EXPECT_EQ(hashes.MapCopy(HashMap::Rubrics), (CounterMap{{1, 101}}));
    EXPECT_EQ(hashes.MapCopy(HashMap::PhotoGalleries), (CounterMap{{5, 1}, {6, 6}}));
    EXPECT_EQ(reports.Seen(),
              std::vector<std::wstring>{L"Ошибка в xml в ф-ии ParseCurrentHashes: записей с неверным ID: 5"});
}

// Another request's reply (a news list) would answer success and leave every
// counter at 0; it changes nothing, is reported and answers failure.
TEST(ParseCurrentHashes, AReplyOfAnotherKindChangesNothingAndIsReported) {
    // The root element decides the kind: the second reply carries a full counters body under a
    // news result's root and is still refused.
    const std::wstring news = L"<Technik><Errors/></Technik><Body><Document><D><ID>5</ID></D></Document></Body>";
    for (const std::wstring& reply : {L"<R>" + news + L"</R>",
                                      L"<GetNewsAllShortResult><Technik><Errors/></Technik>" +
                                          std::wstring(kFullBody) + L"</GetNewsAllShortResult>"}) {
        ReportsOfThisThread reports;
        Hashes hashes;
        FillEarlier(hashes);
        // A refusal answers false, leaves every counter and map at its earlier value and makes
        // exactly one report.
        EXPECT_FALSE(ParseCurrentHashes(reply, &hashes));
        EXPECT_EQ(Counters(hashes), std::vector<int32_t>(8, 1));
        EXPECT_EQ(hashes.MapCopy(HashMap::Rubrics), (CounterMap{{1, 1}, {9, 9}}));
        EXPECT_EQ(reports.Seen().size(), 1u);
    }
}

TEST(ParseCurrentHashes, ReplyThatDoesNotParseCleanlyChangesNothing) {
    int checks = 0;
    SetVersionCheckFunction([&](bool) { ++checks; return 0; });
    // A reply cut at 300 characters, text that is not XML and an empty reply all change nothing;
    // the count checked after the loop shows none of them starts a version check.
    for (const std::wstring& reply :
         {Reply(kFullBody).substr(0, 300), std::wstring(L"not xml <"), std::wstring()}) {
        Hashes hashes;
        FillEarlier(hashes);
        ParseCurrentHashes(reply, &hashes);
        EXPECT_EQ(Counters(hashes), (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 1})) << reply;
        EXPECT_EQ(hashes.MapCopy(HashMap::PhotoGalleries), (CounterMap{{5, 1}, {6, 6}})) << reply;
    }
    SetVersionCheckFunction(nullptr);
    EXPECT_EQ(checks, 0);
}

// Text inside Errors, or an Error entry whose ID is above 0, runs the check once with false; nil,
// empty and ID 0 run none. In every case AllNews is still read as 11.
TEST(ParseCurrentHashes, AnErrorRunsOneFullCheckAndTheCountersAreStillRead) {
    std::vector<bool> checks;
    SetVersionCheckFunction([&](bool forced) { checks.push_back(forced); return 0; });
    const struct {
        const wchar_t* errors;
        size_t checks;
    } cases[] = {
        {L"<Errors>Database unavailable</Errors>", 1},
        {L"<Errors>i:nil=\"true\"</Errors>", 0},
        {L"<Errors/>", 0},
        // The service's own form of an error, an entry with an ID above 0.
        {L"<Errors><Error><ID>3</ID></Error></Errors>", 1},
        {L"<Errors><Error><ID>0</ID></Error></Errors>", 0},
    };
    for (const auto& c : cases) {
        checks.clear();
        Hashes hashes;
        ParseCurrentHashes(Reply(kFullBody, c.errors), &hashes);
        EXPECT_EQ(checks, std::vector<bool>(c.checks, false)) << c.errors;
        EXPECT_EQ(hashes.allnews, 11) << c.errors;
    }
    SetVersionCheckFunction(nullptr);
}

class GetCurrentHashesTest : public ApplicationServiceTest {};

// The stamp is checked with unsigned subtraction: stamp - before <= now - before holds only if the
// stamp falls between the two readings, even across a tick wrap.
TEST_F(GetCurrentHashesTest, ReplyFillsTheServiceCountersAndStampsTheTime) {
    service.Script(kHashesPath, ScriptedReply::Ok(ServiceTest::Narrow(Reply(kFullBody))));
    g_LastHashesTick = 0;
    const uint32_t before = GetTickCount();
    application.GetCurrentHashes();
    EXPECT_EQ(application.serverHashes.allnews, 11);
    EXPECT_EQ(application.serverHashes.Counter(HashMap::PhotoGalleries, 5), 505);
    // Stamped between the call and now.
    EXPECT_LE(g_LastHashesTick.load() - before, GetTickCount() - before);
    EXPECT_EQ(service.RequestsTo(kHashesPath).size(), 1u);
}

// The reply's error starts the version check; the "need_update1" box is its offer, declined here
// with IDNO.
TEST_F(GetCurrentHashesTest, ErrorReplyStartsExactlyOneFullVersionCheck) {
    // Without "<Errors/>" the request is tried three times; the check runs
    // once, for the reply that is read.
    service.Script(kHashesPath, ScriptedReply::Ok(ServiceTest::Narrow(
                                    Reply(kFullBody, L"<Errors>Stale client</Errors>"))));
    service.Script(kVersionPath, ScriptedReply::Ok(VersionReply(0, 0, 1, "2.5", "abc123")));
    // Declines the update offer the check shows.
    AnswerBoxesWith(IDNO);
    application.RegisterVersionCheck();
    // Help at its version: the check fetches nothing in the background.
    ASSERT_TRUE(WriteWholeFile(UserFile(L"help.html"), std::string("<p>help</p>")));

    application.GetCurrentHashes();
    ASSERT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(service.RequestsTo(kHashesPath).size(), 3u);
    EXPECT_EQ(service.RequestsTo(kVersionPath).size(), 1u);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, L"need_update1");
    EXPECT_EQ(application.serverHashes.allnews, 11);
}

// A Refresh whose counters' error brings a new help version: the help is
// fetched in the background, and its failure is the reader's business in
// no way: no box, the Refresh neither failed nor told, the outage left for
// the next request that finds it.
TEST_F(GetCurrentHashesTest, AFailedHelpDownloadThatARefreshsCountersStartedLeavesTheRefreshAsItWas) {
    // The help is asked for twice and fails both times; helpver staying 0 shows no new help
    // version was recorded.
    service.Script(kHashesPath, ScriptedReply::Ok(ServiceTest::Narrow(
                                    Reply(kFullBody, L"<Errors>Stale client</Errors>"))));
    service.Script(kVersionPath, ScriptedReply::Ok(VersionReply(7, 0, 0, "1.0", "abc123")));
    service.Script(kHelpPath, ScriptedReply::Status(503));
    application.RegisterVersionCheck();
    g_LastRequestOk = true;

    const auto refresh = std::make_shared<ReaderRequest>();
    {
        // The scope binds the Refresh to this thread only for the call, so the counters' request
        // is made on its behalf.
        const ReaderRequestScope bound(refresh);
        application.GetCurrentHashes();
    }
    ASSERT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(service.RequestsTo(kHelpPath).size(), 2u) << "the help download was made";
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(refresh->GotReply());
    EXPECT_FALSE(refresh->FoundNoReply());
    EXPECT_TRUE(refresh->TakeNotice()) << "the Refresh's notice was taken";
    EXPECT_TRUE(g_LastRequestOk.load());
    EXPECT_EQ(GetOptions().helpver, 0);
}

// Counters that the start could not get (none came, or a reply of another
// kind was refused) are asked for again once the service answers again;
// counters that are known are not.
TEST_F(GetCurrentHashesTest, UnknownCountersAreAskedAgainWhenTheServiceAnswersAgain) {
    // Help at hand: only the counters are asked.
    ASSERT_TRUE(WriteWholeFile(UserFile(L"help.html"), std::string("<p>help</p>")));
    // The flag is saved and put back at the end, since other tests read it.
    const bool known = g_ServiceCountersKnown.load();
    g_ServiceCountersKnown = false;
    // A body holding a rubric and no counters is refused, so the counters stay unknown.
    const std::wstring otherKind = Reply(L"<Body><Rubric><ID>3</ID></Rubric></Body>");
    service.Script(kHashesPath, ScriptedReply::Ok(ServiceTest::Narrow(otherKind)));
    application.GetCurrentHashes();
    EXPECT_FALSE(g_ServiceCountersKnown.load());

    service.Script(kHashesPath, ScriptedReply::Ok(ServiceTest::Narrow(Reply(kFullBody))));
    const size_t before = service.RequestsTo(kHashesPath).size();
    // The first call asks once because the counters are unknown; the second asks nothing because
    // the first made them known.
    application.AskWhatStartMissed();
    ASSERT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(service.RequestsTo(kHashesPath).size(), before + 1);
    EXPECT_TRUE(g_ServiceCountersKnown.load());
    EXPECT_EQ(application.serverHashes.allnews, 11);

    application.AskWhatStartMissed();
    ASSERT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(service.RequestsTo(kHashesPath).size(), before + 1);
    g_ServiceCountersKnown = known;
}

TEST_F(GetCurrentHashesTest, NoReplyKeepsCountersAndTime) {
    // A 503 brings no reply to read, so both the earlier counter and the earlier stamp must stay.
    service.Script(kHashesPath, ScriptedReply::Status(503));
    application.serverHashes.allnews = 4;
    g_LastHashesTick = 1234;
    application.GetCurrentHashes();
    EXPECT_EQ(application.serverHashes.allnews, 4);
    EXPECT_EQ(g_LastHashesTick.load(), 1234u);
}

// The window is 180000 ms: a gap of exactly 180000 is not stale, 180001 is. In the wrap cases,
// 0xFFFFF000 plus 0x1000 is 2^32, so now - last is again 180000 or 180001. A yes moves the stamp
// to now.
TEST(AreHashesStale, AnswersYesOnlyAfterMoreThanThreeMinutesAndRestartsTheWait) {
    const struct {
        uint32_t last;
        uint32_t now;
        bool stale;
        uint32_t lastAfter;
    } cases[] = {
        {1000, 1000, false, 1000},
        {1000, 181000, false, 1000},
        {1000, 181001, true, 181001},
        {0xFFFFF000u, 180000 - 0x1000, false, 0xFFFFF000u},  // the tick count wrapped
        {0xFFFFF000u, 180001 - 0x1000, true, 180001 - 0x1000},
    };
    for (const auto& c : cases) {
        g_LastHashesTick = c.last;
        EXPECT_EQ(AreHashesStaleAt(c.now), c.stale) << c.last << " " << c.now;
        EXPECT_EQ(g_LastHashesTick.load(), c.lastAfter) << c.last << " " << c.now;
    }
    // After the yes at 181001 the wait restarts from there: 180000 ms later is no, 180001 is yes.
    g_LastHashesTick = 1000;
    EXPECT_TRUE(AreHashesStaleAt(181001));
    EXPECT_FALSE(AreHashesStaleAt(181001 + 180000));
    EXPECT_TRUE(AreHashesStaleAt(181001 + 180001));
    // Back to 0, so the stamp left here is not one from these cases.
    g_LastHashesTick = 0;
}

}  // namespace
