/*
 * Tests the document fetching code against a loopback service whose handler builds article replies
 * for the requested ids, with related ids set per id. SetUp points the program folder at the test
 * folder and opens a fresh database there, and the tests seed articles that are already up to
 * date. The tests then check which id lists reach the service, in what order and in what batches.
 * Other tests start the document thread and queue ids while holding g_DocQueueLock to inspect
 * g_DocQueue, and check that StopDocMgr ends a running request or a blocked message box quickly.
 * TearDown stops the thread before it closes the database, then restores the options it changed.
 */
#include "ServiceTestSupport.h"

#include "MessageWindow.h"

#include "core/Globals.h"
#include "core/Options.h"
#include "core/SqliteDb.h"
#include "service/AppEvents.h"
#include "service/DocumentQueue.h"
#include "service/ServiceMessageBox.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <sstream>

namespace {

// Every document request is this prefix followed by semicolon-separated ids; both Answer and
// DocumentRequests match on it.
const char kPrefix[] = "/services/WinMobile.svc/GetDocsByDocIdList/";

// Splits a semicolon list into ints, so "3;4;1" gives {3, 4, 1} and an empty list gives no ids;
// std::stoi throws on an item that is not a number.
std::vector<int> IdsOf(const std::string& list) {
    std::vector<int> ids;
    std::stringstream stream(list);
    std::string item;
    while (std::getline(stream, item, ';')) ids.push_back(std::stoi(item));
    return ids;
}

// A service that answers every "GetDocsByDocIdList/" request with full
// articles for the ids asked, each naming the related articles set for it.
class DocumentQueueTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        savedFolder_ = GetOptions().ProgramFolder();
        savedAutoupdate_ = GetOptions().autoupdate;
        const std::wstring root = folder.File(L"");
        // The path is used without its last character, the separator that File puts before a name.
        GetOptions().SetProgramFolder(root.substr(0, root.size() - 1));
        ASSERT_TRUE(CreateDirectoryW(folder.File(L"data").c_str(), nullptr));
        // The program's database manager and the test's own connection open the same file, so rows
        // seeded through db are the rows the fetch code reads.
        GetDbManager()->OpenMainDatabase(folder.File(L"data\\database.db"));
        db.Open(folder.File(L"data\\database.db"));
        service.SetHandler([this](const RecordedRequest& request) { return Answer(request); });
    }
    void TearDown() override {
        // The document thread is stopped first, because it may still use the database that the
        // next lines close.
        StopDocMgr();
        db.Close();
        ReleaseDbManager();
        GetOptions().autoupdate = savedAutoupdate_;
        GetOptions().SetProgramFolder(savedFolder_);
        ServiceTest::TearDown();
    }

    // A target outside the document prefix gets 404. Otherwise each requested id becomes one Doc
    // element with fixed fields, plus a Pager naming the ids given to SetRelated for it.
    ScriptedReply Answer(const RecordedRequest& request) {
        const std::string target = request.target;
        if (target.compare(0, strlen(kPrefix), kPrefix) != 0) return ScriptedReply::Status(404);
        std::string documents;
        for (const int id : IdsOf(target.substr(strlen(kPrefix)))) {
            std::string pager;
            {
                // related_ is written by the test through SetRelated and read here by the service
                // handler, so both take this lock.
                std::lock_guard<std::mutex> hold(relatedLock_);
                // operator[] inserts an empty list for an id that was never set, which adds no
                // related ids.
                for (const int other : related_[id]) pager += "<D><ID>" + std::to_string(other) + "</ID></D>";
            }
            documents += "<Doc><ID>" + std::to_string(id) +
                         "</ID><StatPage>5</StatPage><Title>T</Title><SubTitle>S</SubTitle><Description>D"
                         "</Description><PubDate>2011-03-05T10:20:00</PubDate><TimeStamp>42</TimeStamp>"
                         "<Authors>A</Authors><Text>Body</Text>";
            // An id with no related ids gets no Pager element at all.
            if (!pager.empty()) documents += "<Pager><Documents>" + pager + "</Documents></Pager>";
            documents += "</Doc>";
        }
        return ScriptedReply::Ok("<R><Technik><Errors/><ServerInfo></ServerInfo></Technik><Body><Document>" +
                                 documents + "</Document></Body></R>");
    }

    void SetRelated(int id, std::vector<int> others) {
        std::lock_guard<std::mutex> hold(relatedLock_);
        related_[id] = std::move(others);
    }

    // The id lists of the document requests, in the order sent.
    std::vector<std::string> DocumentRequests() const {
        std::vector<std::string> lists;
        // Only document requests are kept, so any other request the service records does not
        // count.
        for (const RecordedRequest& request : service.Requests()) {
            if (request.target.compare(0, strlen(kPrefix), kPrefix) == 0) {
                lists.push_back(request.target.substr(strlen(kPrefix)));
            }
        }
        return lists;
    }

    // Articles stored with their full text already.
    void SeedUpToDate(const std::vector<int>& ids) {
        for (const int id : ids) {
            // NeedUpdate 0 marks the article as already holding its text, so the fetch code is
            // expected to skip it.
            db.Execute("INSERT INTO Article (Base_Id, TimeSt, Date, Author, NeedUpdate, StatPage, Rubric, Links) "
                       "VALUES (" + std::to_string(id) + ", '1', '2010-01-01T00:00:00', 'A', 0, 3, 9, 1);");
        }
    }

    SqliteDb db;

private:
    std::wstring savedFolder_;
    // Only a default; SetUp overwrites it before any test runs.
    int32_t savedAutoupdate_ = 1;
    std::mutex relatedLock_;
    std::map<int, std::vector<int>> related_;
};

// Inclusive at both ends: Range(1, 7) is the seven ids 1 through 7, and first greater than last
// gives an empty vector.
std::vector<int32_t> Range(int first, int last) {
    std::vector<int32_t> ids;
    for (int id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

TEST_F(DocumentQueueTest, DueIdsGoFiveToARequestAndTheOthersAreSkipped) {
    const struct {
        const char* name;
        std::vector<int32_t> ids;
        std::vector<int> upToDate;
        std::vector<std::string> requests;
    } cases[] = {
        {"seven", Range(1, 7), {}, {"1;2;3;4;5", "6;7"}},
        {"eleven", Range(101, 111), {}, {"101;102;103;104;105", "106;107;108;109;110", "111"}},
        {"three due among ten", Range(201, 210), {201, 202, 204, 205, 206, 208, 210}, {"203;207;209"}},
        {"five due among six", Range(301, 306), {303}, {"301;302;304;305;306"}},
        {"none due", Range(401, 403), {401, 402, 403}, {}},
    };
    // All cases share one database, so their ids do not overlap. In "three due among ten", seven
    // ids are seeded up to date, and 203, 207 and 209 go out together in a single request:
    // skipping happens before the batches of five are formed.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        SeedUpToDate(test.upToDate);
        service.ClearRequests();
        FetchDocsByIdList(test.ids, false);
        EXPECT_EQ(DocumentRequests(), test.requests);
    }
    // What was fetched is stored and no longer due.
    EXPECT_EQ(GetDbManager()->IsUpdateNeeded(7), 0);
    // Neither 7 nor 111 was seeded, so a 0 here shows that the fetched replies were stored.
    EXPECT_EQ(GetDbManager()->IsUpdateNeeded(111), 0);
}

TEST_F(DocumentQueueTest, FollowFetchesTheRelatedArticlesStillDueInBatchesOfFive) {
    SetRelated(1, {10, 11, 3});
    SetRelated(2, {11, 12, 13, 14, 15, 16});
    SeedUpToDate({12});
    FetchDocsByIdList({1, 2}, true);
    // 12 is up to date; 11, named twice, is asked once.
    const std::vector<std::string> expected = {"1;2", "10;11;3;13;14", "15;16"};
    // The related ids are taken in reply order: 10, 11 and 3 from article 1, then 11 again
    // (dropped), 12 (up to date, dropped), and 13 to 16. The first five form 10;11;3;13;14 and the
    // last two form 15;16.
    EXPECT_EQ(DocumentRequests(), expected);
}

TEST_F(DocumentQueueTest, WithoutFollowTheRelatedArticlesAreNotFetched) {
    SetRelated(1, {10, 11});
    FetchDocsByIdList({1}, false);
    EXPECT_EQ(DocumentRequests(), std::vector<std::string>{"1"});
}

TEST_F(DocumentQueueTest, RelatedOfRelatedAreNotFollowed) {
    SetRelated(1, {10});
    SetRelated(10, {20});
    // The reply for 10 names 20, but only the related ids of the list first asked for are
    // followed.
    FetchDocsByIdList({1}, true);
    EXPECT_EQ(DocumentRequests(), (std::vector<std::string>{"1", "10"}));
}

TEST_F(DocumentQueueTest, NothingIsSentOnceTheProgramIsStopping) {
    // The stop event is already set before the call, so even with follow on not one request goes
    // out.
    SetEvent(g_AppEvents[StopThreadsEvent]);
    FetchDocsByIdList(Range(1, 7), true);
    EXPECT_TRUE(DocumentRequests().empty());
}

TEST_F(DocumentQueueTest, TheNewestRequestIsServedFirst) {
    // QueueDocuments returns 0 until StartDocMgr has run.
    EXPECT_EQ(QueueDocuments({1, 2}), 0) << "no document thread yet";
    ASSERT_TRUE(StartDocMgr());
    {
        // Held here, so the thread cannot take anything before both calls
        // are queued (the lock is re-entrant for this thread).
        CLockHolder hold(g_DocQueueLock);
        EXPECT_EQ(QueueDocuments({1, 2}), 1);
        EXPECT_EQ(QueueDocuments({3, 4}), 1);
        // The newer list goes in front of the older one.
        EXPECT_EQ(g_DocQueue, (std::vector<int32_t>{3, 4, 1, 2}));
    }
    ASSERT_TRUE(service.WaitForRequests(1, 60000));
    // The thread takes the whole queue, and its four ids fit in a single request.
    EXPECT_EQ(DocumentRequests().front(), "3;4;1;2");

    // Queued later, while it sleeps: woken again.
    EXPECT_EQ(QueueDocuments(Range(5, 11)), 1);
    // The seven new ids go out as 5;6;7;8;9 and 10;11, the usual batches of five.
    ASSERT_TRUE(service.WaitForRequests(3, 60000));
    EXPECT_EQ(DocumentRequests(), (std::vector<std::string>{"3;4;1;2", "5;6;7;8;9", "10;11"}));
}

// A list of thousands of new articles asks for the first 300 of them, and the
// queue keeps the newest 600 ids; the others stay due in the database.
TEST_F(DocumentQueueTest, OneListAsksForABoundedShareAndTheQueueKeepsTheNewest) {
    ASSERT_TRUE(StartDocMgr());
    CLockHolder hold(g_DocQueueLock);
    // Of 100000 ids only the first 300 are queued.
    EXPECT_EQ(QueueDocuments(Range(1, 100000)), 1);
    EXPECT_EQ(g_DocQueue, Range(1, 300));
    EXPECT_EQ(QueueDocuments(Range(1001, 1400)), 1);
    EXPECT_EQ(QueueDocuments(Range(2001, 2002)), 1);
    std::vector<int32_t> expected = Range(2001, 2002);
    for (const int32_t id : Range(1001, 1300)) expected.push_back(id);
    for (const int32_t id : Range(1, 298)) expected.push_back(id);
    // The queue now holds 2 + 300 + 300 = 602 ids. Trimming it to 600 drops the last two of the
    // oldest list, 299 and 300.
    EXPECT_EQ(g_DocQueue, expected);
    // The queue is emptied while the lock is still held, so the started thread finds nothing to
    // fetch before TearDown stops it.
    g_DocQueue.clear();
}

TEST_F(DocumentQueueTest, AutoupdateOffQueuesNothing) {
    ASSERT_TRUE(StartDocMgr());
    // Set after the thread has started. QueueDocuments still returns 1 but queues nothing, and
    // TearDown restores the option.
    GetOptions().autoupdate = 0;
    CLockHolder hold(g_DocQueueLock);
    EXPECT_EQ(QueueDocuments({1, 2}), 1);
    EXPECT_TRUE(g_DocQueue.empty());
}

// A reply that trickles in is broken off (as is one that has not begun, see
// BoundedShutDown).
TEST_F(DocumentQueueTest, StopBreaksOffARunningRequest) {
    ScriptedReply slow = ScriptedReply::Ok("<R><Technik><Errors/></Technik><Body><Document/></Body></R>" +
                                           std::string(2000, ' '));
    slow.pieceSize = 20;
    // About 2060 bytes, sent 20 at a time every 300 ms, would take roughly half a minute, well
    // past the 15 s bound below.
    slow.pieceDelayMs = 300;
    service.Script("/services/WinMobile.svc/GetDocsByDocIdList/1", slow);
    ASSERT_TRUE(StartDocMgr());
    QueueDocuments({1});
    ASSERT_TRUE(service.WaitForRequests(1, 60000));
    Sleep(1000);  // well into the body
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(StopDocMgr(), 1);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_LT(took.count(), 15000) << "the request was waited out instead of broken off";
    // The request that was broken off leaves article 1 still due.
    EXPECT_EQ(GetDbManager()->IsUpdateNeeded(1), 1);
    // Shutting down is no outage.
    EXPECT_TRUE(ShownBoxes().empty());
}

// A box that the document thread shows before the stop may be waiting for
// the UI thread (a message box owned by the main window sends it messages):
// the stop handles them while it waits, so neither waits for the other.
HANDLE g_BoxEntered = nullptr;
HWND g_BoxOwner = nullptr;

// Installed as the service's message box function. It signals that the box was entered, then
// blocks in SendMessageW until the thread owning g_BoxOwner handles the message.
int WINAPI BoxThatWaitsForTheOwner(HWND, LPCWSTR, LPCWSTR, UINT) {
    SetEvent(g_BoxEntered);
    SendMessageW(g_BoxOwner, WM_NULL, 0, 0);
    return IDOK;
}

TEST_F(DocumentQueueTest, StopHandlesWhatTheThreadSendsMeanwhile) {
    // The 502 reply leads the document thread into the box function, which the wait below
    // confirms.
    service.Script("/services/WinMobile.svc/GetDocsByDocIdList/1", ScriptedReply::Status(502));
    g_BoxEntered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The window belongs to the test thread, so the box's SendMessageW can return only when this
    // thread handles messages, which it does inside StopDocMgr.
    g_BoxOwner = CreateMessageWindow();
    SetServiceMessageBoxFunction(&BoxThatWaitsForTheOwner);
    ASSERT_TRUE(StartDocMgr());
    QueueDocuments({1});
    ASSERT_EQ(WaitForSingleObject(g_BoxEntered, 10000), WAIT_OBJECT_0);

    const DWORD start = GetTickCount();
    EXPECT_EQ(StopDocMgr(), 1);
    // A stop that handled no messages would wait on a thread that is itself waiting on this one,
    // and could not return within 3 s.
    EXPECT_LT(GetTickCount() - start, 3000u);
    DestroyWindow(g_BoxOwner);
    CloseHandle(g_BoxEntered);
}

}  // namespace
