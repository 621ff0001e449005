/*
 * Tests RequestWithRetries against the scripted loopback service. It checks how many tries are
 * made, when the version check runs, and how an outage is told to the user by a message box. It
 * also checks how the end of an outage is told to the main window, and how reader requests change
 * that telling. A try ends the loop early only when the reply holds the exact empty Errors
 * element. Other replies are tried again up to the given count, yet still return 1 with the last
 * reply. The global g_LastRequestOk carries outage state between calls, so tests set it before
 * each sequence. TearDown clears the version check hook.
 */
#include "ServiceTestSupport.h"

#include "core/Messages.h"
#include "core/StringTable.h"
#include "core/TextUtils.h"
#include "service/AppEvents.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "service/ReaderRequest.h"
#include "service/ServiceAddress.h"
#include "service/VersionCheckHook.h"
#include "service/WorkerThreads.h"

namespace {

const char kPath[] = "/services/WinMobile.svc/GetRubrics";
const wchar_t kWidePath[] = L"/services/WinMobile.svc/GetRubrics";
// Contains the exact Errors element text that stops further tries after one request.
const char kCleanReply[] = "<GetRubricsResult><Technik><Errors/></Technik><Body><Rubrics/></Body></GetRubricsResult>";

// Builds a reply with one Error carrying the given ID; ID 1 triggers the forced check, and other
// IDs only cause retries.
std::string ErrorReply(int id) {
    return "<GetRubricsResult><Technik><Errors><Error><ID>" + std::to_string(id) +
           "</ID><Message>headers</Message></Error></Errors></Technik><Body/></GetRubricsResult>";
}

class RequestWithRetriesTest : public ServiceTest {
protected:
    void TearDown() override {
        // Clears the hook so that a lambda capturing a finished test's locals is not called later.
        SetVersionCheckFunction(nullptr);
        ServiceTest::TearDown();
    }
    // Calls RequestWithRetries on the fixture host; reply, when given, receives the last reply
    // text.
    int Request(int tries, std::string* reply = nullptr) {
        std::string received;
        const int result = RequestWithRetries(Host(), kWidePath, received, tries);
        if (reply != nullptr) *reply = received;
        return result;
    }
};

TEST_F(RequestWithRetriesTest, OnlyTheExactEmptyErrorElementEndsTheTries) {
    const struct {
        std::string reply;
        int tries;
        size_t requests;
    } cases[] = {
        {kCleanReply, 2, 1},
        {"<GetRubricsResult><Technik><Errors /></Technik><Body/></GetRubricsResult>", 2, 2},
        {"<GetRubricsResult><Technik><Errors></Errors></Technik><Body/></GetRubricsResult>", 3, 3},
        {ErrorReply(7), 2, 2},
    };
    for (const auto& c : cases) {
        service.ClearRequests();
        service.Script(kPath, ScriptedReply::Ok(c.reply));
        std::string reply;
        EXPECT_EQ(Request(c.tries, &reply), 1) << c.reply;
        EXPECT_EQ(reply, c.reply);
        EXPECT_EQ(service.RequestsTo(kPath).size(), c.requests) << c.reply;
    }
    // Replies that arrive show no box, whatever errors they carry.
    EXPECT_TRUE(ShownBoxes().empty());
}

TEST_F(RequestWithRetriesTest, ServiceErrorOneRunsTheForcedCheckBetweenTries) {
    service.Script(kPath, {ScriptedReply::Ok(ErrorReply(1)), ScriptedReply::Ok(kCleanReply)});
    std::vector<bool> checks;
    std::vector<size_t> requestsSeenAtCheck;
    // The hook records that the check was forced and how many requests came before it ran. It then
    // swaps the hash in the shared request headers so the next try can be told apart.
    SetVersionCheckFunction([&](bool forced) {
        checks.push_back(forced);
        requestsSeenAtCheck.push_back(service.Requests().size());
        SetRequestHeaders(ReplaceAll(CurrentRequestHeaders(), L"hash:0123", L"hash:9999"));
        return 0;
    });

    std::string reply;
    EXPECT_EQ(Request(2, &reply), 1);
    EXPECT_EQ(reply, kCleanReply);
    EXPECT_EQ(checks, std::vector<bool>{true});
    // The check runs once, after the first try and before the second.
    EXPECT_EQ(requestsSeenAtCheck, std::vector<size_t>{1});
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("hash").substr(0, 4), "0123");
    // The second try sends the headers that the check renewed.
    EXPECT_EQ(requests[1].Header("hash").substr(0, 4), "9999");
}

TEST_F(RequestWithRetriesTest, OtherServiceErrorsRunNoCheck) {
    service.Script(kPath, ScriptedReply::Ok(ErrorReply(7)));
    int checks = 0;
    // Counts calls; error 7 must not call the hook on either try.
    SetVersionCheckFunction([&](bool) { return ++checks, 0; });
    EXPECT_EQ(Request(2), 1);
    EXPECT_EQ(checks, 0);
}

TEST_F(RequestWithRetriesTest, NoInternetIsShownOncePerOutageAndItsEndIsToldOnce) {
    const ScriptedReply ok = ScriptedReply::Ok(kCleanReply);
    const ScriptedReply failure = ScriptedReply::Status(503, "busy");
    // The end of each outage tells the main window that the service answers
    // again (WM_SERVICE_BACK), once.
    const struct {
        const char* name;
        std::vector<bool> outcomes;  // true: the request gets a reply
        size_t boxes;
        int answersAgain;
    } cases[] = {
        {"fail, fail", {false, false}, 1, 0},
        {"fail, ok, fail", {false, true, false}, 2, 1},
        {"ok, fail, fail, ok, fail", {true, false, false, true, false}, 2, 1},
        {"three outages", {false, true, false, true, false, true}, 3, 3},
        {"ok, ok", {true, true}, 0, 0},
    };
    // Each case starts as if the last request succeeded, with no WM_SERVICE_BACK pending, so the
    // counts belong to that case alone.
    for (const auto& c : cases) {
        g_LastRequestOk = true;
        TakeMessageCount(WM_SERVICE_BACK);
        const size_t before = ShownBoxes().size();
        for (bool succeeds : c.outcomes) {
            service.Script(kPath, succeeds ? ok : failure);
            // A 503 over two tries returns 0. A box appears on the first failure after a success,
            // so "fail, ok, fail" shows two boxes, and the ok between them sends one
            // WM_SERVICE_BACK.
            EXPECT_EQ(Request(2), succeeds ? 1 : 0) << c.name;
        }
        EXPECT_EQ(ShownBoxes().size() - before, c.boxes) << c.name;
        EXPECT_EQ(TakeMessageCount(WM_SERVICE_BACK), c.answersAgain) << c.name;
    }
    const auto boxes = ShownBoxes();
    ASSERT_FALSE(boxes.empty());
    // The box uses the "noinet" text, the "title" caption and an exclamation icon.
    EXPECT_EQ(boxes[0].text, GetStringTable().GetString(L"noinet"));
    EXPECT_EQ(boxes[0].caption, GetStringTable().GetString(L"title"));
    EXPECT_EQ(boxes[0].flags, UINT(MB_ICONEXCLAMATION));
}

// A request of the reader's tells every time, once, whatever the outage;
// background work tells once per outage and keeps quiet once the reader was
// told. A worker started under the reader's request carries it on.
TEST_F(RequestWithRetriesTest, TheReadersRequestTellsEveryTimeOnce) {
    service.Script(kPath, ScriptedReply::Status(502));
    g_LastRequestOk = true;
    const size_t before = ShownBoxes().size();
    // The outage's first failure is background work's: told.
    EXPECT_EQ(Request(1), 0);
    EXPECT_EQ(ShownBoxes().size() - before, 1u);
    // Each of the two rounds adds exactly one box, although two requests and a worker fail in it
    // and background work had already told of the outage.
    for (int asked = 1; asked <= 2; ++asked) {
        auto request = std::make_shared<ReaderRequest>();
        {
            const ReaderRequestScope bound(request);
            EXPECT_EQ(Request(2), 0);
            EXPECT_EQ(Request(1), 0);
            // A worker of the same request.
            ASSERT_TRUE(StartWorker([](LPVOID) -> DWORD {
                std::string reply;
                return DWORD(RequestWithRetries(ServiceHost(), kWidePath, reply, 1));
            }, nullptr, 4));
            ASSERT_TRUE(WaitForWorkersToEnd());
        }
        // The reader request records that no reply came.
        EXPECT_TRUE(request->FoundNoReply());
        EXPECT_FALSE(request->GotReply());
        EXPECT_EQ(ShownBoxes().size() - before, 1u + size_t(asked));
    }
    // Background again, the outage told: quiet.
    EXPECT_EQ(Request(1), 0);
    // A request whose caller tells at its end shows nothing itself.
    auto pass = std::make_shared<ReaderRequest>(ReaderRequest::Teller::Caller);
    {
        const ReaderRequestScope bound(pass);
        EXPECT_EQ(Request(1), 0);
    }
    EXPECT_TRUE(pass->FoundNoReply());
    // Still three boxes: the background call and the caller-telling request added none.
    EXPECT_EQ(ShownBoxes().size() - before, 3u);
    // A reply ends the outage and is noted.
    service.Script(kPath, ScriptedReply::Ok(kCleanReply));
    {
        const ReaderRequestScope bound(pass);
        EXPECT_EQ(Request(1), 1);
    }
    EXPECT_TRUE(pass->GotReply());
    // The reply also resets the outage state, so a later failure would be told again.
    EXPECT_TRUE(g_LastRequestOk.load());
}

// Shut-down waits for the threads that would show the box: none appears
// once stopping has begun, whichever way it was signalled.
TEST_F(RequestWithRetriesTest, NoBoxAppearsOnceStoppingHasBegun) {
    service.Script(kPath, ScriptedReply::Status(502));
    // Stopping is signalled through the application event, and the failure during it shows no box.
    SetEvent(g_AppEvents[StopThreadsEvent]);
    EXPECT_EQ(Request(1), 0);
    ResetEvent(g_AppEvents[StopThreadsEvent]);

    g_LastRequestOk = true;
    // Stopping is signalled through the worker control instead; AllowWorkers lifts it again.
    StopWorkers();
    EXPECT_EQ(Request(1), 0);
    AllowWorkers();
    EXPECT_TRUE(ShownBoxes().empty());

    g_LastRequestOk = true;
    EXPECT_EQ(Request(1), 0);
    EXPECT_EQ(ShownBoxes().size(), 1u) << "shown again once nothing stops";
}

TEST_F(RequestWithRetriesTest, NoTryFailsWithoutARequest) {
    service.Script(kPath, ScriptedReply::Ok(kCleanReply));
    // Zero tries send no request and return 0, yet this still counts as a failure after success
    // and shows one box.
    EXPECT_EQ(Request(0), 0);
    EXPECT_TRUE(service.Requests().empty());
    EXPECT_EQ(ShownBoxes().size(), 1u);
}

}  // namespace
