// The sample service over HTTP: every reply carries the frame the program
// checks, pictures come in the formats and sizes asked for, error reports
// are recorded and logged, and the control requests steer it.
#include "SampleTestSupport.h"

#include "PictureFiles.h"
#include "core/ReplyFrameErrors.h"
#include "core/ReplyReading.h"
#include "service/FormEncoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

const std::string kService = "/services/WinMobile.svc/";

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

uint32_t BigEndian(const std::string& bytes, size_t at, size_t size) {
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Width and height from a PNG header or a JPEG frame header; 0 x 0 when
// the bytes are neither.
std::pair<uint32_t, uint32_t> PictureSize(const std::string& bytes) {
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && bytes.size() > 24) {
        return {BigEndian(bytes, 16, 4), BigEndian(bytes, 20, 4)};
    }
    if (bytes.compare(0, 2, "\xFF\xD8") != 0) return {0, 0};
    for (size_t at = 2; at + 9 < bytes.size();) {
        const unsigned char marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker >= 0xC0 && marker <= 0xC2) return {BigEndian(bytes, at + 7, 2), BigEndian(bytes, at + 5, 2)};
        at += 2 + BigEndian(bytes, at + 2, 2);
    }
    return {0, 0};
}

TEST(SampleServing, EveryServiceReplyCarriesACleanFrame) {
    SampleService service;
    const std::vector<std::wstring> requests = {
        L"GetNewsAllShort/1", L"GetNewsAllShort/3", L"GetNewsAllShort/7", L"GetNewsAllShort/5", L"GetRubrics",
        L"GetDocsByRubric/1", L"GetActiveTemes", L"GetDocsForTheme/14", L"GetCurrentIssues", L"GetDocsByIssue/103",
        L"GetEventGallery", L"GetPhotoGallery/503", L"GetPhotoGallery/2034",
        L"GetDocsByDocIdList/1001;1002;1003;1004;1005",
        L"SearchDocs/%e2/20240517/20240517/1/", L"GetPublishingListForSearch", L"GetCurrentHashes", L"version",
        L"Getcss", L"GetHelp", L"GetAdvUrls"};
    for (const std::wstring& request : requests) {
        const HttpAnswer answer = HttpExchange(service.Port(), "GET", kService + Narrow(request));
        EXPECT_EQ(200, answer.status) << Narrow(request);
        // The client retries a reply without the empty error element.
        EXPECT_NE(std::string::npos, answer.body.find("<Errors/>")) << Narrow(request);
        const XmlNodeHandle reply = ParseCleanReplyBytes(answer.body);
        EXPECT_FALSE(reply.IsEmpty()) << Narrow(request);
        EXPECT_FALSE(ReplyFrameHasErrors(reply)) << Narrow(request);
        for (const char* placeholder : {"{host}", "{counter", "{document:", "-counters}", "{articles}",
                                        "{search-results}", "{cmdsignal}", "{article-"}) {
            EXPECT_EQ(std::string::npos, answer.body.find(placeholder)) << Narrow(request) << ": " << placeholder;
        }
    }
    EXPECT_EQ(requests.size(), service.Requests().size());
}

TEST(SampleServing, UnknownRequestsGetNotFound) {
    SampleService service;
    // Article 1006 has no picture and no gallery of its own.
    for (const std::string& target : {kService + "GetDocsByRubric/abc", kService + "GetDocsByRubric/99",
                                     kService + "GetPhotoGallery/2006", kService + "GetWeather",
                                     std::string("/pictures/../data/rubrics.xml"),
                                     std::string("/adv/../advurls.xml"), std::string("/adv/scheme-doc.xml"),
                                     std::string("/pictures/monster-1.jpg"), std::string("/pictures/thumb-1.gif"),
                                     std::string("/elsewhere")}) {
        EXPECT_EQ(404, HttpExchange(service.Port(), "GET", target).status) << target;
    }
}

TEST(SampleServing, PicturesComeInTheFormatAndSizeOfTheirKind) {
    SampleService service;
    const struct {
        const char* name;
        const char* type;
        uint32_t width;
        uint32_t height;
    } kPictures[] = {{"thumb-1001.jpg", "image/jpeg", 80, 60},     {"rubric-3.png", "image/png", 240, 80},
                     {"cover-101.png", "image/png", 120, 100},    {"photo-501-2.jpg", "image/jpeg", 640, 480},
                     {"photothumb-501-2.jpg", "image/jpeg", 100, 75}, {"inline-1034.png", "image/png", 200, 150},
                     {"inline-1034-2.png", "image/png", 200, 150}};
    for (const auto& picture : kPictures) {
        const HttpAnswer answer = HttpExchange(service.Port(), "GET", std::string("/pictures/") + picture.name);
        ASSERT_EQ(200, answer.status) << picture.name;
        EXPECT_NE(std::string::npos, answer.headers.find(std::string("Content-Type: ") + picture.type));
        EXPECT_EQ(std::make_pair(picture.width, picture.height), PictureSize(answer.body)) << picture.name;
    }
    // Drawn once: the same picture comes back byte for byte.
    EXPECT_EQ(HttpExchange(service.Port(), "GET", "/pictures/thumb-1001.jpg").body,
              HttpExchange(service.Port(), "GET", "/pictures/thumb-1001.jpg").body);
}

// The issue row draws the left half of a cover when selected and the right
// half otherwise, the bottom rows that fit (50 at 96 dpi), keyed by the
// top-left pixel: a whole picture there showed two cut halves of one cover.
TEST(SampleServing, IssueCoversHoldTheRowsTwoLooksOnTheKeyColour) {
    SampleService service;
    const HttpAnswer answer = HttpExchange(service.Port(), "GET", "/pictures/cover-101.png");
    ASSERT_EQ(200, answer.status);
    TempFolder folder;
    ASSERT_TRUE(WriteBytes(folder.File(L"cover.png"), answer.body));
    TestPixels cover;
    ASSERT_TRUE(ReadPicture(folder.File(L"cover.png"), cover));
    ASSERT_EQ(cover.width, 120u);
    const uint32_t key = cover.At(0, 0);
    EXPECT_EQ(key, 0xFFFF00FFu);
    const uint32_t half = cover.width / 2;
    bool looksDiffer = false;
    for (uint32_t look = 0; look < 2; ++look) {
        SCOPED_TRACE(look == 0 ? "selected" : "normal");
        size_t above = 0;
        size_t below = 0;
        for (uint32_t y = 0; y < cover.height; ++y) {
            for (uint32_t x = look * half; x < (look + 1) * half; ++x) {
                if (cover.At(x, y) == key) continue;
                (y < cover.height - 50 ? above : below) += 1;
            }
        }
        EXPECT_EQ(above, 0u);  // nothing the rows of a small screen would cut
        EXPECT_GT(below, half * 20);  // a cover, not a few stray pixels
        // Each look keeps key colour on both sides of its cover.
        EXPECT_EQ(cover.At(look * half + 1, cover.height - 10), key);
        EXPECT_EQ(cover.At((look + 1) * half - 2, cover.height - 10), key);
    }
    for (uint32_t y = cover.height - 50; y < cover.height; ++y) {
        for (uint32_t x = 0; x < half; ++x) looksDiffer |= cover.At(x, y) != cover.At(x + half, y);
    }
    EXPECT_TRUE(looksDiffer);
}

TEST(SampleServing, PictureAddressesInTheDataPointAtTheServiceItself) {
    SampleService service;
    const std::string reply = service.Reply(L"GetNewsAllShort/1");
    EXPECT_NE(std::string::npos, reply.find("http://" + Narrow(service.Address()) + "/pictures/thumb-"));
    const std::string photos = service.Reply(L"GetPhotoGallery/502");
    const size_t begin = photos.find("<PicBig>http://") + 15;
    const std::string address = photos.substr(begin, photos.find("</PicBig>") - begin);
    const std::string target = address.substr(address.find('/'));
    EXPECT_EQ(200, HttpExchange(service.Port(), "GET", target).status) << address;
}

TEST(SampleServing, ErrorReportsAreRecordedAndLogged) {
    TempFolder folder;
    SampleService service;
    service.SetErrorLogFile(folder.File(L"errors.log"));
    const std::wstring text = L"Ошибка в xml в ф-ии UpdateNews: it's 100% & more";
    // The body as the program posts it.
    const std::string body = "Errordata=" + Narrow(FormValue(text));
    EXPECT_EQ(200, HttpExchange(service.Port(), "POST", kService + "SendErrors", body).status);
    EXPECT_EQ(405, HttpExchange(service.Port(), "GET", kService + "SendErrors").status);
    EXPECT_EQ(std::vector<std::wstring>{text}, service.ErrorReports());
    std::ifstream log(std::filesystem::path(folder.File(L"errors.log")), std::ios::binary);
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, logged.find("UpdateNews: it's 100% & more\n"));
}

TEST(SampleServing, ControlRequestsSwitchTheVariantAndTheCommandSignal) {
    SampleService service;
    auto commandSignal = [&] {
        return ElementNumber(ParseCleanReplyBytes(service.Reply(L"version")).ChildByPath(L"Body/CmdSignal"));
    };
    EXPECT_EQ(0, commandSignal());
    service.SetCommandSignal(2);
    EXPECT_EQ(2, commandSignal());
    EXPECT_EQ(200, HttpExchange(service.Port(), "GET", "/sample/cmdsignal/1").status);
    EXPECT_EQ(1, commandSignal());

    EXPECT_EQ(200, HttpExchange(service.Port(), "GET", "/sample/variant/changed").status);
    EXPECT_EQ(L"changed", service.Variant());
    EXPECT_EQ(404, HttpExchange(service.Port(), "GET", "/sample/variant/..%5cdata").status);
    EXPECT_EQ(L"changed", service.Variant());
    EXPECT_EQ(200, HttpExchange(service.Port(), "GET", "/sample/variant/base").status);
    EXPECT_EQ(L"", service.Variant());

    EXPECT_EQ(404, HttpExchange(service.Port(), "GET", "/sample/stop").status);
    bool stopped = false;
    service.SetStopHandler([&] { stopped = true; });
    EXPECT_EQ(200, HttpExchange(service.Port(), "GET", "/sample/stop").status);
    EXPECT_TRUE(stopped);
}

TEST(SampleServing, StyleSheetAndHelpAreWhatTheProgramStores) {
    SampleService service;
    const std::wstring styles = ElementText(ParseCleanReplyBytes(service.Reply(L"Getcss")).ChildByName(L"Body"));
    EXPECT_EQ(0u, styles.find(L"<style"));
    EXPECT_NE(std::wstring::npos, styles.find(L".lsttitle {"));
    // The program keeps the sheet up to its last ">".
    EXPECT_EQ(styles.size() - 1, styles.rfind(L'>'));
    const std::wstring help =
        ElementText(ParseCleanReplyBytes(service.Reply(L"GetHelp")).ChildByPath(L"Body/HelpHTML"));
    EXPECT_EQ(0u, help.find(L"<html>"));
    const XmlNodeHandle publications =
        ParseCleanReplyBytes(service.Reply(L"GetPublishingListForSearch")).ChildByPath(L"Body/Publishings");
    EXPECT_EQ(3, publications.ChildCount());
}

}  // namespace
