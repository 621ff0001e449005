/*
 * Feeds the sample service's replies into the fixture's manager as an update-all pass would, and
 * talks to the service over a raw HTTP/1.0 socket. WideReply turns the service's UTF-8 bytes into
 * the wide text every importer call here receives. ImportAllLists merges the news, the three
 * catalogues and each list they name, then returns the due ids sorted and unique. ImportArticles
 * takes those ids and stores the full articles in batches. HttpExchange opens and closes its own
 * Winsock session on each call.
 */
#include "SampleTestSupport.h"

#include "core/TextUtils.h"

#include <winsock2.h>

#include <algorithm>

std::wstring SampleTest::WideReply(const std::wstring& request) const {
    return AnsiToWide(service.Reply(request), CP_UTF8);
}

std::vector<int32_t> SampleTest::ImportAllLists() {
    std::vector<int32_t> due;
    // The news of one, three and seven days, each merged in turn.
    for (const wchar_t* days : {L"1", L"3", L"7"}) {
        EXPECT_EQ(1, manager.UpdateNews(WideReply(std::wstring(L"GetNewsAllShort/") + days), &due)) << days;
    }
    EXPECT_EQ(1, manager.UpdateRubricList(WideReply(L"GetRubrics")));
    for (const int32_t id : service.CatalogueIds(L"GetRubrics")) {
        EXPECT_EQ(1, manager.UpdateRubric(WideReply(L"GetDocsByRubric/" + std::to_wstring(id)), id, &due)) << id;
    }
    EXPECT_EQ(1, manager.UpdateThemeList(WideReply(L"GetActiveTemes")));
    for (const int32_t id : service.CatalogueIds(L"GetActiveTemes")) {
        // UpdateTheme hands back the theme's counter, which must equal the service's counter for
        // that list.
        int32_t counter = 0;
        EXPECT_EQ(1, manager.UpdateTheme(WideReply(L"GetDocsForTheme/" + std::to_wstring(id)), id, counter, &due));
        EXPECT_EQ(service.Counter(L"GetDocsForTheme/" + std::to_wstring(id)), counter) << id;
    }
    EXPECT_EQ(1, manager.UpdateIssueList(WideReply(L"GetCurrentIssues")));
    for (const int32_t id : service.CatalogueIds(L"GetCurrentIssues")) {
        EXPECT_EQ(1, manager.UpdateIssue(WideReply(L"GetDocsByIssue/" + std::to_wstring(id)), id, &due)) << id;
    }
    // Several lists can mark the same article due. For example, {7, 3, 7} becomes {3, 7}.
    std::sort(due.begin(), due.end());
    due.erase(std::unique(due.begin(), due.end()), due.end());
    return due;
}

void SampleTest::ImportArticles(const std::vector<int32_t>& ids) {
    // Batches of five: twelve ids give requests of 5, 5 and 2 ids.
    for (size_t first = 0; first < ids.size(); first += 5) {
        std::wstring request = L"GetDocsByDocIdList/";
        for (size_t i = first; i < std::min(ids.size(), first + 5); ++i) {
            // Ids are joined by ';', with no separator before the first.
            if (i > first) request += L";";
            request += std::to_wstring(ids[i]);
        }
        EXPECT_EQ(1, manager.AddFullArticleToDB(WideReply(request), nullptr)) << request.c_str();
    }
}

HttpAnswer HttpExchange(uint16_t port, const std::string& method, const std::string& target,
                        const std::string& body, const std::string& headers) {
    HttpAnswer answer;
    WSADATA data;
    // If Winsock fails to start, the answer keeps status 0.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return answer;
    const SOCKET peer = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    std::string received;
    // A socket or connect failure leaves received empty, which ends in status 0 below.
    if (peer != INVALID_SOCKET && connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        // Under HTTP/1.0 the server closes the connection after replying, so the recv loop ends
        // when recv returns 0 or an error.
        std::string request = method + " " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n" + headers;
        // A POST always gets a length header, even with an empty body.
        if (!body.empty() || method == "POST") {
            request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n";
        }
        request += "\r\n" + body;
        send(peer, request.data(), static_cast<int>(request.size()), 0);
        char buffer[8192];
        for (int count; (count = recv(peer, buffer, sizeof(buffer), 0)) > 0;) received.append(buffer, size_t(count));
    }
    if (peer != INVALID_SOCKET) closesocket(peer);
    WSACleanup();
    const size_t headEnd = received.find("\r\n\r\n");
    // Anything not starting with "HTTP/" or lacking the blank line keeps status 0.
    if (received.compare(0, 5, "HTTP/") != 0 || headEnd == std::string::npos) return answer;
    // The status is read after the first space. For example, "HTTP/1.0 404 Not Found" gives 404.
    answer.status = std::atoi(received.c_str() + received.find(' ') + 1);
    answer.headers = received.substr(0, headEnd);
    answer.body = received.substr(headEnd + 4);
    return answer;
}
