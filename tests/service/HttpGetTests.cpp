#include "ServiceTestSupport.h"

#include "DeviceSettingsFile.h"
#include "MessagePump.h"
#include "core/WholeFile.h"
#include "service/HttpClient.h"
#include "service/HttpTransfer.h"
#include "service/ResponseBody.h"

#include <filesystem>
#include <thread>

namespace {

// A body without zero bytes whose every position is told apart.
std::string PatternBody(size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('A' + (i * 7 + i / 26) % 26);
    return body;
}

class HttpGetTest : public ServiceTest {
protected:
    int GetToMemory(const std::string& path, std::string& reply) {
        return HttpGet(Host(), std::wstring(path.begin(), path.end()), std::wstring(), reply, kDeviceHeaders);
    }
    int GetToFile(const std::string& path, const std::wstring& file) {
        std::string unused;
        return HttpGet(Host(), std::wstring(path.begin(), path.end()), file, unused, kDeviceHeaders);
    }
};

TEST_F(HttpGetTest, KnownLengthIsReadUpToTheLengthAndNoFurther) {
    const std::string body = PatternBody(5000);
    ScriptedReply reply = ScriptedReply::Ok(body + "TRAILING BYTES BEYOND THE DECLARED LENGTH");
    reply.declaredLength = 5000;
    service.Script("/big", reply);

    std::string received;
    EXPECT_EQ(GetToMemory("/big", received), 1);
    EXPECT_EQ(received, body);
}

TEST_F(HttpGetTest, BodiesArriveWholeHoweverTheyAreDelivered) {
    const std::string body = PatternBody(7000);
    struct Case {
        const char* name;
        bool contentLength;
        bool chunked;
        size_t pieceSize;
    } cases[] = {
        {"one write with length", true, false, 0},
        {"pieces without length", false, false, 1000},
        {"one write without length", false, false, 0},
        {"chunked encoding", false, true, 1500},
    };
    for (const Case& c : cases) {
        ScriptedReply reply = ScriptedReply::Ok(body);
        reply.sendContentLength = c.contentLength;
        reply.chunkedEncoding = c.chunked;
        reply.pieceSize = c.pieceSize;
        reply.pieceDelayMs = c.pieceSize > 0 ? 20 : 0;
        service.Script("/body", reply);

        std::string received;
        EXPECT_EQ(GetToMemory("/body", received), 1) << c.name;
        EXPECT_EQ(received, body) << c.name;
        const std::wstring file = folder.File(L"body");
        EXPECT_EQ(GetToFile("/body", file), 1) << c.name;
        std::string written;
        EXPECT_TRUE(ReadWholeFile(file, written)) << c.name;
        EXPECT_EQ(written, body) << c.name;
    }
}

TEST_F(HttpGetTest, ZeroByteEndsTheMemoryReplyButStillCountsAsReceived) {
    // Zero bytes at 1000 and 4500: each 2048-byte stretch of the body loses
    // what follows its own zero byte, whatever the size of the reads.
    std::string twoZeros = PatternBody(6000);
    twoZeros[1000] = '\0';
    twoZeros[4500] = '\0';
    const struct {
        std::string body;
        std::string expected;
    } cases[] = {
        {std::string("abc\0def", 7), "abc"},
        {std::string("\0xyz", 4), ""},
        {twoZeros, twoZeros.substr(0, 1000) + twoZeros.substr(2048, 4500 - 2048)},
    };
    for (const auto& c : cases) {
        service.Script("/nul", ScriptedReply::Ok(c.body));
        std::string received = "stale";
        EXPECT_EQ(GetToMemory("/nul", received), 1);
        EXPECT_EQ(received, c.expected);
        // A file keeps every byte.
        const std::wstring file = folder.File(L"zero");
        EXPECT_EQ(GetToFile("/nul", file), 1);
        std::string written;
        ReadWholeFile(file, written);
        EXPECT_EQ(written, c.body);
    }
}

// A reply past the bound is refused, into memory and into a file (which
// would fill the storage the databases write to), as a whole and as one
// that says no length; it is reported and leaves no file, not even one under
// a temporary name.
TEST_F(HttpGetTest, AReplyPastTheBoundIsRefusedReportedAndLeavesNoFile) {
    const std::string body = PatternBody(static_cast<size_t>(kMaxReplyBytes) + 1);
    service.Script("/services/WinMobile.svc/SendErrors", ScriptedReply::Ok("<R/>"));
    ScriptedReply unsized = ScriptedReply::Ok(body);
    unsized.sendContentLength = false;
    ScriptedReply cutUp = ScriptedReply::Ok(body);
    cutUp.chunkedEncoding = true;
    cutUp.pieceSize = 256 * 1024;
    const std::wstring downloads = folder.File(L"downloads");
    ASSERT_TRUE(CreateDirectoryW(downloads.c_str(), nullptr));
    for (const bool intoFile : {false, true}) {
        for (const ScriptedReply& reply : {ScriptedReply::Ok(body), unsized, cutUp}) {
            SCOPED_TRACE(std::string(intoFile ? "file" : "memory") + (reply.chunkedEncoding     ? ", chunked"
                                                                      : reply.sendContentLength ? ", sized"
                                                                                                : ", unsized"));
            service.Script("/big", reply);
            service.ClearRequests();
            std::string received = "stale";
            GetOutcome outcome = GetOutcome::Succeeded;
            const std::wstring file = intoFile ? downloads + L"\\big" : std::wstring();
            EXPECT_EQ(HttpGet(Host(), L"/big", file, received, kDeviceHeaders, &outcome), 0);
            EXPECT_EQ(outcome, GetOutcome::TooLarge);
            EXPECT_TRUE(received.empty());
            ASSERT_TRUE(WaitForWorkersToEnd());
            ASSERT_TRUE(service.WaitForRequests(2, 10000));
            EXPECT_EQ(service.RequestsTo("/services/WinMobile.svc/SendErrors").size(), 1u);
            EXPECT_TRUE(std::filesystem::is_empty(downloads));
        }
    }
    // Just under the bound is a reply like any other.
    service.Script("/fits", ScriptedReply::Ok(PatternBody(static_cast<size_t>(kMaxReplyBytes))));
    std::string fits;
    EXPECT_EQ(GetToMemory("/fits", fits), 1);
    EXPECT_EQ(fits.size(), static_cast<size_t>(kMaxReplyBytes));
    EXPECT_EQ(GetToFile("/fits", downloads + L"\\fits"), 1);
    EXPECT_EQ(std::filesystem::file_size(downloads + L"\\fits"), kMaxReplyBytes);
}

// A download into a file ends after its whole limit however its reply
// trickles, and leaves no file; the same reply into memory, bounded by its
// size, comes whole.
TEST_F(HttpGetTest, AWorkersDownloadIntoAFileEndsAfterItsWholeLimitEvenWhileItTrickles) {
    const std::string body = PatternBody(12 * 20000);
    ScriptedReply trickle = ScriptedReply::Ok(body);
    trickle.pieceSize = 20000;
    trickle.pieceDelayMs = 250;
    service.Script("/trickle", trickle);
    SetWholeDownloadLimit(1000);
    const std::wstring downloads = folder.File(L"downloads");
    ASSERT_TRUE(CreateDirectoryW(downloads.c_str(), nullptr));

    int fileResult = -1;
    int memoryResult = -1;
    std::string received;
    HttpTransfer transfer;
    std::thread worker([&] {
        const ThreadTransferScope bound(transfer);
        fileResult = GetToFile("/trickle", downloads + L"\\trickle");
        memoryResult = GetToMemory("/trickle", received);
    });
    worker.join();
    SetWholeDownloadLimit(0);
    EXPECT_EQ(fileResult, 0);
    EXPECT_EQ(memoryResult, 1);
    EXPECT_TRUE(received == body);
    // The exchange given up deletes its file when it ends.
    EXPECT_TRUE(PumpMessagesUntil([&] { return std::filesystem::is_empty(downloads); }, 15000));
}

// Asking again would bring the same: one request, and no outage to tell.
TEST_F(HttpGetTest, AServiceRequestPastTheBoundIsNotRepeatedNorShownAsOffline) {
    service.Script("/services/WinMobile.svc/SendErrors", ScriptedReply::Ok("<R/>"));
    service.Script("/services/WinMobile.svc/GetNewsAllShort/7",
                   ScriptedReply::Ok(PatternBody(static_cast<size_t>(kMaxReplyBytes) + 10)));
    std::string reply;
    EXPECT_EQ(RequestWithRetries(Host(), L"/services/WinMobile.svc/GetNewsAllShort/7", reply, 3), 0);
    ASSERT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(service.RequestsTo("/services/WinMobile.svc/GetNewsAllShort/7").size(), 1u);
    EXPECT_TRUE(ShownBoxes().empty());
}

TEST_F(HttpGetTest, EmptyReplyGivesZero) {
    for (bool contentLength : {true, false}) {
        ScriptedReply reply = ScriptedReply::Ok("");
        reply.sendContentLength = contentLength;
        service.Script("/empty", reply);
        std::string received;
        EXPECT_EQ(GetToMemory("/empty", received), 0) << contentLength;
        EXPECT_EQ(GetToFile("/empty", folder.File(L"empty")), 0) << contentLength;
        EXPECT_TRUE(FilesIn(folder).empty()) << contentLength;
    }
}

TEST_F(HttpGetTest, ErrorStatusGivesZeroAndLeavesNoFile) {
    for (int status : {404, 500, 301}) {
        service.Script("/missing.jpg", ScriptedReply::Status(status, "<html>error page</html>"));
        std::string received;
        EXPECT_EQ(GetToMemory("/missing.jpg", received), 0) << status;
        EXPECT_EQ(GetToFile("/missing.jpg", folder.File(L"i0000ABCD")), 0) << status;
        EXPECT_TRUE(FilesIn(folder).empty()) << status;
    }
}

TEST_F(HttpGetTest, CutConnectionGivesZeroAndLeavesNoFile) {
    const std::wstring file = folder.File(L"i12345678");
    // Without a Content-Length the end of the connection is the end of the
    // body, so only a reply that declared its length can be found short.
    for (bool reset : {false, true}) {
        ScriptedReply reply = ScriptedReply::Ok(PatternBody(5000));
        reply.cutAfterBytes = 3000;
        reply.resetOnCut = reset;
        service.Script("/cut", reply);
        std::string received;
        EXPECT_EQ(GetToMemory("/cut", received), 0) << reset;
        EXPECT_TRUE(received.empty()) << reset;
        EXPECT_EQ(GetToFile("/cut", file), 0) << reset;
        EXPECT_TRUE(FilesIn(folder).empty()) << reset;
    }
}

TEST_F(HttpGetTest, DownloadReplacesAnExistingFileAndLeavesNothingBeside) {
    const std::wstring file = folder.File(L"d42");
    ASSERT_TRUE(WriteWholeFile(file, "old text"));
    service.Script("/d42", ScriptedReply::Ok("new text"));
    EXPECT_EQ(GetToFile("/d42", file), 1);
    std::string written;
    ReadWholeFile(file, written);
    EXPECT_EQ(written, "new text");
    EXPECT_EQ(FilesIn(folder), std::vector<std::wstring>{L"d42"});

    // A failed download keeps the old file as it was.
    service.Script("/d42", ScriptedReply::Status(500, "oops"));
    EXPECT_EQ(GetToFile("/d42", file), 0);
    ReadWholeFile(file, written);
    EXPECT_EQ(written, "new text");
}

TEST_F(HttpGetTest, RequestDoneIsPostedAfterEveryGetThatGotAConnection) {
    service.Script("/ok", ScriptedReply::Ok("fine"));
    std::string received;
    EXPECT_EQ(GetToMemory("/ok", received), 1);
    EXPECT_EQ(TakeRequestDoneCount(), 1);

    // WinInet fails: nobody listens on the port any more.
    std::wstring deadHost;
    {
        LoopbackHttpServer closed;
        deadHost = closed.Address();
    }
    EXPECT_EQ(HttpGet(deadHost, L"/ok", std::wstring(), received, kDeviceHeaders), 0);
    EXPECT_EQ(TakeRequestDoneCount(), 1);

    // The connection manager brings up no connection: nothing is posted.
    DeviceSettingsFile offline(L"connection = offline");
    EXPECT_EQ(GetToMemory("/ok", received), 0);
    EXPECT_EQ(TakeRequestDoneCount(), 0);
    EXPECT_TRUE(service.RequestsTo("/ok").size() == 1u);
}

TEST_F(HttpGetTest, IdentifyingHeadersGoOnlyToTheServiceHost) {
    LoopbackHttpServer pictures;
    pictures.Script("/pic.jpg", ScriptedReply::Ok("JPEG"));
    service.Script("/services/WinMobile.svc/GetRubrics", ScriptedReply::Ok("<R/>"));

    std::string received;
    EXPECT_EQ(GetToMemory("/services/WinMobile.svc/GetRubrics", received), 1);
    EXPECT_EQ(HttpGet(pictures.Address(), L"/pic.jpg", folder.File(L"pic"), received, kDeviceHeaders), 1);

    const auto toService = service.Requests();
    ASSERT_EQ(toService.size(), 1u);
    EXPECT_EQ(toService[0].method, "GET");
    EXPECT_EQ(toService[0].version, "HTTP/1.0");
    EXPECT_EQ(toService[0].Header("hash"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(toService[0].Header("deviceid"), "350123451234560");
    EXPECT_EQ(toService[0].Header("osversion"), "5.2.21234 21234.5.3.0");
    EXPECT_EQ(toService[0].Header("pversion"), "1.0");
    EXPECT_EQ(toService[0].Header("User-Agent"), "TalvernInet");
    for (const char* name : kIdentifyingHeaderNames) {
        EXPECT_TRUE(toService[0].FindHeader(name)) << name;
    }

    const auto toPictures = pictures.Requests();
    ASSERT_EQ(toPictures.size(), 1u);
    for (const char* name : kIdentifyingHeaderNames) {
        EXPECT_FALSE(toPictures[0].FindHeader(name)) << name;
    }
}

// A picture on the service host that redirects elsewhere: followed, the
// other host would get every identifying line meant for the service.
TEST_F(HttpGetTest, NoRedirectIsFollowedSoTheIdentifyingHeadersStayWithTheServiceHost) {
    LoopbackHttpServer other;
    other.Script("/elsewhere.jpg", ScriptedReply::Ok("JPEG"));
    for (const int status : {301, 302, 303, 307}) {
        ScriptedReply moved = ScriptedReply::Status(status, "moved");
        moved.headers = {{"Location", "http://" + Narrow(other.Address()) + "/elsewhere.jpg"}};
        service.Script("/pic.jpg", moved);
        std::string received;
        EXPECT_EQ(HttpGet(Host(), L"/pic.jpg", folder.File(L"pic"), received, kDeviceHeaders), 0) << status;
        EXPECT_EQ(GetToMemory("/pic.jpg", received), 0) << status;
        std::string posted;
        EXPECT_EQ(HttpPost(Host(), L"/pic.jpg", L"a=1", kDeviceHeaders, posted), 0) << status;
    }
    EXPECT_TRUE(FilesIn(folder).empty());
    for (const RecordedRequest& request : other.Requests()) {
        for (const char* name : kIdentifyingHeaderNames) {
            EXPECT_FALSE(request.FindHeader(name)) << name;
        }
    }
    EXPECT_TRUE(other.Requests().empty());
}

TEST_F(HttpGetTest, ClosingTheSessionDoesNotBreakARunningTransfer) {
    const std::string body = PatternBody(6000);
    ScriptedReply slow = ScriptedReply::Ok(body);
    slow.pieceSize = 1000;
    slow.pieceDelayMs = 150;
    service.Script("/slow", slow);

    int result = -1;
    std::string received;
    std::thread worker([&] { result = GetToMemory("/slow", received); });
    ASSERT_TRUE(service.WaitForRequests(1, 60000));
    CloseHttpSession();
    worker.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(received.size(), body.size());
    EXPECT_TRUE(received == body);

    // The next GET opens a session of its own.
    service.Script("/after", ScriptedReply::Ok("again"));
    EXPECT_EQ(GetToMemory("/after", received), 1);
    EXPECT_EQ(received, "again");
}

// A worker's request ends once its reply has kept quiet for the quiet
// limit (WinInet under Wine keeps no receive time-out), while a reply that
// trickles in with shorter pauses comes whole, however long it takes.
TEST_F(HttpGetTest, AWorkersRequestEndsWhenItsReplyKeepsQuietButNotWhileItTrickles) {
    // Each piece fills more than one read; the whole takes longer than the
    // limit.
    const std::string body = PatternBody(8 * 70000);
    ScriptedReply trickle = ScriptedReply::Ok(body);
    trickle.pieceSize = 70000;
    trickle.pieceDelayMs = 250;
    service.Script("/trickle", trickle);
    ScriptedReply silent;
    silent.neverAnswer = true;
    service.Script("/silent", silent);
    SetQuietRequestLimit(1500);

    int silentResult = -1;
    int trickleResult = -1;
    std::string received;
    HttpTransfer transfer;
    const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(done, nullptr);
    std::thread worker([&] {
        const ThreadTransferScope bound(transfer);
        std::string nothing;
        trickleResult = GetToMemory("/trickle", received);
        silentResult = GetToMemory("/silent", nothing);
        SetEvent(done);
    });
    const bool endedInTime = WaitForSingleObject(done, 30000) == WAIT_OBJECT_0;
    // A request still held is broken off, so that the worker ends.
    if (!endedInTime) transfer.Cancel();
    worker.join();
    CloseHandle(done);
    SetQuietRequestLimit(0);
    ASSERT_TRUE(endedInTime) << "a request that the service never answers held its worker";
    EXPECT_EQ(silentResult, 0);
    EXPECT_EQ(trickleResult, 1);
    EXPECT_TRUE(received == body);
}

}  // namespace
