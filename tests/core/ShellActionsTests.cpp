/*
 * Checks the shell helpers without launching anything. The fixture loads a one-language string
 * table into the shared table and builds a DeviceSettingsFile in recording mode. Each test then
 * compares the recorded lines with the lines it expects. A recorded line holds the call name, its
 * target and its arguments, separated by tabs. OpenUrl, OpenInBrowser, SendSms and MakePhoneCall
 * are checked for which inputs they pass on and how they rewrite them; for calls, the tests also
 * check which message box the user sees.
 */
#include "core/ShellActions.h"

#include "core/StringTable.h"

#include "DeviceSettingsFile.h"
#include "MessageBoxWatcher.h"
#include "PictureFiles.h"

#include <gtest/gtest.h>

namespace {

// "Невозможно совершить звонок."
const wchar_t kCallFailed[] =
    L"\u041d\u0435\u0432\u043e\u0437\u043c\u043e\u0436\u043d\u043e \u0441\u043e\u0432\u0435\u0440"
    L"\u0448\u0438\u0442\u044c \u0437\u0432\u043e\u043d\u043e\u043a.";
// "Квиллмарч"
const wchar_t kTitle[] = L"\u041a\u0432\u0438\u043b\u043b\u043c\u0430\u0440\u0447";

// The language table holds a title; requests are recorded, not carried out.
class ShellActionsTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string languages =
            "\xEF\xBB\xBF<languages><language id=\"0\"><title>"
            "\xD0\x9A\xD0\xB2\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xBC\xD0\xB0\xD1\x80\xD1\x87"
            "</title></language></languages>";
        // A fatal failure here skips the test body, so no test runs against an unwritten language
        // file.
        ASSERT_TRUE(WriteBytes(folder_.File(L"languages.dat"), languages));
        GetStringTable().SetFile(folder_.File(L"languages.dat"));
        // SetFile only names the file; the title becomes available only once LoadLanguage reads
        // language id 0 from it.
        GetStringTable().LoadLanguage(0);
    }
    void TearDown() override {
        // Loading from a file that is never written leaves the shared table without this fixture's
        // title, so later tests do not inherit it.
        GetStringTable().SetFile(folder_.File(L"none.dat"));
        GetStringTable().LoadLanguage(0);
    }

    TempFolder folder_;
    // Building the settings from Recording() is what makes the helpers log their requests for
    // Recorded() instead of carrying them out.
    DeviceSettingsFile settings_{DeviceSettingsFile::Recording()};
};

TEST_F(ShellActionsTest, AppTitleIsTheLanguageTablesTitle) {
    EXPECT_EQ(GetAppTitle(), kTitle);
}

TEST_F(ShellActionsTest, OpenUrlOpensWebAndMailAddressesThroughTheShell) {
    const struct {
        const wchar_t* address;
        const wchar_t* opened;
    } cases[] = {
        {L"http://example.org/news?id=5&p=2", L"http://example.org/news?id=5&p=2"},
        {L"HTTPS://example.org/", L"HTTPS://example.org/"},
        {L"mailto:desk@example.org?subject=Hi there", L"mailto:desk@example.org?subject=Hi%20there"},
        // The mail program gets the recipients, subject and body only.
        {L"mailto:desk@example.org?attach=C:\\secret.db&Subject=Hi&cc=x@example.org&body=Text&bcc=y@example.org",
         L"mailto:desk@example.org?Subject=Hi&body=Text"},
        {L"mailto:desk@example.org?to=other@example.org", L"mailto:desk@example.org"},
        {L"maps.example.org/?ll=55.75,37.61", L"http://maps.example.org/?ll=55.75,37.61"},
        // Quotes and blanks cannot end the address on a command line.
        {L"http://example.org/\" -new \"c:\\x", L"http://example.org/%22%20-new%20%22c:\\x"},
    };
    std::vector<std::wstring> expected;
    for (const auto& c : cases) {
        EXPECT_TRUE(OpenUrl(c.address)) << c.address;
        // Each opened address is recorded with an empty arguments field, hence the trailing tab.
        expected.push_back(std::wstring(L"ShellExecuteEx\t") + c.opened + L"\t");
    }
    EXPECT_EQ(settings_.Recorded(), expected);
}

TEST_F(ShellActionsTest, OpenUrlRefusesEverythingElse) {
    const wchar_t* refused[] = {
        L"file:///C:/windows/system32/calc.exe", L"C:\\Windows\\notepad.exe", L"\\Windows\\tmail.exe",
        L"javascript:alert(1)", L"", L"www.example.org", L"httpx://example.org", L"http:/example.org",
        L"tel:+74951234567", L"Maps.example.org",
    };
    for (const wchar_t* address : refused) EXPECT_FALSE(OpenUrl(address)) << address;
    // A refused address launches nothing at all, not even a failed attempt.
    EXPECT_TRUE(settings_.Recorded().empty());
}

TEST_F(ShellActionsTest, BrowserTakesOnlyWebAddresses) {
    EXPECT_TRUE(OpenInBrowser(L"http://example.org/services/windistr/Install.CAB"));
    EXPECT_FALSE(OpenInBrowser(L"mailto:desk@example.org"));
    EXPECT_FALSE(OpenInBrowser(L"file:///C:/windows/notepad.exe"));
    // The browser is started with CreateProcessW, with the address as its whole command line;
    // mailto and file addresses are refused here.
    EXPECT_EQ(settings_.Recorded(),
              (std::vector<std::wstring>{
                  L"CreateProcessW\t\\Windows\\iexplore.exe\thttp://example.org/services/windistr/Install.CAB"}));
}

TEST_F(ShellActionsTest, SmsGoesToTheMessagingProgramOnlyForPlainNumbers) {
    SendSms(L"+7 916 1234567");
    SendSms(L"*100#");
    SendSms(L"123\" -attach \"C:\\secret.txt");
    SendSms(L"12-34");
    SendSms(L"abc");
    // Only the first two numbers reach the messaging program, each quoted after -to. The number
    // with a quote, the one with a hyphen and the letters are dropped without any message.
    EXPECT_EQ(settings_.Recorded(),
              (std::vector<std::wstring>{
                  L"ShellExecuteEx\t\\Windows\\tmail.exe\t-service \"SMS\" -to \"+7 916 1234567\" ",
                  L"ShellExecuteEx\t\\Windows\\tmail.exe\t-service \"SMS\" -to \"*100#\" "}));
}

TEST_F(ShellActionsTest, PhoneCallGoesToThePhoneLibraryWithTheTitle) {
    MessageBoxWatcher boxes;
    // A hyphen, brackets and a dot are accepted in a phone number, unlike in SendSms.
    MakePhoneCall(L"+7 (495) 123-45.67");
    EXPECT_EQ(settings_.Recorded(),
              (std::vector<std::wstring>{std::wstring(L"PhoneMakeCall\t+7 (495) 123-45.67\t") + kTitle}));
    // A successful call shows no message box.
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(ShellActionsTest, WithoutAPhoneOrWithAMalformedNumberTheUserIsTold) {
    const struct {
        const wchar_t* settings;
        const wchar_t* number;
    } cases[] = {
        {L"phone = absent", L"+74951234567"},
        {L"", L"123\" & calc"},
        {L"", L"call me"},
    };
    for (const auto& c : cases) {
        // The case's line goes before the recording text, so recording stays on while "phone =
        // absent" simulates a device without a phone.
        settings_.Rewrite(std::wstring(c.settings) + L"\n" + DeviceSettingsFile::Recording());
        std::vector<SeenMessageBox> seen;
        {
            // The watcher is scoped to one call, so each case sees only its own box.
            MessageBoxWatcher boxes;
            MakePhoneCall(c.number);
            seen = boxes.Seen();
        }
        ASSERT_EQ(seen.size(), 1u) << c.number;
        EXPECT_EQ(seen[0].caption, kTitle);
        EXPECT_EQ(seen[0].text, kCallFailed);
    }
    // No case reaches the phone library.
    EXPECT_TRUE(settings_.Recorded().empty());
}

}  // namespace
