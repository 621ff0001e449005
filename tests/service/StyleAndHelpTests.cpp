#include "ApplicationTestSupport.h"

#include "core/Options.h"
#include "core/WholeFile.h"
#include "platform/cellcore/cellcore.h"
#include "service/HttpClient.h"
#include "service/HeaderText.h"

#include <windows.h>

namespace {

class StyleAndHelpTest : public ApplicationServiceTest {
protected:
    // Takes the "user" folder away, so that nothing can be written there.
    void RemoveUserFolder() {
        for (const wchar_t* name : {L"styles.css", L"help.html", L"help_en.html", L"options.xml"}) {
            DeleteFileW(UserFile(name).c_str());
        }
        ASSERT_TRUE(RemoveDirectoryW((ProgramFolder() + L"\\user").c_str()));
    }
};

TEST_F(StyleAndHelpTest, LoadStylesReadsTheSheetUpToItsLastTag) {
    const struct {
        const char* file;  // null: no file
        const wchar_t* sheet;
        int32_t cssver;
    } cases[] = {
        {nullptr, L"", -1},
        {"<style>\r\np{margin:0}\r\n</style>\r\ntrailing bytes", L"<style>\np{margin:0}\n</style>", 7},
        {"p{font-family:Tahoma}", L"p{font-family:Tahoma}", 7},  // no tag: nothing cut
        {"/* \xC6 */<b>", L"/* \u0416 */<b>", 7},
        {"", L"", 7},
    };
    for (const auto& c : cases) {
        GetOptions().cssver = 7;
        DeleteFileW(UserFile(L"styles.css").c_str());
        if (c.file != nullptr) {
            ASSERT_TRUE(WriteWholeFile(UserFile(L"styles.css"), c.file));
        }
        application.LoadStyles();
        EXPECT_EQ(application.Stylesheet(), c.sheet) << (c.file ? c.file : "missing");
        EXPECT_EQ(GetOptions().cssver, c.cssver) << (c.file ? c.file : "missing");
    }
}

TEST_F(StyleAndHelpTest, DownloadedSheetIsReadBackAsItCame) {
    service.Script(kStylesPath,
                   ScriptedReply::Ok(CleanReply("p{font-family:'Tahoma';}\n.lsttitle{font-size:11pt;}")));
    application.DownloadStyles(9);
    EXPECT_EQ(GetOptions().cssver, 9);
    EXPECT_NE(ReadUserFile(L"options.xml").find("<cssver>9</cssver>"), std::string::npos);

    CApplication restarted;
    restarted.LoadStyles();
    EXPECT_EQ(restarted.Stylesheet(), L"p{font-family:'Tahoma';}\n.lsttitle{font-size:11pt;}");
    EXPECT_EQ(restarted.Stylesheet(), application.Stylesheet());
}

TEST_F(StyleAndHelpTest, SheetThatIsNotWrittenWholeRecordsNoVersion) {
    ASSERT_TRUE(WriteWholeFile(UserFile(L"styles.css"), "old{}"));
    application.LoadStyles();
    const struct {
        const char* what;
        ScriptedReply reply;
    } cases[] = {
        {"no answer", ScriptedReply::Status(404)},
        {"no Body", ScriptedReply::Ok("<Reply><Technik><Errors/></Technik></Reply>")},
        {"empty Body", ScriptedReply::Ok(CleanReply(""))},
        {"cut short", ScriptedReply::Ok("<Reply><Technik><Errors/></Technik><Body>p{}")},
    };
    for (const auto& c : cases) {
        service.Script(kStylesPath, c.reply);
        application.DownloadStyles(9);
        EXPECT_EQ(GetOptions().cssver, 0) << c.what;
        EXPECT_EQ(ReadUserFile(L"styles.css"), "old{}") << c.what;
        EXPECT_EQ(application.Stylesheet(), L"old{}") << c.what;
    }

    RemoveUserFolder();
    service.Script(kStylesPath, ScriptedReply::Ok(CleanReply("p{}")));
    application.DownloadStyles(9);
    EXPECT_EQ(GetOptions().cssver, 0);
    EXPECT_EQ(application.Stylesheet(), L"old{}");
}

TEST_F(StyleAndHelpTest, HelpIsWrittenWholeAndOnlyThenRecorded) {
    const struct {
        const char* what;
        ScriptedReply reply;
        const char* file;  // null: no file written
    } cases[] = {
        {"no answer", ScriptedReply::Status(404), nullptr},
        {"no HelpHTML", ScriptedReply::Ok(CleanReply("<Other>x</Other>")), nullptr},
        {"cut short", ScriptedReply::Ok("<Reply><Technik><Errors/></Technik><Body><HelpHTML>&lt;p"), nullptr},
        {"help", ScriptedReply::Ok(CleanReply("<HelpHTML>&lt;p&gt;one\ntwo&lt;/p&gt;</HelpHTML>")), "<p>one\r\ntwo</p>"},
    };
    for (const auto& c : cases) {
        service.Script(kHelpPath, c.reply);
        application.OfferHelpVersion(5);
        EXPECT_TRUE(WaitForWorkersToEnd());
        EXPECT_EQ(UserFileExists(L"help.html"), c.file != nullptr) << c.what;
        EXPECT_EQ(GetOptions().helpver, c.file != nullptr ? 5 : 0) << c.what;
        if (c.file != nullptr) {
            EXPECT_EQ(ReadUserFile(L"help.html"), c.file);
            EXPECT_NE(ReadUserFile(L"options.xml").find("<helpver>5</helpver>"), std::string::npos);
        }
    }

    GetOptions().helpver = 0;
    RemoveUserFolder();
    application.OfferHelpVersion(6);
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(GetOptions().helpver, 0);
}

// A reader who switches to English gets the English help (the service
// answers in the language the headers name) beside the Russian one, asked
// for once; back in Russian the stored Russian help serves again.
TEST_F(StyleAndHelpTest, ASwitchedLanguageIsNamedToTheServiceAndItsHelpFetchedOnce) {
    GetOptions().language = 0;
    application.GetDeviceInfo();
    application.BuildRequestHeaders(L"sum");
    const std::wstring hashLine = application.HashLine();
    ASSERT_TRUE(WriteWholeFile(UserFile(L"help.html"), std::string("<p>Справка</p>")));
    service.Script(kHelpPath, ScriptedReply::Ok(CleanReply("<HelpHTML>&lt;p&gt;Help&lt;/p&gt;</HelpHTML>")));

    GetOptions().language = 1;
    application.FollowLanguageOption();
    EXPECT_TRUE(WaitForWorkersToEnd());
    const std::vector<RecordedRequest> asked = service.RequestsTo(kHelpPath);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Header("langv"), "eng");
    EXPECT_EQ(application.Device().langCode, L"eng");
    EXPECT_EQ(application.HashLine(), hashLine) << "the checksum stays";
    EXPECT_EQ(ReadUserFile(L"help_en.html"), "<p>Help</p>");
    EXPECT_EQ(ReadUserFile(L"help.html"), "<p>Справка</p>");

    // Stored already, or not switched: nothing asked.
    application.FollowLanguageOption();
    GetOptions().language = 0;
    application.FollowLanguageOption();
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(service.RequestsTo(kHelpPath).size(), 1u);
    EXPECT_EQ(application.Device().langCode, L"rus");
    EXPECT_NE(CurrentRequestHeaders().find(L"langv:rus"), std::wstring::npos);
}

// The help of the language shown is fetched whenever it is due, in that
// language: an English reader without the English help (one who switched
// offline, or upgraded) gets it at the next start's version check and at the
// settings' OK, each time once.
TEST_F(StyleAndHelpTest, AMissingEnglishHelpIsFetchedAtTheNextStartAndAtTheSettingsOk) {
    const std::string english = CleanReply("<HelpHTML>&lt;p&gt;Help&lt;/p&gt;</HelpHTML>");
    service.Script(kHelpPath, ScriptedReply::Ok(english));
    service.Script(kVersionPath, ScriptedReply::Ok(VersionReply(3, 0, 0, "1.0", "abc")));
    GetOptions().helpver = 3;
    ASSERT_TRUE(WriteWholeFile(UserFile(L"help.html"), std::string("<p>Справка</p>")));

    // The switch, made offline.
    SetDevice(L"connection = offline");
    GetOptions().language = 1;
    application.FollowLanguageOption();
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_TRUE(service.RequestsTo(kHelpPath).empty());

    // The next start: the version is unchanged, the file missing.
    SetDevice(L"");
    EXPECT_EQ(application.CheckVersion(false), 0);
    EXPECT_TRUE(WaitForWorkersToEnd());
    std::vector<RecordedRequest> asked = service.RequestsTo(kHelpPath);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Header("langv"), "eng");
    EXPECT_EQ(ReadUserFile(L"help_en.html"), "<p>Help</p>");
    EXPECT_EQ(ReadUserFile(L"help.html"), "<p>Справка</p>");
    EXPECT_EQ(GetOptions().helpverEn, 3);
    EXPECT_NE(ReadUserFile(L"options.xml").find("<helpver>3</helpver><helpver_en>3</helpver_en>"), std::string::npos);
    // Stored now: neither the settings' OK nor the next start asks again.
    application.FollowLanguageOption();
    EXPECT_EQ(application.CheckVersion(false), 0);
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(service.RequestsTo(kHelpPath).size(), 1u);

    // A reader already in English (the headers name it) whose file went.
    ASSERT_TRUE(DeleteFileW(UserFile(L"help_en.html").c_str()));
    application.FollowLanguageOption();
    EXPECT_TRUE(WaitForWorkersToEnd());
    asked = service.RequestsTo(kHelpPath);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].Header("langv"), "eng");
    EXPECT_EQ(ReadUserFile(L"help_en.html"), "<p>Help</p>");
}

// The English switch made offline: the help is fetched when the connection
// manager reports the connection back, not at the next start; a download
// that fails then shows no box (the reader asked for none) and is made again
// when the connection is back next. The connection found at the start and
// other statuses ask nothing.
TEST_F(StyleAndHelpTest, HelpDueWhileOfflineIsFetchedWhenTheConnectionComesBack) {
    ASSERT_TRUE(WriteWholeFile(UserFile(L"help.html"), std::string("<p>Справка</p>")));
    SetDevice(L"connection = offline");
    GetOptions().language = 1;
    application.FollowConnectionStatus(CONNMGR_STATUS_CONNECTED);
    application.FollowLanguageOption();
    application.FollowConnectionStatus(CONNMGR_STATUS_NOPATHTODESTINATION);
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_TRUE(service.RequestsTo(kHelpPath).empty());

    SetDevice(L"");
    g_LastRequestOk = true;
    service.Script(kHelpPath, ScriptedReply::Status(503));
    application.FollowConnectionStatus(CONNMGR_STATUS_WAITINGCONNECTION);
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_TRUE(service.RequestsTo(kHelpPath).empty());
    application.FollowConnectionStatus(CONNMGR_STATUS_CONNECTED);
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(service.RequestsTo(kHelpPath).size(), 2u);
    EXPECT_FALSE(UserFileExists(L"help_en.html"));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(g_LastRequestOk.load()) << "the outage is left for a request that tells it";

    service.Script(kHelpPath, ScriptedReply::Ok(CleanReply("<HelpHTML>&lt;p&gt;Help&lt;/p&gt;</HelpHTML>")));
    application.FollowConnectionStatus(CONNMGR_STATUS_CONNECTED);
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(service.RequestsTo(kHelpPath).size(), 2u) << "the connection was not gone meanwhile";
    application.FollowConnectionStatus(CONNMGR_STATUS_DISCONNECTED);
    application.FollowConnectionStatus(CONNMGR_STATUS_CONNECTED);
    EXPECT_TRUE(WaitForWorkersToEnd());
    const std::vector<RecordedRequest> asked = service.RequestsTo(kHelpPath);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].Header("langv"), "eng");
    EXPECT_EQ(ReadUserFile(L"help_en.html"), "<p>Help</p>");
    // Stored: the next connection back asks nothing.
    application.FollowConnectionStatus(CONNMGR_STATUS_DISCONNECTED);
    application.FollowConnectionStatus(CONNMGR_STATUS_CONNECTED);
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(service.RequestsTo(kHelpPath).size(), 3u);
}

// A new help version reaches each language's file once that language is
// shown, whichever was shown when the version came.
TEST_F(StyleAndHelpTest, ANewHelpVersionReachesBothFiles) {
    GetOptions().helpver = 3;
    GetOptions().helpverEn = 3;
    ASSERT_TRUE(WriteWholeFile(UserFile(L"help.html"), std::string("old")));
    ASSERT_TRUE(WriteWholeFile(UserFile(L"help_en.html"), std::string("old")));
    service.SetHandler([](const RecordedRequest& request) {
        if (request.target.find("version") != std::string::npos) {
            return ScriptedReply::Ok(VersionReply(4, 0, 0, "1.0", "abc"));
        }
        return ScriptedReply::Ok(CleanReply("<HelpHTML>" + request.Header("langv") + "</HelpHTML>"));
    });
    GetOptions().language = 1;
    application.FollowLanguageOption();
    EXPECT_EQ(application.CheckVersion(false), 0);
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(ReadUserFile(L"help_en.html"), "eng");
    EXPECT_EQ(ReadUserFile(L"help.html"), "old");
    EXPECT_EQ(GetOptions().helpverEn, 4);
    EXPECT_EQ(GetOptions().helpver, 3);

    GetOptions().language = 0;
    application.FollowLanguageOption();
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(ReadUserFile(L"help.html"), "rus");
    EXPECT_EQ(GetOptions().helpver, 4);
    EXPECT_EQ(service.RequestsTo(kHelpPath).size(), 2u);
}

// A download keeps the language it was asked in over its tries: headers
// that name another language meanwhile do not reach its request.
TEST_F(StyleAndHelpTest, AHelpDownloadAsksEveryTryInTheLanguageItWasAskedIn) {
    int tries = 0;
    service.SetHandler([&](const RecordedRequest&) {
        if (++tries == 1) {
            // The reader switches while the first try is under way.
            SetRequestHeaders(WithHeaderValue(CurrentRequestHeaders(), L"langv", L"eng"));
            return ScriptedReply::Ok("<Reply><Technik><Errors><Error><ID>5</ID></Error></Errors></Technik></Reply>");
        }
        return ScriptedReply::Ok(CleanReply("<HelpHTML>x</HelpHTML>"));
    });
    application.OfferHelpVersion(2);
    EXPECT_TRUE(WaitForWorkersToEnd());
    const std::vector<RecordedRequest> asked = service.RequestsTo(kHelpPath);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Header("langv"), "rus");
    EXPECT_EQ(asked[1].Header("langv"), "rus");
    EXPECT_EQ(ReadUserFile(L"help.html"), "x");
    EXPECT_FALSE(UserFileExists(L"help_en.html"));
    EXPECT_EQ(GetOptions().helpver, 2);
}

}  // namespace
