// The application object's shut-down, run in a process of its own (it is
// for good): what uses the object stops before the object goes, within the
// bound, and no second object is made afterwards.
#include "UpdateTestSupport.h"

#include "service/Application.h"
#include "service/DocumentQueue.h"
#include "service/ListWorkers.h"
#include "service/WorkerThreads.h"

#include <gtest/gtest.h>

namespace {

class ApplicationShutDownOnce : public UpdateTest {};

TEST_F(ApplicationShutDownOnce, StopsWhatUsesTheObjectFirstAndMakesNoSecondOne) {
    service.SetHandler([](const RecordedRequest&) {
        ScriptedReply silent = ScriptedReply::Ok("late");
        silent.delayBeforeReplyMs = 120000;  // cut when the server goes
        return silent;
    });
    CApplication* application = GetApplication();
    ASSERT_NE(application, nullptr);
    ASSERT_EQ(GetApplication(), application);
    // The news worker asks the object for the counters and waits.
    ASSERT_TRUE(StartWorker(NewsUpdateThread, nullptr, 4));
    ASSERT_TRUE(StartDocMgr());
    QueueDocuments({21});
    ASSERT_TRUE(PumpMessagesUntil([&] { return service.Requests().size() >= 2; }, 60000));

    const DWORD start = GetTickCount();
    DestroyApplication();
    EXPECT_LT(GetTickCount() - start, 3000u);
    EXPECT_EQ(RunningWorkerCount(), 0u);
    EXPECT_EQ(GetApplication(), nullptr);
    EXPECT_EQ(GetApplication(), nullptr);
    EXPECT_FALSE(StartWorker(NewsUpdateThread, nullptr, 4));
}

}  // namespace
