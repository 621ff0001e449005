#include "ServiceTestSupport.h"

#include "core/FileSystem.h"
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

// A late download is given up at its time-out, however WinInet is blocked
// (under Wine closing a handle does not unblock a call inside it): the wait
// ends within the time-out and a margin, no file is there, and the
// download, which owns its request block, ends later by itself and removes
// what it had written, also when the whole body arrives after the caller
// gave up.
TEST_F(SingleFileTest, LateDownloadEndsWithinItsTimeOutAndLeavesNoFile) {
    const struct {
        const char* name;
        uint32_t delayBeforeReply;
        size_t pieceSize;
        uint32_t pieceDelay;
    } cases[] = {
        {"silent server", 30000, 0, 0},
        {"answer after the time-out", 3000, 0, 0},
        {"answer in slow pieces", 0, 250, 1000},
    };
    // The margin is wide for a busy machine, and each reply still ends
    // after it.
    const DWORD bound = 2500;
    for (const auto& c : cases) {
        ScriptedReply late = ScriptedReply::Ok(std::string(1000, 'p'));
        late.delayBeforeReplyMs = c.delayBeforeReply;
        late.pieceSize = c.pieceSize;
        late.pieceDelayMs = c.pieceDelay;
        service.Script("/late.jpg", late);
        const DWORD start = GetTickCount();
        EXPECT_EQ(GetSingleFile(Host(), L"/late.jpg", folder.File(L"late"), 300), 0) << c.name;
        EXPECT_LT(GetTickCount() - start, bound) << c.name;
        EXPECT_FALSE(FileExists(folder.File(L"late"))) << c.name;
    }
    // The given-up downloads end as their replies finish (the silent one
    // when the server goes), each deleting what it had written.
    EXPECT_TRUE(PumpMessagesUntil([&] { return FilesIn(folder).empty(); }, 60000));
    EXPECT_FALSE(FileExists(folder.File(L"late")));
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
