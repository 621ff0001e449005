/*
 * Checks that destroying the application, while a rubric-list update and an image download both
 * wait on a service that never replies, returns within three seconds. It also checks that no
 * worker thread is left running, that the image manager takes no new work, and that an article no
 * list holds is purged along with its text file while a listed one stays. The fixture's TearDown
 * calls AllowWorkers before the base TearDown.
 */
#include "LoopbackHttpServer.h"
#include "ShellTestSupport.h"
#include "WindowTestSupport.h"

#include "core/SqliteDb.h"
#include "service/UpdateDispatcher.h"
#include "service/WebImageMgr.h"
#include "service/WorkerThreads.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class ApplicationShutDown : public ProgramFolderTest {
protected:
    void TearDown() override {
        AllowWorkers();
        ProgramFolderTest::TearDown();
    }

    std::wstring MainDatabase() const { return ProgramFolder() + L"\\data\\database.db"; }

    LoopbackHttpServer service;
};

TEST_F(ApplicationShutDown, StopsEveryThreadWithinThreeSecondsAndPurgesTheStore) {
    // The service accepts every request and never answers.
    service.SetHandler([](const RecordedRequest&) {
        ScriptedReply silent = ScriptedReply::Ok("");
        // 600000 ms is ten minutes, far beyond the 3000 ms bound below, so the shut-down cannot
        // pass by waiting for a reply.
        silent.delayBeforeReplyMs = 600000;
        return silent;
    });
    WriteServiceOptions(service.Address());

    CApplication* application = GetApplication();
    application->environment = Environment();
    application->StartBackground();
    application->Init();
    // An article that no list holds, with its text: the shut-down's purge
    // takes both. The news list holds the other one.
    {
        SqliteDb main;
        main.Open(MainDatabase());
        // Article 11 has Links 0 and no News row; article 12 has Links 1 and a News row, so only
        // 11 and d11 should be purged.
        main.Execute("INSERT INTO Article (Base_Id, Links) VALUES (11, 0), (12, 1);");
        main.Execute("INSERT INTO News (Base_Id, Rubric_Id) VALUES (12, 0);");
    }
    folder.WriteBytes(L"program\\data\\d11", "text");
    folder.WriteBytes(L"program\\data\\d12", "text");

    TestParentWindow window;
    application->serverHashes.allrubrics = 5;  // the rubric list is out of date
    ASSERT_EQ(StartRubricListUpdate(true), -1);
    ASSERT_NE(CWebImageMgr::AddImage(L"http://" + service.Address() + L"/pictures/cover.jpg", window.Get(), 40, 40, false,
                                     false, false, false),
              0u);
    // Two requests, the rubric list and the cover image, mean both are in flight and unanswered
    // before the shut-down starts.
    ASSERT_TRUE(service.WaitForRequests(2, 60000));
    ASSERT_EQ(RunningWorkerCount(), 1u);

    // Only DestroyApplication is timed, not the set-up above.
    const auto start = std::chrono::steady_clock::now();
    DestroyApplication();
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 3000);
    EXPECT_EQ(RunningWorkerCount(), 0u);
    // The image thread is gone: nothing can be queued for it any more.
    EXPECT_EQ(CWebImageMgr::AddImage(L"http://" + service.Address() + L"/pictures/other.jpg", window.Get(), 40, 40, false, false,
                                     false, false),
              0u);
    EXPECT_FALSE(ProgramFileExists(L"data\\d11"));
    EXPECT_TRUE(ProgramFileExists(L"data\\d12"));
    SqliteDb main;
    main.Open(MainDatabase());
    EXPECT_EQ(main.QueryInt("SELECT count(*) FROM Article WHERE Base_Id = 11;"), 0);
    EXPECT_EQ(main.QueryInt("SELECT count(*) FROM Article WHERE Base_Id = 12;"), 1);
}

}  // namespace
