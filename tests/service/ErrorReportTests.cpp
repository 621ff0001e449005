#include "ServiceTestSupport.h"

#include "DeviceSettingsFile.h"
#include "MessagePump.h"
#include "core/ErrorReport.h"
#include "core/TextUtils.h"
#include "platform/cellcore/cellcore.h"
#include "service/ErrorReportPost.h"
#include "service/HttpClient.h"
#include "service/ReaderRequest.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace {

const char kSendErrors[] = "/services/WinMobile.svc/SendErrors";
// The service answers every report, at once or, while held, once released;
// it counts the reports it holds at one time.
class ErrorReportTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        released_ = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        ASSERT_NE(released_, nullptr);
        service.SetHandler([this](const RecordedRequest&) {
            const int open = ++open_;
            int most = mostOpen_.load();
            while (open > most && !mostOpen_.compare_exchange_weak(most, open)) {
            }
            // At most the bound: a test that goes wrong ends instead of
            // hanging; a shorter hold would let a reply go on a busy
            // machine before the test releases it.
            WaitForSingleObject(released_, kEventBoundMs);
            --open_;
            ++answered_;
            return ScriptedReply::Ok("<R/>");
        });
    }
    void TearDown() override {
        SetEvent(released_);
        ServiceTest::TearDown();
        CloseHandle(released_);
    }

    void HoldReplies() { ResetEvent(released_); }
    void ReleaseReplies() { SetEvent(released_); }

    std::atomic<int> open_{0};
    std::atomic<int> mostOpen_{0};
    std::atomic<int> answered_{0};

private:
    HANDLE released_ = nullptr;
};

std::string ReportText(const RecordedRequest& post) {
    const HttpHeaderList fields = DecodeForm(post.body);
    return fields.empty() ? std::string() : fields[0].second;
}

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

TEST_F(ErrorReportTest, NothingIsSentForAnEmptyText) {
    SendErrorReport(L"");
    EXPECT_EQ(PendingErrorReports(), 0u);
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_TRUE(service.Requests().empty());
}

// Reports are made on the screens' thread too (a damaged database at the
// start, the first load's imports): the thread that reports never asks the
// connection manager, which may wait seconds or dial. Whatever the connection
// is doing, the report is queued at once and waits in the worker until a
// connection is there.
TEST_F(ErrorReportTest, AReportWaitsForAConnectionInTheWorkerNotInTheThreadThatMadeIt) {
    const struct {
        const char* name;
        const wchar_t* settings;
    } cases[] = {
        {"a connection being made", L"connection = waiting\nconnection_waits = 1000000"},
        {"the connection manager not ready", L"connection = notready"},
        {"offline", L"connection = offline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.ClearRequests();
        DeviceSettingsFile settings(c.settings);
        SendErrorReport(AnsiToWide(c.name, CP_UTF8));
        EXPECT_EQ(PendingErrorReports(), 1u);
        EXPECT_TRUE(service.Requests().empty());
        settings.Rewrite(L"connection = connected");
        ASSERT_TRUE(WaitForWorkersToEnd());
        const auto posts = service.RequestsTo(kSendErrors);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(ReportText(posts[0]), c.name);
    }
}

// The connection that the main window hears of sends the waiting reports
// at once, not at the worker's next try a minute later.
TEST_F(ErrorReportTest, AConnectionHeardOfSendsTheWaitingReports) {
    SetErrorReportRetryPause(0);
    DeviceSettingsFile settings(L"connection = offline");
    SendErrorReport(L"waited");
    // The worker has found no connection and waits for its next try.
    ASSERT_TRUE(PumpMessagesUntil([] { return !ConnectionHeard(); }, 15000));
    settings.Rewrite(L"connection = connected");
    HearConnectionStatus(CONNMGR_STATUS_CONNECTED);
    ASSERT_TRUE(WaitForWorkersToEnd());
    ASSERT_EQ(service.RequestsTo(kSendErrors).size(), 1u);
    EXPECT_EQ(ReportText(service.RequestsTo(kSendErrors)[0]), "waited");
}

// The thread that reports goes on at once, also under a reader's request,
// which the report does not touch, while the service still holds the post.
TEST_F(ErrorReportTest, TheReportingThreadDoesNotWaitForTheServiceNorSpeakForItsReader) {
    HoldReplies();
    const auto asked = std::make_shared<ReaderRequest>();
    {
        const ReaderRequestScope bound(asked);
        SendErrorReport(L"held");
    }
    ASSERT_TRUE(service.WaitForRequests(1, kEventBoundMs));
    ASSERT_EQ(answered_.load(), 0) << "the reporting thread waited for its post";
    EXPECT_EQ(PendingErrorReports(), 1u);
    ReleaseReplies();
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(ReportText(service.RequestsTo(kSendErrors).at(0)), "held");
    EXPECT_FALSE(asked->GotReply());
    EXPECT_FALSE(asked->FoundNoReply());
    EXPECT_TRUE(asked->TakeNotice());
    EXPECT_TRUE(ShownBoxes().empty());
}

// A burst against a slow service: one worker posts the reports in turn,
// and those beyond the queue's bound are dropped.
TEST_F(ErrorReportTest, ABurstOfReportsIsPostedOneAtATimeAndTheQueueIsBounded) {
    HoldReplies();
    SendErrorReport(L"report 0");
    ASSERT_TRUE(service.WaitForRequests(1, kEventBoundMs));
    ASSERT_EQ(answered_.load(), 0) << "the reporting thread waited for its post";
    for (int i = 1; i < 200; ++i) SendErrorReport(L"report " + std::to_wstring(i));
    EXPECT_EQ(PendingErrorReports(), 1 + kMaxQueuedErrorReports);
    ReleaseReplies();
    EXPECT_TRUE(WaitForWorkersToEnd());

    const auto posts = service.RequestsTo(kSendErrors);
    ASSERT_EQ(posts.size(), 1 + kMaxQueuedErrorReports);
    for (size_t i = 0; i < posts.size(); ++i) EXPECT_EQ(ReportText(posts[i]), "report " + std::to_string(i));
    EXPECT_EQ(mostOpen_.load(), 1);
}

// Shut-down breaks the post under way off and drops what waits: it does not
// wait for the service.
TEST_F(ErrorReportTest, StoppingBreaksThePostOffAndDropsTheQueue) {
    HoldReplies();
    SendErrorReport(L"under way");
    ASSERT_TRUE(service.WaitForRequests(1, kEventBoundMs));
    ASSERT_EQ(answered_.load(), 0) << "the reporting thread waited for its post";
    SendErrorReport(L"waiting");
    StopErrorReports();
    EXPECT_EQ(answered_.load(), 0);
    EXPECT_EQ(PendingErrorReports(), 0u);
    // Nothing is sent any more, until the reports start again.
    SendErrorReport(L"after");
    ReleaseReplies();
    ASSERT_TRUE(StartErrorReports());
    SendErrorReport(L"again");
    EXPECT_TRUE(WaitForWorkersToEnd());
    const auto posts = service.RequestsTo(kSendErrors);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(ReportText(posts[0]), "under way");
    EXPECT_EQ(ReportText(posts[1]), "again");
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
