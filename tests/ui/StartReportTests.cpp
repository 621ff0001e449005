// The program's own error reports reach the service: the sender is the one
// that the program's start-up installs, none of the test's. The start is
// for good in its process (the application object, the advertising
// manager), so the test runs in a process of its own.
#include "MessagePump.h"
#include "ServiceReplyName.h"
#include "ShellTestSupport.h"

#include "sample/SampleService.h"
#include "service/WorkerThreads.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

namespace {

class ProgramStartReports : public ProgramFolderTest {
protected:
    void TearDown() override {
        AllowWorkers();
        ProgramFolderTest::TearDown();
    }

    bool WaitForReports(size_t count) const {
        return PumpMessagesUntil([&] { return service.ErrorReports().size() >= count; }, 30000);
    }

    SampleService service;
};

TEST_F(ProgramStartReports, ADamagedArchiveAtStartAndAnErrorInAReplyAreReportedToTheService) {
    ASSERT_TRUE(service.IsListening());
    // Random bytes over the saved articles.
    const std::wstring documents = PersonalFolder() + L"\\Quillmarch";
    ASSERT_TRUE(CreateDirectoryW(PersonalFolder().c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryW(documents.c_str(), nullptr));
    std::string garbage(8192, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919u + 13u) % 251u);
    folder.WriteBytes(L"personal\\Quillmarch\\archive.db", garbage);
    WriteServiceOptions(service.Address());

    CApplication* application = GetApplication();
    application->environment = Environment();
    application->StartBackground();
    application->Init();

    ASSERT_TRUE(WaitForReports(1));
    std::vector<std::wstring> reports = service.ErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind(L"Damaged database ", 0), 0u) << reports[0];
    EXPECT_NE(reports[0].find(L"archive.db"), std::wstring::npos) << reports[0];
    // With the device's identifying headers, built before the databases open.
    const std::vector<RecordedRequest> posts = service.RequestsTo("/services/WinMobile.svc/SendErrors");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].Header("hash").size(), 32u);
    EXPECT_FALSE(posts[0].Header("deviceid").empty());

    // A reply whose frame carries an error.
    EXPECT_EQ(GetDbManager()->UpdateNews(ReplyOf(L"GetNewsAllShort", L"<R><Technik><Errors>down</Errors></Technik><Body/></R>"), nullptr), 0);
    ASSERT_TRUE(WaitForReports(2));
    reports = service.ErrorReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].rfind(L"Ошибка в xml в ф-ии ", 0), 0u) << reports[1];

    DestroyApplication();
}

}  // namespace
