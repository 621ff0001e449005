// Shut-down is bounded: whatever the workers, the document thread and the
// image thread are waiting for on a server that accepts and never answers,
// stopping them ends within 3 s (under Wine, closing a WinInet handle does
// not unblock a call already inside it, so nothing may rely on that).
#include "UpdateTestSupport.h"

#include "core/Options.h"
#include "service/DocumentQueue.h"
#include "service/HelpDownload.h"
#include "service/ListWorkers.h"
#include "service/UpdateAll.h"
#include "service/WebImageMgr.h"
#include "service/WorkerThreads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const DWORD kShutDownBoundMs = 3000;
const int kBelowNormal = 4;

ScriptedReply NeverAnswered(const RecordedRequest&) {
    ScriptedReply silent = ScriptedReply::Ok("late");
    silent.delayBeforeReplyMs = 120000;  // cut when the server goes
    return silent;
}

LPVOID Id(intptr_t id) {
    return reinterpret_cast<LPVOID>(id);
}

class BoundedShutDown : public UpdateTest {
protected:
    void TearDown() override {
        StopDocMgr();
        CWebImageMgr::StopImagesThread();
        UpdateTest::TearDown();
    }
};

// A worker that stored the rubrics leaves their pictures to the image thread
// and ends without waiting for them; the image thread's stop breaks off the
// picture under way within the bound.
TEST_F(BoundedShutDown, TheRubricPicturesWaitOnTheImageThreadWhoseStopBreaksThemOff) {
    LoopbackHttpServer pictures;
    pictures.SetHandler(NeverAnswered);
    std::vector<int32_t> rubrics;
    for (int32_t id = 1; id <= 20; ++id) rubrics.push_back(id);
    Reply("GetRubrics", RubricListReply(rubrics, "http://" + Narrow(pictures.Address()) + "/rubric.png"));
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());

    ASSERT_TRUE(StartWorker(RubricListUpdateThread, nullptr, kBelowNormal));
    ASSERT_TRUE(PumpMessagesUntil([&] { return !pictures.Requests().empty(); }, 60000));
    EXPECT_TRUE(WaitForWorkersToEnd());
    const DWORD start = GetTickCount();
    CWebImageMgr::StopImagesThread();
    EXPECT_LT(GetTickCount() - start, kShutDownBoundMs);
    EXPECT_EQ(pictures.Requests().size(), 1u) << "one address, asked once";
}

TEST_F(BoundedShutDown, EveryKindOfWorkerBusyOnASilentServiceStopsWithinTheBound) {
    service.SetHandler(NeverAnswered);
    const std::vector<std::pair<LPTHREAD_START_ROUTINE, LPVOID>> workers = {
        {NewsUpdateThread, nullptr},
        {RubricListUpdateThread, nullptr},
        {RubricDocsUpdateThread, Id(1)},
        {IssueListUpdateThread, nullptr},
        {IssueDocsUpdateThread, Id(2)},
        {ThemeListUpdateThread, nullptr},
        {ThemeDocsUpdateThread, Id(3)},
        {EventGalleryUpdateThread, nullptr},
        {PhotoGalleryUpdateThread, Id(5)},
        {SearchThread, new std::wstring(L"?text=x")},
        {OpenDocumentThread, Id(7)},
        {UpdateAllThread, indicator.Window()},
        {DownloadHelp, new HelpAsked{0, 9}},
    };
    for (const auto& worker : workers) ASSERT_TRUE(StartWorker(worker.first, worker.second, kBelowNormal));
    ASSERT_TRUE(StartDocMgr());
    QueueDocuments({11, 12});
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    CWebImageMgr::AddImage(L"http://" + Host() + L"/photo.png", mainWindow.Window(), 0, 0, false, false, false, false);
    // Every one of them is inside a request (as far as WinInet lets them
    // reach the server at once).
    ASSERT_TRUE(PumpMessagesUntil([&] { return service.Requests().size() >= 4; }, 60000));
    PumpMessagesUntil([] { return false; }, 500);

    const DWORD start = GetTickCount();
    StopWorkers();
    StopDocMgr();
    CWebImageMgr::StopImagesThread();
    EXPECT_LT(GetTickCount() - start, kShutDownBoundMs);
    EXPECT_EQ(RunningWorkerCount(), 0u);
}

}  // namespace
