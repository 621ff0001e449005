/*
 * Checks the about page's HTML and how info links are opened. AboutPageHtml gets a flag for
 * whether a page file exists, that file's bytes and a device id, and adds a small grey "ID:" block
 * only when the id is non-empty. OpenInfoLink is watched through a recording DeviceSettingsFile
 * that logs each device call it makes.
 */
#include "DeviceSettingsFile.h"

#include "core/TextUtils.h"
#include "ui/InfoPages.h"

#include <gtest/gtest.h>

namespace {

TEST(AboutPage, TheIdBlockComesOnlyWithADeviceId) {
    // The page file is read as code page 1251 bytes, so the expected text must come back as the
    // same wide string.
    const std::string file = WideToAnsi(L"<p>О программе</p>", 1251);
    EXPECT_EQ(AboutPageHtml(true, file, L""), L"<p>О программе</p>");
    EXPECT_EQ(AboutPageHtml(true, file, L"9f3c"),
              L"<p>О программе</p><br><br><span style=\"font-size:9pt;\"><font color=\"#666666\">ID:9f3c"
              L"</font></span>");
}

TEST(AboutPage, WithoutAFileTheBuiltInPageNamesTheProgramAndThePublisher) {
    const std::wstring page = AboutPageHtml(false, "", L"9f3c");
    EXPECT_NE(page.find(L"<img src=\"tlvlogo\">"), std::wstring::npos);
    EXPECT_NE(page.find(L"Norvale"), std::wstring::npos);
    EXPECT_NE(page.find(L"Квиллмарч"), std::wstring::npos);
    EXPECT_NE(page.find(L"http://www.example.com/"), std::wstring::npos);
    EXPECT_EQ(page.find(L"ID:"), std::wstring::npos);
}

// A "tel:" inside a query string doesn't dial: that link opens as a web address.
TEST(InfoLinks, OnlyALeadingTelCallsAndOnlyWebAndMailAddressesOpen) {
    DeviceSettingsFile device(DeviceSettingsFile::Recording());
    const struct {
        const wchar_t* link;
        const wchar_t* recorded;  // null: nothing
    } cases[] = {
        {L"tel:+74951234567", L"PhoneMakeCall\t+74951234567\t"},
        {L"http://a/?x=tel:1", L"ShellExecuteEx\thttp://a/?x=tel:1\t"},
        {L"mailto:desk@example.org", L"ShellExecuteEx\tmailto:desk@example.org\t"},
        {L"C:\\Windows\\notepad.exe", nullptr},
        {L"\\Windows\\tmail.exe", nullptr},
    };
    for (const auto& c : cases) {
        // Counting before each link lets all cases share one recorder; a null expectation means
        // the count must not grow.
        const size_t before = device.Recorded().size();
        OpenInfoLink(c.link);
        const std::vector<std::wstring> recorded = device.Recorded();
        if (c.recorded == nullptr) {
            EXPECT_EQ(recorded.size(), before) << c.link;
        } else {
            ASSERT_EQ(recorded.size(), before + 1) << c.link;
            // rfind at position 0 checks only that the entry starts with the expected text, so
            // anything after the last tab may differ.
            EXPECT_EQ(recorded.back().rfind(c.recorded, 0), 0u) << c.link << " -> " << recorded.back();
        }
    }
}

}  // namespace
