// The scheme update's decision: the hash check, the advertising database
// file and the kind's loaded flag decide whether the kind is cleared and
// downloaded again.
#include "AdvMgrTestSupport.h"

#include "adv/AdvMgr.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "service/ResponseBody.h"
#include "store/DbManager.h"
#include "store/DurableCommits.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

enum class HashAnswer { Changed, Same, None };

struct UpdateCase {
    HashAnswer hash;
    bool databaseFile;
    bool loaded;
    // What must happen.
    size_t schemeRequests;
    bool cleared;  // the old banner is gone and WM_BANNERS_RELOAD was sent
    int32_t result;
};

const char* HashName(HashAnswer answer) {
    return answer == HashAnswer::Changed ? "changed" : answer == HashAnswer::Same ? "same" : "no answer";
}

class SchemeUpdate : public AdvMgrTest {
protected:
    // The manager's configuration names the loopback hash and scheme of the
    // list kind; the stored hash is "old".
    void Configure(bool withHashUrl) {
        std::wstring body = L"<AdvForListSourceURL>" + Url("/list.plist") + L"</AdvForListSourceURL>";
        if (withHashUrl) body += L"<AdvForListSourceHashURL>" + Url("/list.hash") + L"</AdvForListSourceHashURL>";
        ASSERT_EQ(manager.ParseAdvUrls(BytesToWide(AdvUrlsReply(body), CP_UTF8)), 1);
        manager.advUrlsLoaded = 1;
        WriteStatFile(L"hash.xml", "<hash><hash_list>old</hash_list></hash>");
        ASSERT_EQ(manager.ReadHashes(), 1);
        service.Script("/list.plist", ScriptedReply::Ok(SchemePlist({BannerDict(2)})));
    }

    CAdvMgr manager;
};

TEST_F(SchemeUpdate, DecisionTable) {
    const std::vector<UpdateCase> cases = {
        {HashAnswer::Changed, true, true, 1, true, 1},    {HashAnswer::Changed, true, false, 1, true, 1},
        {HashAnswer::Changed, false, true, 1, true, 1},   {HashAnswer::Changed, false, false, 1, true, 1},
        {HashAnswer::Same, true, true, 0, false, 0},      {HashAnswer::Same, true, false, 1, true, 1},
        {HashAnswer::Same, false, true, 1, false, 1},     {HashAnswer::Same, false, false, 1, false, 1},
        {HashAnswer::None, true, true, 0, false, 0},      {HashAnswer::None, true, false, 1, true, 1},
        {HashAnswer::None, false, true, 1, false, 1},     {HashAnswer::None, false, false, 1, false, 1},
    };
    Configure(true);
    for (const UpdateCase& item : cases) {
        SCOPED_TRACE(std::string(HashName(item.hash)) + (item.databaseFile ? ", file" : ", no file") +
                     (item.loaded ? ", loaded" : ", not loaded"));
        ReleaseDbManager();
        DeleteFileW(StatFile(L"advdatabase.db").c_str());
        // Without the file in the stat folder the database lives elsewhere.
        const std::wstring database =
            item.databaseFile ? StatFile(L"advdatabase.db") : folder.Path() + L"\\data\\advdatabase.db";
        DeleteFileW(database.c_str());
        GetDbManager()->OpenAdvDatabase(database);
        DbManager& db = *GetDbManager();
        BannerRecord old;
        old.Reset();
        old.BannerID = 1;
        int32_t rowId = 0;
        ASSERT_EQ(db.AddBanner(SchemeInList, old, ShortBannerRecord(), rowId), 1);
        db.SetSchemeLoaded(SchemeInList, item.loaded ? 1 : 0);

        WriteStatFile(L"hash.xml", "<hash><hash_list>old</hash_list></hash>");
        manager.ReadHashes();
        if (item.hash == HashAnswer::None) {
            service.Script("/list.hash", ScriptedReply::Status(503, "busy"));
        } else {
            service.Script("/list.hash", ScriptedReply::Ok(item.hash == HashAnswer::Changed ? "<hash>new</hash>"
                                                                                             : "<hash>old</hash>"));
        }
        service.ClearRequests();
        mainWindow.Clear();

        EXPECT_EQ(manager.UpdateScheme(SchemeInList), item.result);
        EXPECT_EQ(RequestCount("/list.hash"), 1u);
        EXPECT_EQ(RequestCount("/list.plist"), item.schemeRequests);
        EXPECT_EQ(mainWindow.Seen().reloadedKinds, item.cleared ? std::vector<int32_t>{SchemeInList}
                                                                 : std::vector<int32_t>{});
        SqliteDb look;
        look.Open(database);
        const std::vector<std::string> banners =
            Column(look, "SELECT BannerID FROM Banners WHERE nSchemeType = 1 ORDER BY BannerID");
        look.Close();
        std::vector<std::string> expected;
        if (!item.cleared) expected.push_back("1");
        if (item.schemeRequests == 1) expected.push_back("2");
        EXPECT_EQ(banners, expected);
        EXPECT_EQ(db.IsSchemeLoaded(SchemeInList), item.schemeRequests == 1 || item.loaded ? 1 : 0);
        EXPECT_EQ(manager.Hashes().hash_list, item.hash == HashAnswer::Changed ? L"new" : L"old");
    }
}

TEST_F(SchemeUpdate, WithoutAHashAddressTheKindIsClearedAndFetchedEveryPass) {
    Configure(false);
    OpenAdvDatabase();
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(manager.UpdateScheme(SchemeInList), 1);
        EXPECT_EQ(AdvColumn("SELECT BannerID FROM Banners"), std::vector<std::string>{"2"});
    }
    EXPECT_EQ(RequestCount("/list.plist"), 2u);
    EXPECT_EQ(RequestCount("/list.hash"), 0u);
    EXPECT_EQ(mainWindow.Seen().reloadedKinds, (std::vector<int32_t>{SchemeInList, SchemeInList}));
}

TEST_F(SchemeUpdate, AFailedDownloadLeavesAClearedKindEmptyAndNotLoaded) {
    Configure(true);
    OpenAdvDatabase();
    service.Script("/list.hash", ScriptedReply::Ok("<hash>new</hash>"));
    service.Script("/list.plist", ScriptedReply::Status(404));
    GetDbManager()->SetSchemeLoaded(SchemeInList, 1);
    EXPECT_EQ(manager.UpdateScheme(SchemeInList), 0);
    EXPECT_EQ(GetDbManager()->IsSchemeLoaded(SchemeInList), 0);
    EXPECT_EQ(mainWindow.Seen().reloadedKinds, std::vector<int32_t>{SchemeInList});
}

// A zero byte in the served scheme reaches the import (a reply in memory
// would have its chunk cut there and the rest spliced on): refused and
// reported, the old banners kept.
TEST_F(SchemeUpdate, ASchemeWithAZeroByteIsRefusedAndTheOldOneKept) {
    Configure(true);
    OpenAdvDatabase();
    service.Script("/list.hash", ScriptedReply::Ok("<hash>new</hash>"));
    ASSERT_EQ(manager.UpdateScheme(SchemeInList), 1);
    // The zero byte and the end of its 2,048-byte stretch inside one long
    // text: cut there, the scheme would still parse.
    std::string scheme = SchemePlist(
        {BannerDict(3, PlistString(L"bannerhtml1", L"<b>one</b> and two " + std::wstring(6000, L'x')))});
    scheme.insert(scheme.find("two"), 1, '\0');
    service.Script("/list.hash", ScriptedReply::Ok("<hash>newer</hash>"));
    service.Script("/list.plist", ScriptedReply::Ok(scheme));
    reports.Clear();
    EXPECT_EQ(manager.UpdateScheme(SchemeInList), 1);
    EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{L"Ошибки в схеме с рекламой."});
    EXPECT_EQ(AdvColumn("SELECT BannerID FROM Banners"), std::vector<std::string>{"2"});
    EXPECT_EQ(GetDbManager()->IsSchemeLoaded(SchemeInList), 0);
}

// A scheme is downloaded through a file in the stat folder, beside the
// databases: one past the bound of a reply is refused before it is whole,
// reported, and leaves no file there; one at the bound is taken.
TEST_F(SchemeUpdate, ASchemePastTheBoundIsRefusedAndLeavesNoFile) {
    Configure(true);
    OpenAdvDatabase();
    const struct {
        const char* name;
        uint64_t size;
        std::vector<std::string> banners;
        std::vector<std::wstring> reports;
    } cases[] = {
        {"at the bound", kMaxReplyBytes, {"3"}, {}},
        {"one byte past it", kMaxReplyBytes + 1, {}, {L"Ответ длиннее 4194304 байт: /list.plist"}},
    };
    int pass = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string scheme = SchemePlist({BannerDict(3)});
        ASSERT_LT(scheme.size(), c.size);
        scheme.append(static_cast<size_t>(c.size) - scheme.size(), '\n');
        service.Script("/list.hash", ScriptedReply::Ok("<hash>big" + std::to_string(++pass) + "</hash>"));
        service.Script("/list.plist", ScriptedReply::Ok(scheme));
        reports.Clear();
        manager.UpdateScheme(SchemeInList);
        EXPECT_EQ(AdvColumn("SELECT BannerID FROM Banners"), c.banners);
        EXPECT_EQ(reports.Reports(), c.reports);
        for (const auto& entry : std::filesystem::directory_iterator(StatFolder())) {
            EXPECT_LE(entry.file_size(), kMaxReplyBytes) << entry.path().string();
            EXPECT_NE(entry.path().extension(), ".download");
        }
    }
}

TEST_F(SchemeUpdate, AnImportThatFailsMarksTheKindNotLoaded) {
    Configure(true);
    OpenAdvDatabase();
    service.Script("/list.hash", ScriptedReply::Ok("<hash>new</hash>"));
    service.Script("/list.plist", ScriptedReply::Ok("<plist><dict>"));
    EXPECT_EQ(manager.UpdateScheme(SchemeInList), 1);
    EXPECT_EQ(GetDbManager()->IsSchemeLoaded(SchemeInList), 0);
}

// "hash.xml" names a scheme only once its rows are committed, and synced: a
// hash written first would outlive an import that a reset took back, and the
// old scheme's banners would stay until the service's hash changed again.
TEST_F(SchemeUpdate, TheHashIsWrittenOnlyAfterTheSchemesRowsAreCommittedDurably) {
    const std::wstring body = L"<AdvForListSourceURL>" + Url("/ordered.plist") + L"</AdvForListSourceURL>" +
                              L"<AdvForListSourceHashURL>" + Url("/list.hash") + L"</AdvForListSourceHashURL>";
    ASSERT_EQ(manager.ParseAdvUrls(BytesToWide(AdvUrlsReply(body), CP_UTF8)), 1);
    manager.advUrlsLoaded = 1;
    WriteStatFile(L"hash.xml", "<hash><hash_list>old</hash_list></hash>");
    ASSERT_EQ(manager.ReadHashes(), 1);
    OpenAdvDatabase();
    service.Script("/list.hash", ScriptedReply::Ok("<hash>new</hash>"));
    std::string hashFileAtScheme;
    service.SetHandler([&](const RecordedRequest&) {
        ReadWholeFile(StatFile(L"hash.xml"), hashFileAtScheme);
        return ScriptedReply::Ok(SchemePlist({BannerDict(2)}));
    });

    EXPECT_EQ(manager.UpdateScheme(SchemeInList), 1);
    EXPECT_EQ(hashFileAtScheme, "<hash><hash_list>old</hash_list></hash>");
    std::string hashFile;
    ASSERT_TRUE(ReadWholeFile(StatFile(L"hash.xml"), hashFile));
    EXPECT_EQ(hashFile, "<hash><hash_list>new</hash_list></hash>");
    // Synced: the file itself, without its log (what a power loss leaves of
    // commits at the log's sync level, read back), holds the scheme.
    EXPECT_EQ(GetDbManager()->AdvSyncLevel(), 1);
    const std::wstring alone = StatFile(L"alone.db");
    ASSERT_TRUE(CopyFileW(StatFile(L"advdatabase.db").c_str(), alone.c_str(), FALSE));
    SqliteDb look;
    look.Open(alone);
    EXPECT_EQ(Column(look, "SELECT BannerID FROM Banners WHERE nSchemeType = 1"), std::vector<std::string>{"2"});
    EXPECT_EQ(Column(look, "SELECT isLoaded FROM SchemeLoaded WHERE nSchemeType = 1"), std::vector<std::string>{"1"});
}

// A sync that fails keeps the new hash off the record (the import may yet
// be taken back) until a later pass's sync succeeds.
TEST_F(SchemeUpdate, AHashWhoseSchemesSyncFailedIsWrittenOnlyAfterALaterSync) {
    Configure(true);
    OpenAdvDatabase();
    service.Script("/list.hash", ScriptedReply::Ok("<hash>new</hash>"));
    RefuseSyncs(true);
    EXPECT_EQ(manager.UpdateScheme(SchemeInList), 1);
    RefuseSyncs(false);
    std::string hashFile;
    ASSERT_TRUE(ReadWholeFile(StatFile(L"hash.xml"), hashFile));
    EXPECT_EQ(hashFile, "<hash><hash_list>old</hash_list></hash>");
    EXPECT_EQ(GetDbManager()->IsSchemeLoaded(SchemeInList), 1);

    // The next pass finds the hash unchanged and the kind loaded: nothing
    // is downloaded again, and the sync now lets the hash be written.
    EXPECT_EQ(manager.UpdateScheme(SchemeInList), 0);
    EXPECT_EQ(service.RequestsTo("/list.plist").size(), 1u);
    ASSERT_TRUE(ReadWholeFile(StatFile(L"hash.xml"), hashFile));
    EXPECT_EQ(hashFile, "<hash><hash_list>new</hash_list></hash>");
}

}  // namespace
