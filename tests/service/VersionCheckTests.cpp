/*
 * Tests the application's version check against a scripted service. The version reply is built by
 * VersionReply from a help version, a style version, a command, a program version and a checksum.
 * CheckVersion reads that reply and, by command, may show a box, open the installer, renew the
 * request headers, download changed help and style files, and save the options. Downloads run on
 * worker threads, so each test calls WaitForWorkersToEnd before it looks at files or request
 * counts. SetUp scripts both download replies and records the starting headers, which the tests
 * that expect no change compare against.
 */
#include "ApplicationTestSupport.h"

#include "core/Options.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "service/VersionCheckHook.h"

#include <windows.h>

namespace {

// MD5 of the test salt "Ab12Cd34Ef56" followed by "abc123", and by nothing.
const wchar_t kAbc123Hash[] = L"07e210863a60d94b5682a7a79a0e2a40";
// Expected in the headers when the reply has no ProgramCheckSum element, because a missing element
// reads as empty text.
const wchar_t kEmptyChecksumHash[] = L"b8600df7edcd510bffbdf96c572a9c99";
// "Ж" in code page 1251.
const char kZhe1251[] = "\xC6";

// Adds to the application fixture the scripted download replies, the starting headers and helpers
// that find installer launches and download requests.
class VersionCheckTest : public ApplicationServiceTest {
protected:
    void SetUp() override {
        ApplicationServiceTest::SetUp();
        // Taken after the base SetUp and before any check, so "unchanged" means equal to what the
        // application built at start.
        startHeaders = CurrentRequestHeaders();
        // The reply uses "\n" and UTF-8, so the saved file must show "\r\n" and code page 1251
        // while Stylesheet() keeps "\n" and the wide character.
        service.Script(kStylesPath, ScriptedReply::Ok(CleanReply(".lsttitle{font-size:12pt;}\n/* \xD0\x96 */")));
        // The help text arrives XML-escaped inside HelpHTML; the saved help.html must hold it
        // unescaped and in code page 1251.
        service.Script(kHelpPath, ScriptedReply::Ok(CleanReply("<HelpHTML>&lt;p&gt;\xD0\x96&lt;/p&gt;</HelpHTML>")));
    }

    // Built from the test host, so a match proves the installer was opened at this service's
    // address and not at some other.
    std::string InstallerAddress() const {
        return "http://" + Narrow(Host()) + "/services/windistr/QuillmarchInstall.CAB";
    }
    // True when any recorded launch line contains the installer address; SetDevice(L"") empties
    // the record between cases.
    bool InstallerOpened() const {
        for (const std::wstring& line : RecordedActions()) {
            if (Narrow(line).find(InstallerAddress()) != std::string::npos) return true;
        }
        return false;
    }
    // Zero means that neither the help file nor the stylesheet was fetched.
    size_t DownloadRequests() const {
        return service.RequestsTo(kStylesPath).size() + service.RequestsTo(kHelpPath).size();
    }

    std::wstring startHeaders;
};

// Command 1 asks with a yes/no box; answering IDNO goes on as for command 0, taking help 3 and
// styles 4.
TEST_F(VersionCheckTest, OfferDeclinedRenewsHeadersFetchesChangedFilesAndSaves) {
    service.Script(kVersionPath, ScriptedReply::Ok(VersionReply(3, 4, 1, "2.5", "abc123")));
    AnswerBoxesWith(IDNO);

    // A declined offer gives 0, the same result as command 0.
    EXPECT_EQ(application.CheckVersion(false), 0);
    EXPECT_TRUE(WaitForWorkersToEnd());

    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, L"need_update1");
    EXPECT_EQ(boxes[0].second, UINT(MB_YESNO | MB_ICONQUESTION));
    // The version offered is not this program's: the headers keep naming
    // the one that runs, with the answer's checksum.
    EXPECT_EQ(CurrentRequestHeaders(), ExpectedHeaders(application, kAbc123Hash, L"1.0"));
    // Progver stays at the running "1.0" because the offered "2.5" was not installed.
    EXPECT_EQ(GetOptions().Progver(), L"1.0");

    // Checks the newline conversion and the code page conversion of the downloaded stylesheet, set
    // up in SetUp.
    EXPECT_EQ(ReadUserFile(L"styles.css"), std::string(".lsttitle{font-size:12pt;}\r\n/* ") + kZhe1251 + " */");
    EXPECT_EQ(application.Stylesheet(), L".lsttitle{font-size:12pt;}\n/* \u0416 */");
    EXPECT_EQ(GetOptions().cssver, 4);
    EXPECT_EQ(ReadUserFile(L"help.html"), std::string("<p>") + kZhe1251 + "</p>");
    EXPECT_EQ(GetOptions().helpver, 3);

    const std::string saved = ReadUserFile(L"options.xml");
    EXPECT_NE(saved.find("<helpver>3</helpver>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<cssver>4</cssver>"), std::string::npos) << saved;
    // The mark is -1 here, while it is 1 once the installer opens.
    EXPECT_EQ(InstallMark(), -1);
    EXPECT_FALSE(InstallerOpened());
}

TEST_F(VersionCheckTest, UnchangedVersionsFetchNothing) {
    GetOptions().helpver = 3;
    GetOptions().cssver = 4;
    // A help file that is missing is due whatever its version.
    ASSERT_TRUE(WriteWholeFile(UserFile(L"help.html"), std::string("<p>help</p>")));
    service.Script(kVersionPath, ScriptedReply::Ok(VersionReply(3, 4, 0, "2.5", "abc123")));
    EXPECT_EQ(application.CheckVersion(false), 0);
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(DownloadRequests(), 0u);
    EXPECT_TRUE(Boxes().empty());
    // With command 0 the headers take the reply's version "2.5", and the full check saves it to
    // options.xml.
    EXPECT_EQ(CurrentRequestHeaders(), ExpectedHeaders(application, kAbc123Hash, L"2.5"));
    EXPECT_NE(ReadUserFile(L"options.xml").find("<progver>2.5</progver>"), std::string::npos);
}

// Command 1 answered IDYES returns 1, and command 2 shows only an OK box and returns 2; both end
// by opening the installer.
TEST_F(VersionCheckTest, NewVersionEndsInTheInstallerWithHeadersUnchanged) {
    const struct {
        int32_t command;
        int answer;
        int32_t result;
        const wchar_t* box;
        UINT flags;
    } cases[] = {
        {1, IDYES, 1, L"need_update1", MB_YESNO | MB_ICONQUESTION},
        {2, IDOK, 2, L"need_update2", MB_ICONEXCLAMATION},
    };
    for (const auto& c : cases) {
        // Resets the launch record, the QI registry value, the options file and the recorded
        // requests, so each case starts from the same state.
        SetDevice(L"");  // empties the record of launches
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Quillmarch", L"QI");
        DeleteFileW(UserFile(L"options.xml").c_str());
        service.ClearRequests();
        service.Script(kVersionPath, ScriptedReply::Ok(VersionReply(3, 4, c.command, "2.5", "abc123")));
        AnswerBoxesWith(c.answer);
        // Boxes accumulate across cases, so each case counts only the box it adds.
        const size_t boxesBefore = Boxes().size();

        EXPECT_EQ(application.CheckVersion(false), c.result) << c.command;
        EXPECT_TRUE(WaitForWorkersToEnd());

        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), boxesBefore + 1) << c.command;
        EXPECT_EQ(boxes.back().first, c.box);
        EXPECT_EQ(boxes.back().second, c.flags);
        EXPECT_EQ(InstallMark(), 1) << c.command;
        EXPECT_TRUE(InstallerOpened()) << c.command;
        // Opening the installer leaves the request headers as they were at start.
        EXPECT_EQ(CurrentRequestHeaders(), startHeaders) << c.command;
        EXPECT_EQ(GetOptions().Progver(), L"1.0") << c.command;
        EXPECT_EQ(DownloadRequests(), 0u) << c.command;
        // The options are saved even though the installer opens.
        EXPECT_TRUE(UserFileExists(L"options.xml")) << c.command;
    }
}

// With the whole program key deleted, the check must neither fail nor create the key again.
TEST_F(VersionCheckTest, WithoutTheProgramsKeyTheInstallerStillOpens) {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quillmarch");
    service.Script(kVersionPath, ScriptedReply::Ok(VersionReply(3, 4, 2, "2.5", "abc123")));
    EXPECT_EQ(application.CheckVersion(false), 2);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quillmarch", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_TRUE(InstallerOpened());
}

// Command 5 has no meaning here: it is returned as is, and the options file is still written.
TEST_F(VersionCheckTest, UnknownCommandIsHandedBackAndChangesNothingButIsSaved) {
    service.Script(kVersionPath, ScriptedReply::Ok(VersionReply(3, 4, 5, "2.5", "abc123")));
    EXPECT_EQ(application.CheckVersion(false), 5);
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(CurrentRequestHeaders(), startHeaders);
    EXPECT_EQ(GetOptions().Progver(), L"1.0");
    EXPECT_EQ(DownloadRequests(), 0u);
    EXPECT_EQ(InstallMark(), -1);
    EXPECT_FALSE(InstallerOpened());
    EXPECT_TRUE(UserFileExists(L"options.xml"));
}

// A forced check returns 0 for any command and shows no box. Only command 0 takes the offered
// version, and only in memory.
TEST_F(VersionCheckTest, ForcedCheckOnlyRenewsTheHeaders) {
    const struct {
        int32_t command;
        const wchar_t* progver;  // kept in memory only
    } cases[] = {
        {1, L"1.0"},  // no box; the version is left for the full check
        {2, L"1.0"},
        {0, L"2.5"},
    };
    for (const auto& c : cases) {
        GetOptions().SetProgver(L"1.0");
        service.Script(kVersionPath, ScriptedReply::Ok(VersionReply(3, 4, c.command, "2.5", "abc123")));
        EXPECT_EQ(application.CheckVersion(true), 0) << c.command;
        EXPECT_TRUE(WaitForWorkersToEnd());
        EXPECT_EQ(GetOptions().Progver(), c.progver) << c.command;
        EXPECT_EQ(CurrentRequestHeaders(), ExpectedHeaders(application, kAbc123Hash, c.progver)) << c.command;
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(DownloadRequests(), 0u);
    EXPECT_EQ(GetOptions().helpver, 0);
    EXPECT_EQ(GetOptions().cssver, 0);
    EXPECT_FALSE(UserFileExists(L"options.xml"));
    EXPECT_EQ(InstallMark(), -1);
}

// An offline device and an HTTP 500 give no answer at all. A reply cut short is an answer but is
// not acted on.
TEST_F(VersionCheckTest, NoUsableAnswerChangesNothing) {
    const struct {
        const wchar_t* device;
        ScriptedReply reply;
        bool saved;  // a full check saves whenever an answer arrived
    } cases[] = {
        {L"connection = offline", ScriptedReply::Ok(VersionReply(3, 4, 0, "2.5", "abc123")), false},
        {L"", ScriptedReply::Status(500, VersionReply(3, 4, 0, "2.5", "abc123")), false},
        // Cut short: not acted on.
        {L"", ScriptedReply::Ok("<Reply><Technik><Errors/></Technik><Body><CmdSignal>0</CmdSignal>"
                                "<ProgramVersion>2.5</ProgramVersion><ProgramCheckSum>abc"), true},
    };
    for (const auto& c : cases) {
        // Deleted per case so that the saved field tells whether this case alone wrote the file.
        DeleteFileW(UserFile(L"options.xml").c_str());
        SetDevice(c.device);
        service.Script(kVersionPath, c.reply);
        EXPECT_EQ(application.CheckVersion(false), 0) << c.device;
        EXPECT_EQ(CurrentRequestHeaders(), startHeaders) << c.device;
        EXPECT_EQ(GetOptions().Progver(), L"1.0") << c.device;
        EXPECT_EQ(UserFileExists(L"options.xml"), c.saved) << c.device;
    }
    EXPECT_TRUE(Boxes().empty());
}

// Another request's reply, or an empty Body, would give help and style
// version 0 and an empty checksum, and fetch both: it counts as no answer and
// is reported, once.
TEST_F(VersionCheckTest, AReplyOfAnotherKindChangesNothingAndIsReported) {
    // Each reply of a wrong kind must be reported by exactly one request to this path.
    const char kSendErrors[] = "/services/WinMobile.svc/SendErrors";
    service.Script(kSendErrors, ScriptedReply::Ok("<R/>"));
    const std::string answer = "<Technik><Errors/></Technik><Body><CmdSignal>0</CmdSignal></Body>";
    // A document reply, three wrong root or doubled roots around a valid answer, and an empty
    // Body.
    for (const std::string& reply :
         {std::string("<Reply><Technik><Errors/></Technik><Body><Document><D><ID>5</ID></D></Document></Body></Reply>"),
          "<GetNewsAllShortResult>" + answer + "</GetNewsAllShortResult>", "<Answer>" + answer + "</Answer>",
          "<versionResult>" + answer + "</versionResult><versionResult>" + answer + "</versionResult>",
          std::string("<versionResult><Technik><Errors/></Technik><Body/></versionResult>")}) {
        // Cleared per reply so the SendErrors count checks one report for each reply.
        service.ClearRequests();
        service.Script(kVersionPath, ScriptedReply::Ok(reply));
        EXPECT_EQ(application.CheckVersion(false), 0) << reply;
        EXPECT_TRUE(WaitForWorkersToEnd());
        EXPECT_EQ(CurrentRequestHeaders(), startHeaders) << reply;
        EXPECT_EQ(DownloadRequests(), 0u) << reply;
        EXPECT_EQ(service.RequestsTo(kSendErrors).size(), 1u) << reply;
    }
}

// Stored help version 6 and an existing help.html isolate the effect of a missing HelpVersion.
TEST_F(VersionCheckTest, MissingElementsReadAsEmptyTextAndZero) {
    GetOptions().helpver = 6;
    ASSERT_TRUE(WriteWholeFile(UserFile(L"help.html"), std::string("<p>help</p>")));
    const struct {
        const char* reply;
        size_t helpRequests;  // HelpVersion missing reads 0, which differs from 6
    } cases[] = {
        {"<Reply><Technik><Errors/></Technik><Body><CmdSignal>0</CmdSignal></Body></Reply>", 1},
        // Without Body the stored versions stand.
        {"<Reply><Technik><Errors/></Technik></Reply>", 0},
    };
    for (const auto& c : cases) {
        service.ClearRequests();
        // Rebuilds the headers before each case, so what the check leaves is measured from the
        // same start.
        application.BuildRequestHeaders(L"0");
        service.Script(kVersionPath, ScriptedReply::Ok(c.reply));
        // The help fetch fails, so a requested download never changes helpver.
        service.Script(kHelpPath, ScriptedReply::Status(404));
        EXPECT_EQ(application.CheckVersion(false), 0) << c.reply;
        EXPECT_TRUE(WaitForWorkersToEnd());
        EXPECT_EQ(CurrentRequestHeaders(), ExpectedHeaders(application, kEmptyChecksumHash, L"1.0")) << c.reply;
        // Each help fetch is tried twice, so one due download shows as 2 requests.
        EXPECT_EQ(service.RequestsTo(kHelpPath).size(), c.helpRequests * 2) << c.reply;  // two tries
        EXPECT_EQ(GetOptions().helpver, 6) << c.reply;
    }
}

// An error with ID 1 on any request triggers the registered version check, which renews the
// headers before the retry.
TEST_F(VersionCheckTest, RegisteredCheckRenewsHeadersAfterServiceErrorOne) {
    const char kRubrics[] = "/services/WinMobile.svc/GetRubrics";
    service.Script(kRubrics,
                   {ScriptedReply::Ok("<R><Technik><Errors><Error><ID>1</ID></Error></Errors></Technik></R>"),
                    ScriptedReply::Ok("<R><Technik><Errors/></Technik><Body/></R>")});
    service.Script(kVersionPath, ScriptedReply::Ok(VersionReply(3, 4, 1, "2.5", "abc123")));
    application.RegisterVersionCheck();

    std::string reply;
    // Only the second of the two allowed tries is answered without the error.
    EXPECT_EQ(RequestWithRetries(Host(), L"/services/WinMobile.svc/GetRubrics", reply, 2), 1);
    const auto requests = service.RequestsTo(kRubrics);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("hash"), "9f570fdbf4bb7b14835a19bda49fb195");
    // The retry is sent after the check renewed the headers, so it carries the hash built from the
    // reply's checksum.
    EXPECT_EQ(requests[1].Header("hash"), Narrow(kAbc123Hash));
    EXPECT_EQ(service.RequestsTo(kVersionPath).size(), 1u);
    EXPECT_TRUE(Boxes().empty());
    // A check triggered this way shows no box and writes no options file, even for command 1.
    EXPECT_FALSE(UserFileExists(L"options.xml"));
}

}  // namespace
