/*
 * Tests HeadersForHost, which turns the device header text into the lines sent to one host. The
 * service host gets every line, any other host only the lines that do not identify the device, and
 * no empty line is left. Hosts are matched on name without case and on port, where no port counts
 * as 80.
 */
#include "ServiceTestSupport.h"

#include "core/Options.h"
#include "service/HeaderText.h"

namespace {

class HeaderTextTest : public ServiceTest {};

TEST_F(HeaderTextTest, ServiceGetsEveryLineButNoEmptyOne) {
    const std::wstring expected =
        L"hash:0123456789abcdef0123456789abcdef\r\ndeviceid:350123451234560\r\nosname:WindowsMobile"
        L"\r\nosversion:5.2.21234 21234.5.3.0\r\ndtype:PocketPC\r\nlangv:rus\r\nscreen:480x640\r\npversion:1.0";
    EXPECT_EQ(HeadersForHost(Host(), kDeviceHeaders), expected);
}

TEST_F(HeaderTextTest, OtherHostsGetOnlyTheLinesThatDoNotIdentify) {
    const std::wstring headers = std::wstring(kDeviceHeaders) + L"\r\nX-Form: 1\r\n";
    const std::wstring port = Host().substr(Host().find(L':'));
    const struct {
        std::wstring host;
        bool isService;
    } cases[] = {
        {Host(), true},
        {L"127.0.0.1" + port, true},
        {L"127.0.0.1", false},          // port 80
        {L"127.0.0.1:1", false},
        {L"pictures.example" + port, false},
        {L"", false},
    };
    for (const auto& c : cases) {
        const std::wstring sent = HeadersForHost(c.host, headers);
        EXPECT_EQ(sent.find(L"deviceid:") != std::wstring::npos, c.isService) << c.host;
        EXPECT_EQ(sent.find(L"hash:") != std::wstring::npos, c.isService) << c.host;
        EXPECT_NE(sent.find(L"X-Form: 1"), std::wstring::npos) << c.host;
        // No blank line may remain where identifying lines were taken out.
        EXPECT_EQ(sent.find(L"\r\n\r\n"), std::wstring::npos) << c.host;
    }
    // For a foreign host only the X-Form line is left, without its trailing CRLF.
    EXPECT_EQ(HeadersForHost(L"other.example", headers), L"X-Form: 1");
}

TEST_F(HeaderTextTest, HostNamesCompareWithoutCase) {
    GetOptions().SetServiceHost(L"Quillmarch.Example");
    EXPECT_EQ(HeadersForHost(L"quillmarch.example", L"hash:1"), L"hash:1");
    EXPECT_EQ(HeadersForHost(L"quillmarch.example:80", L"hash:1"), L"hash:1");
    // Another port makes it another host, so hash:1 is dropped.
    EXPECT_EQ(HeadersForHost(L"quillmarch.example:8080", L"hash:1"), L"");
}

}  // namespace
