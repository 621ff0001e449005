/*
 * Tests parsing of the service's XML reply frame through three entry points. GetServerErrorId
 * reads the first error's ID from narrow text. ReplyFrameHasErrors judges an already parsed tree.
 * CheckServerErrors parses a reply and reports a failure to the SendErrors endpoint of the
 * scripted loopback service. The case tables pin the edge cases: element names matched regardless
 * of case, IDs read from their leading digits, zero or negative IDs not counting as errors, and
 * text that does not parse giving -1, true, or an "Xml parse error" report.
 */
#include "ServiceTestSupport.h"

#include "core/ReplyFrameErrors.h"
#include "service/ReplyFrame.h"

namespace {

// The path that reports go to; its requests are counted after each case.
const char kSendErrors[] = "/services/WinMobile.svc/SendErrors";

TEST(ReplyFrame, ServerErrorIdOfTheFrame) {
    // Expected ids are 0 when there is no error or the ID is empty or absent. An ID with trailing
    // text gives its leading number, so "12abc" gives 12, and lowercase element names still match.
    // Text that does not parse gives -1, and the empty string counts as such text.
    const struct {
        const char* reply;
        int32_t id;
    } cases[] = {
        {"<R><Technik><Errors/></Technik><Body/></R>", 0},
        {"<R><Technik><Errors><Error><ID>1</ID></Error></Errors></Technik></R>", 1},
        {"<R><Technik><Errors><Error><ID>7</ID><Message>x</Message></Error></Errors></Technik></R>", 7},
        {"<R><technik><errors><error><id>12abc</id></error></errors></technik></R>", 12},
        {"<R><Technik><Errors><Error><ID></ID></Error></Errors></Technik></R>", 0},
        {"<R><Technik><Errors><Error/></Errors></Technik></R>", 0},
        {"<R><Body>\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8</Body></R>", 0},
        {"<R><Technik><Errors>", -1},
        {"<R></Technik></R>", -1},
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(GetServerErrorId(c.reply), c.id) << c.reply;
}

TEST(ReplyFrame, ImportersTestTakesTextsAndEntriesOfErrors) {
    // Text inside Errors counts as an error, except the literal i:nil="true" marker. Among Error
    // entries only a positive ID counts. So IDs 0 then 4 is an error, while ID 0 followed by an
    // entry holding only a Message is not, and neither is -2.
    const struct {
        const wchar_t* reply;
        bool hasErrors;
    } cases[] = {
        {L"<R><Technik><Errors/></Technik><Body/></R>", false},
        {L"<R><Technik><Errors>i:nil=\"true\"</Errors></Technik><Body/></R>", false},
        {L"<R><Technik><Errors>database down</Errors></Technik><Body/></R>", true},
        {L"<R><Technik><Errors><Error><ID>3</ID></Error></Errors></Technik></R>", true},
        {L"<R><Technik><Errors><Error><ID>0</ID></Error><Error><ID>4</ID></Error></Errors></Technik></R>", true},
        {L"<R><Technik><Errors><Error><ID>0</ID></Error><Error><Message>x</Message></Error></Errors></Technik></R>",
         false},
        {L"<R><Technik><Errors><Error><ID>-2</ID></Error></Errors></Technik></R>", false},
        {L"<R><Body/></R>", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplyFrameHasErrors(XmlNodeHandle::ParseText(c.reply)), c.hasErrors) << c.reply;
    }
    // A reply that did not parse is an error.
    EXPECT_TRUE(ReplyFrameHasErrors(XmlNodeHandle()));
}

class CheckServerErrorsTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Reports sent to SendErrors get a plain reply, so the reporting step itself succeeds.
        service.Script(kSendErrors, ScriptedReply::Ok("<R/>"));
    }
};

TEST_F(CheckServerErrorsTest, ErrorsAreReportedToTheService) {
    const std::wstring request = L"/services/WinMobile.svc/SearchDocs/words/1";
    // The result is 1 for a usable reply and 0 for a failing one. A report reads "Server error: "
    // plus the ID, a blank and the message, so an entry without a message ends in a blank. Error
    // text directly inside Errors is reported with ID 0. A reply that does not parse is reported
    // with the request path instead.
    const struct {
        const wchar_t* reply;
        int result;
        std::wstring report;  // empty: nothing is reported
    } cases[] = {
        {L"<R><Technik><Errors/></Technik><Body/></R>", 1, L""},
        {L"<R><Technik><Errors><Error><ID>7</ID><Message>x</Message></Error></Errors></Technik></R>", 0,
         L"Server error: 7 x"},
        {L"<R><Technik><Errors><Error><ID>5</ID></Error></Errors></Technik></R>", 0, L"Server error: 5 "},
        {L"<R><Technik><Errors><Error><ID>0</ID><Message>x</Message></Error></Errors></Technik></R>", 1, L""},
        {L"<R><Technik><Errors><Error><ID>-3</ID></Error></Errors></Technik></R>", 1, L""},
        {L"<R><Technik><Errors><Error><Message>no id</Message></Error></Errors></Technik></R>", 1, L""},
        {L"<R><Technik><Errors><Error><ID>0</ID></Error><Error><ID>6</ID><Message>y</Message></Error></Errors>"
         L"</Technik></R>",
         0, L"Server error: 6 y"},
        // The importers' error text fails the search the same way.
        {L"<R><Technik><Errors>database down</Errors></Technik></R>", 0, L"Server error: 0 database down"},
        {L"<R><Technik><Errors>i:nil=\"true\"</Errors></Technik></R>", 1, L""},
        {L"<R><Technik><Errors><Error>", 0, L"Xml parse error, request: " + request},
    };
    for (const auto& c : cases) {
        // Drops the previous case's requests so that each case counts only its own reports.
        service.ClearRequests();
        EXPECT_EQ(CheckServerErrors(c.reply, request), c.result) << c.reply;
        // The report may be sent from a worker, so the test waits for the workers before counting
        // requests.
        EXPECT_TRUE(WaitForWorkersToEnd());
        const auto reports = service.RequestsTo(kSendErrors);
        if (c.report.empty()) {
            EXPECT_TRUE(reports.empty()) << c.reply;
        } else {
            ASSERT_EQ(reports.size(), 1u) << c.reply;
            // The report body is a form with a single field whose value is the narrowed report
            // text.
            const HttpHeaderList fields = DecodeForm(reports[0].body);
            ASSERT_EQ(fields.size(), 1u);
            EXPECT_EQ(fields[0].second, Narrow(c.report)) << c.reply;
        }
    }
}

}  // namespace
