// The statistics property list and the upload pass against a loopback
// statistics address.
#include "BannerTestSupport.h"

#include "DeviceSettingsFile.h"
#include "adv/AdvMgr.h"
#include "core/AdvEventHash.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "core/XmlNode.h"
#include "service/Application.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <map>

namespace {

const wchar_t kTestSalt[] = L"Ts7Q2w9Lx";

// One event's fields as the property list carries them.
using EventDict = std::map<std::wstring, std::wstring>;

class StatisticsUploadTest : public AdvMgrTest {
protected:
    StatisticsUploadTest() {
        CreateDirectoryW(StatFolder().c_str(), nullptr);
        GetDbManager()->OpenStatDatabase(StatFile(L"statdatabase.db"));
        GetOptions().SetStatSalt(kTestSalt);
        service.Script("/stat", ScriptedReply::Ok("OK"));
        advMgr.ParseAdvUrls(AdvUrlsText(L"<AdvStatistics>" + Url("/stat?from=config") + L"</AdvStatistics>"));
    }
    ~StatisticsUploadTest() override { GetOptions().SetStatSalt(kDefaultStatSalt); }

    static std::wstring AdvUrlsText(const std::wstring& body) { return BytesToWide(AdvUrlsReply(body), CP_UTF8); }

    size_t PendingCount() {
        std::vector<AdvEvent> events;
        GetDbManager()->ReadAdvStatistics(events);
        return events.size();
    }

    // The event dicts of the property list that the pending events make.
    std::vector<EventDict> BuiltEvents() {
        advMgr.LoadEvents();
        const std::wstring text = advMgr.BuildStatPlist();
        const XmlNodeHandle plist = XmlNodeHandle::ParseText(text.substr(text.find(L"\n") + 1));
        const XmlNodeHandle array = plist.ChildByPath(L"dict/array");
        std::vector<EventDict> events;
        for (int32_t i = 0; i < array.ChildCount(); ++i) {
            const XmlNodeHandle dict = array.ChildAt(i);
            EventDict fields;
            for (int32_t k = 0; k + 1 < dict.ChildCount(); k += 2) {
                fields[dict.ChildAt(k).Text(0)] = dict.ChildAt(k + 1).Text(0);
            }
            events.push_back(fields);
        }
        return events;
    }

    // Runs the statement on a connection of its own, then reopens the
    // manager's, which would otherwise answer its next query with the
    // schema's change.
    void ChangeStatSchema(const char* sql) {
        SqliteDb stat;
        stat.Open(StatFile(L"statdatabase.db"));
        stat.Execute(sql);
        stat.Close();
        ReleaseDbManager();
        GetDbManager()->OpenStatDatabase(StatFile(L"statdatabase.db"));
    }

    FixedClock clock{L"2009-3-5T7:8:9Z"};
    CAdvMgr advMgr;
};

// A device whose id and type hold a blank and an "&", English.
TEST_F(StatisticsUploadTest, OneEventIsPostedByteForByte) {
    DeviceSettingsFile device(L"imei = 35 & 7\nplatform_type = Pocket PC & Phone");
    GetOptions().language = 1;
    GetApplication()->GetDeviceInfo();
    GetOptions().language = 0;
    advMgr.CopyDeviceInfo();
    advMgr.RecordEvent(12, EventCall, 3);

    EXPECT_EQ(advMgr.UploadStatistics(), 1);
    const std::vector<RecordedRequest> posts = service.RequestsTo("/stat");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    // The configured address's query is not sent.
    EXPECT_EQ(posts[0].target, "/stat");
    EXPECT_EQ(posts[0].Header("deviceid"), "350123451234560");

    std::string expected;
    ASSERT_TRUE(ReadWholeFile(NORVALE_ADV_FIXTURES L"\\stat-one-event.txt", expected));
    const DeviceDescription description = GetApplication()->Device();
    const std::string os = WideToBytes(description.osName + L" " + description.osVersion, CP_UTF8);
    expected.replace(expected.find("{DeviceOS}"), 10, os);
    EXPECT_EQ(posts[0].body, expected);

    // The header, then the tree's lines with the indentation of each.
    const std::string& body = posts[0].body;
    const size_t treeStart = body.find('\n') + 1;
    EXPECT_EQ(treeStart, 2u + 142u);
    const int expectedTabs[] = {0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 4, 4, 4, 4, 4, 4,
                                4, 4, 4, 4, 4, 4, 3, 2, 1, 0};
    std::vector<int> tabs;
    for (size_t line = treeStart; line < body.size() && body[line] != '\r'; line = body.find('\n', line) + 1) {
        tabs.push_back(static_cast<int>(body.find_first_not_of('\t', line) - line));
    }
    EXPECT_EQ(tabs, std::vector<int>(std::begin(expectedTabs), std::end(expectedTabs)));
    EXPECT_EQ(body.substr(body.size() - 4), "\r\n\r\n");
    EXPECT_EQ(body.find(WideToBytes(kTestSalt, CP_UTF8)), std::string::npos);
    EXPECT_EQ(PendingCount(), 0u);
}

TEST_F(StatisticsUploadTest, RecordingsBecomeOneDictPerBannerPlatformAndCode) {
    struct Recording {
        WORD second;
        int32_t banner;
        int32_t event;
        int32_t platform;
    };
    struct Case {
        const char* name;
        std::vector<Recording> recordings;
        // "banner/platform/event/count/second of the time" per dict.
        std::vector<std::string> dicts;
    } cases[] = {
        {"three shows", {{9, 12, EventShow, 3}, {10, 12, EventShow, 3}, {11, 12, EventShow, 3}}, {"12/3/0/3/9"}},
        {"show and tap", {{9, 12, EventShow, 3}, {10, 12, EventCall, 3}}, {"12/3/0/1/9", "12/3/2/1/10"}},
        {"two platforms", {{9, 12, EventShow, 3}, {10, 12, EventShow, 4}}, {"12/3/0/1/9", "12/4/0/1/10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Recording& recording : c.recordings) {
            clock.Set((L"2009-3-5T7:8:" + std::to_wstring(recording.second) + L"Z").c_str());
            advMgr.RecordEvent(recording.banner, recording.event, recording.platform);
        }
        std::vector<std::string> dicts;
        for (EventDict& fields : BuiltEvents()) {
            const std::wstring date = fields[L"EventBeginDate"];
            const std::wstring second = date.substr(date.rfind(L':') + 1, date.size() - date.rfind(L':') - 2);
            dicts.push_back(WideToBytes(fields[L"BannerID"] + L"/" + fields[L"AdvPlatformID"] + L"/" +
                                            fields[L"EventID"] + L"/" + fields[L"Count"] + L"/" + second,
                                        CP_UTF8));
            // The hash is the first event's, of the very time text sent.
            EXPECT_EQ(fields[L"Hash"], AdvEventHash(std::stoi(fields[L"BannerID"]), UtcTextToUnits(date)));
        }
        EXPECT_EQ(dicts, c.dicts);
        ClearCountedEvents();
    }
}

TEST_F(StatisticsUploadTest, NothingIsPostedOfflineOrWithoutEvents) {
    EXPECT_EQ(advMgr.UploadStatistics(), 0);
    advMgr.RecordEvent(12, EventShow, 3);
    {
        DeviceSettingsFile device(L"connection = offline");
        EXPECT_EQ(advMgr.UploadStatistics(), 0);
    }
    EXPECT_TRUE(service.RequestsTo("/stat").empty());
    EXPECT_EQ(PendingCount(), 1u);
}

// The client speaks plain HTTP: an https address would carry the device's
// id and the event hashes in clear, so nothing is sent and the events wait.
TEST_F(StatisticsUploadTest, AnHttpsAddressPostsNothingAndKeepsTheEvents) {
    advMgr.ParseAdvUrls(AdvUrlsText(L"<AdvStatistics>https://" + service.Address() + L"/stat</AdvStatistics>"));
    advMgr.RecordEvent(12, EventShow, 3);
    EXPECT_EQ(advMgr.UploadStatistics(), 0);
    EXPECT_TRUE(service.Requests().empty());
    EXPECT_EQ(PendingCount(), 1u);
}

// Only a 2xx reply with its whole body clears what was sent.
TEST_F(StatisticsUploadTest, AFailedPostKeepsEveryEvent) {
    advMgr.RecordEvent(12, EventShow, 3);
    ScriptedReply cut = ScriptedReply::Ok("OK, stored");
    cut.cutAfterBytes = 2;
    for (const ScriptedReply& reply : {ScriptedReply::Status(500, "error page"), ScriptedReply::Status(302), cut}) {
        service.Script("/stat", reply);
        EXPECT_EQ(advMgr.UploadStatistics(), 0) << reply.status;
        EXPECT_EQ(PendingCount(), 1u);
        EXPECT_TRUE(advMgr.HasPendingEvents());
    }
    service.Script("/stat", ScriptedReply::Ok("OK"));
    EXPECT_EQ(advMgr.UploadStatistics(), 1);
    EXPECT_EQ(service.RequestsTo("/stat").size(), 4u);
    EXPECT_EQ(PendingCount(), 0u);
    EXPECT_FALSE(advMgr.HasPendingEvents());
}

// A statistics database that fails ends the pass; the next one goes on.
TEST_F(StatisticsUploadTest, ADatabaseFailureEndsOnlyThePass) {
    advMgr.RecordEvent(12, EventShow, 3);
    ChangeStatSchema("CREATE TRIGGER NoDelete BEFORE DELETE ON Events BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_EQ(advMgr.UploadStatistics(), 0);
    EXPECT_EQ(service.RequestsTo("/stat").size(), 1u);
    EXPECT_EQ(PendingCount(), 1u);
    ChangeStatSchema("DROP TRIGGER NoDelete;");
    EXPECT_EQ(advMgr.UploadStatistics(), 1);
    EXPECT_EQ(PendingCount(), 0u);
}

// The events sent are taken off in a commit that is synced before the upload
// counts as done: one that a reset took back would be sent again.
TEST_F(StatisticsUploadTest, TheSentEventsAreClearedDurablyBeforeTheUploadCountsAsDone) {
    advMgr.RecordEvent(12, EventShow, 3);
    size_t pendingAtPost = 0;
    service.Script("/stat", std::vector<ScriptedReply>{});
    service.SetHandler([&](const RecordedRequest&) {
        SqliteDb look;
        look.Open(StatFile(L"statdatabase.db"));
        pendingAtPost = look.QueryTable("SELECT * FROM Events;").RowCount();
        return ScriptedReply::Ok("OK");
    });
    EXPECT_EQ(advMgr.UploadStatistics(), 1);
    EXPECT_EQ(pendingAtPost, 1u) << "cleared before it was sent";
    // Synced: the file itself, without its log (what a power loss leaves of
    // commits at the log's sync level, read back), holds no event.
    EXPECT_EQ(GetDbManager()->StatSyncLevel(), 1);
    const std::wstring alone = StatFile(L"alone.db");
    ASSERT_TRUE(CopyFileW(StatFile(L"statdatabase.db").c_str(), alone.c_str(), FALSE));
    SqliteDb look;
    look.Open(alone);
    EXPECT_EQ(look.QueryTable("SELECT * FROM Events;").RowCount(), 0);
    EXPECT_EQ(look.QueryTable("SELECT * FROM Stats;").RowCount(), 0);
}

// The language sent is the reader's of the moment, not the one of the
// thread's start.
TEST_F(StatisticsUploadTest, TheUploadNamesTheLanguageOfTheMoment) {
    GetOptions().language = 0;
    GetApplication()->GetDeviceInfo();
    advMgr.CopyDeviceInfo();
    GetOptions().language = 1;
    GetApplication()->GetDeviceInfo();
    advMgr.RecordEvent(12, EventShow, 3);
    EXPECT_EQ(advMgr.UploadStatistics(), 1);
    const std::vector<RecordedRequest> posts = service.RequestsTo("/stat");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_NE(posts[0].body.find("<key>DeviceLanguge</key>\n\t\t<string>eng</string>"), std::string::npos) << posts[0].body;
    GetOptions().language = 0;
    GetApplication()->GetDeviceInfo();
}

}  // namespace
