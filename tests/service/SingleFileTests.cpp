#include "ServiceTestSupport.h"

#include "core/WholeFile.h"
#include "service/AppEvents.h"
#include "service/SingleFileDownload.h"

namespace {

class SingleFileTest : public ServiceTest {};

TEST_F(SingleFileTest, DownloadsIntoTheFileWithTheRequestHeaders) {
    service.Script("/pic/1.jpg", ScriptedReply::Ok("picture bytes"));
    const std::wstring file = folder.File(L"i00000001");
    EXPECT_EQ(GetSingleFile(Host(), L"/pic/1.jpg", file, 0), 1);
    std::string written;
    ASSERT_TRUE(ReadWholeFile(file, written));
    EXPECT_EQ(written, "picture bytes");
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].FindHeader("deviceid"));
}

TEST_F(SingleFileTest, FailedDownloadGivesZero) {
    service.Script("/pic/2.jpg", ScriptedReply::Status(404));
    EXPECT_EQ(GetSingleFile(Host(), L"/pic/2.jpg", folder.File(L"i00000002"), 5000), 0);
    EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(SingleFileTest, EmptyHostEndsTheThreadWithZero) {
    SingleFileRequest request;
    request.path = L"/pic/3.jpg";
    request.file = folder.File(L"i00000003");
    EXPECT_EQ(GetSingleFileProc(&request), 0u);
    EXPECT_TRUE(service.Requests().empty());
}

// A late download is broken off: even when the server delivers the whole
// body afterwards (GetSingleFile waits for the download thread, which on
// Wine returns from a blocked WinInet call only when data or its time-out
// come), no file is left.
TEST_F(SingleFileTest, LateDownloadIsBrokenOffAndLeavesNoFile) {
    const struct {
        const char* name;
        uint32_t delayBeforeReply;
        size_t pieceSize;
        uint32_t pieceDelay;
    } cases[] = {
        {"no answer yet", 1500, 0, 0},
        {"answer in slow pieces", 0, 250, 500},
    };
    for (const auto& c : cases) {
        ScriptedReply late = ScriptedReply::Ok(std::string(1000, 'p'));
        late.delayBeforeReplyMs = c.delayBeforeReply;
        late.pieceSize = c.pieceSize;
        late.pieceDelayMs = c.pieceDelay;
        service.Script("/late.jpg", late);
        EXPECT_EQ(GetSingleFile(Host(), L"/late.jpg", folder.File(L"late"), 300), 0) << c.name;
        EXPECT_TRUE(FilesIn(folder).empty()) << c.name;
    }
}

TEST_F(SingleFileTest, StopThreadsEventEndsTheWaitAtOnce) {
    ScriptedReply late = ScriptedReply::Ok("never");
    late.delayBeforeReplyMs = 1500;
    service.Script("/late.jpg", late);
    SetEvent(g_AppEvents[StopThreadsEvent]);
    EXPECT_EQ(GetSingleFile(Host(), L"/late.jpg", folder.File(L"late"), 0), 0);
    EXPECT_TRUE(FilesIn(folder).empty());
}

}  // namespace
