// The application object's shut-down with the advertising manager started:
// its threads end, within their two waits, before the databases go. The
// shut-down is for good in its process, so this test runs in one of its own.
#include "LoopbackHttpServer.h"
#include "ShellTestSupport.h"

#include "adv/AdvMgr.h"
#include "core/TextUtils.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class AdvertisingShutDown : public ProgramFolderTest {
protected:
    LoopbackHttpServer service;
};

TEST_F(AdvertisingShutDown, EndsBothThreadsWithinTheirWaitsWhileTheServersHang) {
    const std::string address = WideToBytes(service.Address(), CP_UTF8);
    // The configuration answers; the scheme hashes and the statistics upload never do.
    const std::string hanging = "http://" + address + "/hang/";
    service.Script("/services/WinMobile.svc/GetAdvUrls",
                   ScriptedReply::Ok("<R><Technik><Errors/></Technik><Body><AdvStatistics>" + hanging +
                                     "stat</AdvStatistics><UpdatePeriod>15</UpdatePeriod><PixselSourceHashURL>" +
                                     hanging + "pixel</PixselSourceHashURL></Body></R>"));
    service.SetHandler([](const RecordedRequest&) {
        ScriptedReply silent = ScriptedReply::Ok("");
        silent.delayBeforeReplyMs = 600000;
        return silent;
    });
    WriteOptions(0, "<servicehost>" + address + "</servicehost>");

    CApplication* application = GetApplication();
    application->environment = Environment();
    application->StartBackground();
    application->Init();
    CAdvMgr* manager = GetAdvMgr();
    manager->Start();
    ASSERT_TRUE(service.WaitForRequests(2, 60000));
    HANDLE threads[2] = {};
    for (int i = 0; i < 2; ++i) {
        DuplicateHandle(GetCurrentProcess(), i == 0 ? manager->schemeThread : manager->statThread,
                        GetCurrentProcess(), &threads[i], SYNCHRONIZE, FALSE, 0);
    }

    const auto start = std::chrono::steady_clock::now();
    DestroyApplication();
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 8000);
    for (HANDLE thread : threads) {
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
}

}  // namespace
