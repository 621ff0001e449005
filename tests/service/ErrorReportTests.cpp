#include "ServiceTestSupport.h"

#include "DeviceSettingsFile.h"
#include "core/ErrorReport.h"
#include "service/HttpClient.h"

namespace {

const char kSendErrors[] = "/services/WinMobile.svc/SendErrors";

class ErrorReportTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        service.Script(kSendErrors, ScriptedReply::Ok("<R/>"));
    }
};

TEST_F(ErrorReportTest, ReportTextArrivesIntactAsAFormField) {
    const std::wstring text = L"a&b+c%d'e = f\u0436?x=1";
    SendErrorReport(text);
    // Posted by a worker: the caller does not wait.
    EXPECT_TRUE(WaitForWorkersToEnd());
    const auto requests = service.RequestsTo(kSendErrors);
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& post = requests[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(post.Header("deviceid"), "350123451234560");
    const HttpHeaderList fields = DecodeForm(post.body);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].first, "Errordata");
    // The apostrophe travels as the program's escape, as in every body.
    EXPECT_EQ(fields[0].second, Narrow(L"a&b+c%d&quote;e = f\u0436?x=1"));
}

TEST_F(ErrorReportTest, NothingIsSentForAnEmptyTextOrOffline) {
    SendErrorReport(L"");
    {
        DeviceSettingsFile offline(L"connection = offline");
        SendErrorReport(L"lost");
    }
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(ErrorReportTest, PostNeedsASuccessfulReplyWithABody) {
    const struct {
        ScriptedReply reply;
        int result;
    } cases[] = {
        {ScriptedReply::Ok("accepted"), 1},
        {ScriptedReply::Ok(""), 0},
        {ScriptedReply::Status(500, "failure page"), 0},
    };
    for (const auto& c : cases) {
        service.Script("/form", c.reply);
        std::string reply;
        EXPECT_EQ(HttpPost(Host(), L"/form", L"a=1&b=2", L"", reply), c.result) << c.reply.status;
        if (c.result == 1) {
            EXPECT_EQ(reply, c.reply.body);
        }
    }
    const auto posts = service.RequestsTo("/form");
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].body, "a=1&b=2");
    EXPECT_EQ(posts[0].version, "HTTP/1.0");
}

TEST_F(ErrorReportTest, PostsToOtherHostsCarryNoIdentifyingHeaders) {
    LoopbackHttpServer statistics;
    statistics.Script("/stat", ScriptedReply::Ok("ok"));
    std::string reply;
    EXPECT_EQ(HttpPost(statistics.Address(), L"/stat", L"p=1", kDeviceHeaders, reply), 1);
    const auto posts = statistics.Requests();
    ASSERT_EQ(posts.size(), 1u);
    for (const char* name : kIdentifyingHeaderNames) EXPECT_FALSE(posts[0].FindHeader(name)) << name;
    EXPECT_EQ(posts[0].Header("Content-Type"), "application/x-www-form-urlencoded");
}

}  // namespace
