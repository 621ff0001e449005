// The property-list reader and the import of a banner scheme into the
// advertising database: small schemes, each with what it must store.
#include "AdvMgrTestSupport.h"

#include "adv/PropertyList.h"
#include "adv/SchemeImport.h"
#include "core/TextUtils.h"

#include <gtest/gtest.h>

namespace {

// The single report expected whenever a scheme fails to parse or to be stored.
const wchar_t kSchemeError[] = L"Ошибки в схеме с рекламой.";

// One scheme built from banner dicts behind the chosen prologue, with a query on the advertising
// database and the rows it must return.
struct ImportCase {
    const char* name;
    std::vector<std::wstring> banners;
    PlistHead head;
    std::string query;  // on the advertising database
    std::vector<std::string> expected;
};

// Builds an AnimationStepN dict: the objects go inside the ObjectState array, then any further
// keys follow.
std::wstring Step(int index, const std::wstring& objects, const std::wstring& rest) {
    return L"<key>AnimationStep" + std::to_wstring(index) + L"</key><dict><key>ObjectState</key><array>" + objects +
           L"</array>" + rest + L"</dict>";
}

// One object state; a step needs at least one to be kept.
const std::wstring kObject = L"<dict><key>X</key><integer>1</integer><key>Y</key><integer>2</integer></dict>";

class SchemeImport : public AdvMgrTest {
protected:
    void SetUp() override {
        AdvMgrTest::SetUp();
        OpenAdvDatabase();
    }
    // The scheme text goes in as UTF-8 and is widened; the result is 1 when the scheme is stored
    // and 0 when it is not.
    int32_t Import(const std::string& scheme, int32_t kind = 2) {
        return ImportBannerScheme(BytesToWide(scheme, CP_UTF8), kind);
    }
};

TEST_F(SchemeImport, StoresWhatEachSchemeSays) {
    // Worked values: FrequencyTargetingPeriod 60 over count 3 gives 60 x 60 / 3 = 1200 in
    // DeltaTime. A period of 40000000 gives 40000000 x 60 = 2400000000, which passes INT32_MAX, so
    // 2147483647 is stored. Reals are kept per mille and cut, not rounded: 0.5, 1.5708 and 2
    // become 500, 1570 and 2000. X and Y are held to plus or minus 1000000, a NaN alpha becomes 0,
    // and rotate and size are held to the same bound after scaling.
    const std::vector<ImportCase> cases = {
        {"after a byte-order mark", {BannerDict(7)}, PlistHead::MarkAndDeclaration, "SELECT BannerID FROM Banners", {"7"}},
        {"a bare declaration", {BannerDict(7)}, PlistHead::Declaration, "SELECT BannerID FROM Banners", {"7"}},
        {"no declaration", {BannerDict(7)}, PlistHead::Bare, "SELECT BannerID FROM Banners", {"7"}},
        {"first key not BannerID",
         {L"<key>BannerKind</key><integer>2</integer>" + BannerDict(8), BannerDict(9)},
         PlistHead::MarkAndDeclaration, "SELECT BannerID FROM Banners", {"9"}},
        {"BannerKind 0 takes BannerType",
         {BannerDict(1, L"<key>BannerKind</key><integer>0</integer><key>BannerType</key><integer>2</integer>")},
         PlistHead::MarkAndDeclaration, "SELECT nBannerKind FROM Banners", {"2"}},
        {"ShowForBanner 0 is no limit", {BannerDict(1, L"<key>ShowForBanner</key><integer>0</integer>")},
         PlistHead::MarkAndDeclaration, "SELECT nShowForBanner FROM ShortBanners", {"-1"}},
        {"three shows an hour",
         {BannerDict(1, L"<key>FrequencyTargetingCount</key><integer>3</integer>"
                        L"<key>FrequencyTargetingPeriod</key><integer>60</integer>")},
         PlistHead::MarkAndDeclaration, "SELECT DeltaTime FROM ShortBanners", {"1200"}},
        {"two pages", {BannerDict(1, PlistString(L"UserTargeting", L"12,15"))}, PlistHead::MarkAndDeclaration,
         "SELECT StatPage FROM StatPageT ORDER BY ID", {"12", "15"}},
        {"no pages is every page", {BannerDict(1)}, PlistHead::MarkAndDeclaration, "SELECT StatPage FROM StatPageT",
         {"0"}},
        {"a trailing comma", {BannerDict(1, PlistString(L"UserTargeting", L"12,"))}, PlistHead::MarkAndDeclaration,
         "SELECT StatPage FROM StatPageT ORDER BY ID", {"12", "0"}},
        {"reals per mille",
         {BannerDict(1, L"<key>Animation</key><dict>" +
                            Step(0, L"<dict><key>Alpha</key><real>0.5</real><key>Rotate</key><real>1.5708</real>"
                                    L"<key>Size</key><real>2</real></dict>",
                                 L"") +
                            L"</dict>")},
         PlistHead::MarkAndDeclaration, "SELECT fAlpha || ' ' || fRotate || ' ' || fSize FROM Objects",
         {"500.0 1570.0 2000.0"}},
        {"values beyond any screen or scale are clamped",
         {BannerDict(1, L"<key>Animation</key><dict>" +
                            Step(0, L"<dict><key>X</key><integer>2147483647</integer><key>Y</key><integer>-9999999"
                                    L"</integer><key>Alpha</key><real>nan</real><key>Rotate</key><real>-3e9</real>"
                                    L"<key>Size</key><real>5e6</real></dict>",
                                 L"") +
                            L"</dict>")},
         PlistHead::MarkAndDeclaration,
         "SELECT nX || ' ' || nY || ' ' || fAlpha || ' ' || fRotate || ' ' || fSize FROM Objects",
         {"1000000 -1000000 0.0 -1000000.0 1000000.0"}},
        {"a long frequency period does not wrap",
         {BannerDict(1, L"<key>FrequencyTargetingCount</key><integer>1</integer>"
                        L"<key>FrequencyTargetingPeriod</key><integer>40000000</integer>")},
         PlistHead::MarkAndDeclaration, "SELECT DeltaTime FROM ShortBanners", {"2147483647"}},
        {"steps until one has no objects",
         {BannerDict(1, L"<key>Animation</key><dict>" + Step(0, kObject, L"") + Step(1, kObject, L"") +
                            L"<key>AnimationStep2</key><dict></dict>" + Step(3, kObject, L"") + L"</dict>")},
         PlistHead::MarkAndDeclaration, "SELECT IDAnimation FROM Animations ORDER BY AnimID", {"0", "1"}},
        {"next steps: a loop, none and a decimal one",
         {BannerDict(1, L"<key>Animation_L</key><dict>" +
                            Step(0, kObject, PlistString(L"NextAnimation", L"AnimationStep010") +
                                                 L"<key>AnimationTime</key><integer>3</integer>") +
                            Step(1, kObject, PlistString(L"NextAnimation", L"")) +
                            Step(2, kObject, PlistString(L"NextAnimation", L"AnimationStep0")) + L"</dict>")},
         PlistHead::MarkAndDeclaration,
         "SELECT isPortrait || ' ' || nNextAnimation || ' ' || nAnimationTime FROM Animations ORDER BY AnimID",
         {"0 10 3", "0 -1 0", "0 0 0"}},
        {"graphics actions",
         {BannerDict(1, L"<key>GraphicsElement</key><array><dict>" + PlistString(L"ActionURL", L"close") +
                            L"<key>ActionID</key><integer>5</integer></dict><dict>" +
                            PlistString(L"SourceURL", L"http://a/p.png") + L"</dict><dict>" +
                            PlistString(L"ActionURL", L"tel:123") +
                            L"<key>ActionID</key><integer>1</integer></dict></array>")},
         PlistHead::MarkAndDeclaration, "SELECT nActionID || ' ' || szSourceURL FROM Graphs ORDER BY ID",
         {"-2 ", "-1 http://a/p.png", "1 "}},
        {"dates as written",
         {BannerDict(1, PlistString(L"ShowBannerBeginDate", L"2026-12-01T10:00") +
                            PlistString(L"CampaignEndDate", L"2027-01-31T23:59:00Z"))},
         PlistHead::MarkAndDeclaration, "SELECT ShowBannerBeginDate || '|' || ShowBannerEndDate || '|' || CampaignEndDate "
         "FROM ShortBanners", {"2026-12-01T10:00||2027-01-31T23:59:00Z"}},
    };
    // A banner dict whose first key is not BannerID is dropped. BannerKind 0 takes BannerType, and
    // ShowForBanner 0 is stored as -1. An empty UserTargeting, or an empty entry after a trailing
    // comma, stores page 0. Steps are read up to the first one without objects. NextAnimation
    // names a step by its decimal number, and an empty one means -1. The URL "close" gives action
    // -2 whatever ActionID says, while a missing ActionID gives -1. Dates are stored as written,
    // and a missing one as empty.
    for (const ImportCase& item : cases) {
        SCOPED_TRACE(item.name);
        // Clears the banners of scheme type 2, the kind Import uses, so each query sees only the
        // current case's rows.
        GetDbManager()->DeleteSchemeBanners(2);
        EXPECT_EQ(Import(SchemePlist(item.banners, item.head)), 1);
        EXPECT_EQ(AdvColumn(item.query), item.expected);
        // None of these schemes may produce a report.
        EXPECT_TRUE(reports.Reports().empty());
    }
}

// An unterminated document gives the parse report; a well-formed one without a Banners key returns
// 0 quietly and stores nothing.
TEST_F(SchemeImport, ATextThatDoesNotParseIsReportedAndOneWithoutBannersIsNot) {
    EXPECT_EQ(Import("<plist><dict><key>Banners</key><array><dict>"), 0);
    EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{kSchemeError});
    reports.Clear();
    EXPECT_EQ(Import("<?xml version=\"1.0\"?><plist><dict><key>Other</key><string>x</string></dict></plist>"), 0);
    EXPECT_TRUE(reports.Reports().empty());
    EXPECT_TRUE(AdvColumn("SELECT BannerID FROM Banners").empty());
}

TEST_F(SchemeImport, ADuplicateBannerIsSkippedAndTheRestStored) {
    EXPECT_EQ(Import(SchemePlist({BannerDict(4), BannerDict(4, PlistString(L"UserTargeting", L"9")), BannerDict(5)})),
              1);
    EXPECT_EQ(AdvColumn("SELECT BannerID FROM Banners ORDER BY ID_B"), (std::vector<std::string>{"4", "5"}));
    // The second copy of banner 4 is dropped whole: its UserTargeting page 9 never reaches
    // StatPageT, which holds page 0 for banners 4 and 5.
    EXPECT_EQ(AdvColumn("SELECT StatPage FROM StatPageT ORDER BY ID"), (std::vector<std::string>{"0", "0"}));
}

// However often a scheme repeats its banners, it sends one report: a queue
// of reports would drop the reports behind a hundred of them.
TEST_F(SchemeImport, RepeatedBannersAreToldInOneReportWithTheirCount) {
    // The fixed start of the repeat report, compared as written.
    const std::wstring text = L"Ошибка. В схеме рекаламы обнаружено повторение Id баннера: ";
    // A hundred copies of banner 4: one is stored and 99 are repeats.
    std::vector<std::wstring> hundred(100, BannerDict(4));
    std::vector<std::wstring> twelve;
    // Twelve ids, each given twice: twelve are stored and there are twelve repeats.
    for (int32_t id = 1; id <= 12; ++id) twelve.insert(twelve.end(), 2, BannerDict(id));
    std::wstring twelveNamed;
    // The report names only the first ten repeated banners, then ends with ", ..." and the count.
    for (int32_t id = 1; id <= 10; ++id) {
        twelveNamed += (id > 1 ? L", " : L"") + std::wstring(L"(BannerID =") + std::to_wstring(id) + L", Тип схемы =2)";
    }
    const struct {
        const char* name;
        std::vector<std::wstring> banners;
        std::wstring report;
        size_t stored;
    } cases[] = {
        {"one repeat", {BannerDict(4), BannerDict(4), BannerDict(5)}, text + L"(BannerID =4, Тип схемы =2)", 2},
        {"a hundred copies", hundred, text + L"(BannerID =4, Тип схемы =2); повторов: 99", 1},
        {"two of twelve", twelve, text + twelveNamed + L", ...; повторов: 12", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.Clear();
        EXPECT_EQ(ImportBannerScheme(BytesToWide(SchemePlist(c.banners), CP_UTF8), 2, true), 1);
        EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{c.report});
        EXPECT_EQ(AdvColumn("SELECT BannerID FROM Banners").size(), c.stored);
    }
}

// PlistGetString follows a slash-separated path. A string value ends the walk early, so the rest
// of "name/ignored" is not read. Integers and reals come back as their text. Keys from both dicts
// under the repeated key "inner" are found. Inside an array, the first dict holding the key
// answers. A path ending at a dict or at <true/>, or an empty path, gives an empty string.
TEST(PropertyList, PathsThroughValuesDictsAndArrays) {
    const std::wstring text =
        L"<dict><key>name</key><string>top</string>"
        L"<key>inner</key><dict><key>deep</key><integer>5</integer></dict>"
        L"<key>list</key><array><dict><key>other</key><string>o</string></dict>"
        L"<dict><key>wanted</key><string>second</string></dict><string>not a dict</string></array>"
        L"<key>flag</key><true/><key>inner</key><dict><key>more</key><real>1.5</real></dict>"
        L"<key>lonely</key></dict>";
    PlistDict dict;
    ASSERT_EQ(ParsePlistDict(XmlNodeHandle::ParseText(text), dict), 1);
    EXPECT_EQ(PlistGetString(dict, L"name/ignored"), L"top");
    EXPECT_EQ(PlistGetString(dict, L"inner/deep"), L"5");
    EXPECT_EQ(PlistGetString(dict, L"inner/more"), L"1.5");
    EXPECT_EQ(PlistGetString(dict, L"list/wanted"), L"second");
    EXPECT_EQ(PlistGetString(dict, L"inner"), L"");
    EXPECT_EQ(PlistGetString(dict, L"flag"), L"");
    EXPECT_EQ(PlistGetString(dict, L""), L"");
    // PlistGetArray keeps every item, storing a non-dict one as a dict with no values. It gives an
    // empty array for a key whose value is not an array.
    EXPECT_EQ(PlistGetArray(dict, L"list").size(), 3u);
    EXPECT_TRUE(PlistGetArray(dict, L"list").back().values.empty());
    EXPECT_TRUE(PlistGetArray(dict, L"name").empty());
    // A key with no value after it is not stored.
    EXPECT_EQ(dict.values.count(L"lonely"), 0u);
    PlistDict none;
    // An empty node handle parses to 0.
    EXPECT_EQ(ParsePlistDict(XmlNodeHandle(), none), 0);
}

}  // namespace

namespace {

// A banner whose ID is written as raw text, so values that are not valid ids can be put in.
std::wstring BannerWithIdText(const std::wstring& id) {
    return L"<key>BannerID</key><integer>" + id + L"</integer>";
}

// The advertising database's file through a second connection.
void ExecuteOnAdvFile(const std::wstring& path, const std::string& sql) {
    // A connection of its own, separate from the program's, which sees the change through the
    // file.
    SqliteDb db;
    db.Open(path);
    db.Execute(sql);
    db.Close();
}

TEST_F(SchemeImport, BannersWhoseIdsAreNoIdsAreLeftOutWithOneReport) {
    std::vector<std::wstring> banners = {BannerDict(3)};
    // The six values are zero, a negative, empty, non-numeric, "con" and one past INT32_MAX. All
    // six are left out, only banner 3 is stored, and a single report gives the count.
    for (const wchar_t* id : {L"0", L"-5", L"", L"abc", L"con", L"2147483648"}) banners.push_back(BannerWithIdText(id));
    EXPECT_EQ(Import(SchemePlist(banners)), 1);
    EXPECT_EQ(AdvColumn("SELECT BannerID FROM Banners"), std::vector<std::string>{"3"});
    EXPECT_EQ(reports.Reports(),
              std::vector<std::wstring>{L"Ошибка в xml в ф-ии ImportBannerScheme: записей с неверным ID: 6"});
}

// A raw zero byte would have the receive path of a memory reply splice the
// banner's text; a scheme with one is refused like one that does not parse,
// and the scheme stored before stays.
TEST_F(SchemeImport, AZeroByteRefusesTheSchemeAndKeepsTheOldOne) {
    // A scheme with banner 1 is stored first, so a refusal can be seen by its survival.
    ASSERT_EQ(Import(SchemePlist({BannerDict(1)})), 1);
    const std::string scheme = SchemePlist({BannerDict(2, PlistString(L"bannerhtml1", L"<b>one</b> and two"))});
    // Inside a banner's text, and after the property list's end, where a
    // parser that stops at the zero would find a whole scheme.
    for (const size_t at : {scheme.find("one"), scheme.size()}) {
        std::string damaged = scheme;
        // The length 8 makes the string hold the zero byte and "<junk/>" after it; built from the
        // literal alone it would stop at the zero.
        damaged.insert(at, std::string("\0<junk/>", 8));
        reports.Clear();
        EXPECT_EQ(Import(damaged), 0) << at;
        EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{kSchemeError}) << at;
        EXPECT_EQ(AdvColumn("SELECT BannerID FROM Banners"), std::vector<std::string>{"1"}) << at;
    }
}

// The new scheme replaces the old one in one transaction: a failure half-way
// leaves the old one whole, and a success leaves only the new one.
TEST_F(SchemeImport, TheOldSchemeStaysUntilTheNewOneIsWhole) {
    ASSERT_EQ(Import(SchemePlist({BannerDict(1), BannerDict(2)})), 1);
    // The trigger aborts any insert into Graphs whose source URL is "bad", so the import fails at
    // banner 8 after banner 7 has gone in.
    ExecuteOnAdvFile(StatFile(L"advdatabase.db"),
                     "CREATE TRIGGER RefuseBad BEFORE INSERT ON Graphs WHEN NEW.szSourceURL = 'bad' "
                     "BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    const std::wstring bad =
        L"<key>GraphicsElement</key><array><dict>" + PlistString(L"SourceURL", L"bad") + L"</dict></array>";
    EXPECT_EQ(Import(SchemePlist({BannerDict(7), BannerDict(8, bad)})), 0);
    EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{kSchemeError});
    // Banners 1 and 2 are still there, and banner 7, written before the failure, is not: the whole
    // import was rolled back.
    EXPECT_EQ(AdvColumn("SELECT BannerID FROM Banners ORDER BY BannerID"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(AdvColumn("SELECT count(*) FROM ShortBanners"), std::vector<std::string>{"2"});

    // With the trigger still in place, a scheme with no "bad" URL is taken; banners 1 and 2 are
    // gone and only 7 and 9 remain.
    EXPECT_EQ(Import(SchemePlist({BannerDict(7), BannerDict(9)})), 1);
    EXPECT_EQ(AdvColumn("SELECT BannerID FROM Banners ORDER BY BannerID"), (std::vector<std::string>{"7", "9"}));
    EXPECT_EQ(AdvColumn("SELECT count(*) FROM ShortBanners"), std::vector<std::string>{"2"});
}

}  // namespace
