// The sample service over HTTP: every reply carries the frame the program
// checks, pictures come in the formats and sizes asked for, error reports
// are recorded and logged, and the control requests steer it.
#include "SampleTestSupport.h"

#include "PictureFiles.h"
#include "core/ReplyFrameErrors.h"
#include "core/ReplyReading.h"
#include "service/FormEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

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

// Each picture has the shape of the place the reader draws it in: list
// thumbnails and rubric pictures square, banners as the banner row; those
// drawn at their own size come at the scale of the screen the request's
// "screen" header names.
TEST(SampleServing, PicturesComeInTheFormatAndSizeOfTheirKindAndTheScreensScale) {
    SampleService service;
    const struct {
        const char* name;
        const char* type;
        uint32_t width;
        uint32_t height;
        bool scaled;
    } kPictures[] = {{"thumb-1001.jpg", "image/jpeg", 112, 112, false},
                     {"rubric-3.png", "image/png", 112, 112, false},
                     {"galthumb-501.jpg", "image/jpeg", 112, 112, false},
                     {"photothumb-501-2.jpg", "image/jpeg", 112, 112, false},
                     {"cover-101.png", "image/png", 80, 50, true},
                     {"banner-201.png", "image/png", 240, 60, true},
                     {"bannerl-201.png", "image/png", 320, 60, true},
                     {"htmlbanner-203.png", "image/png", 240, 60, false},
                     {"photo-501-2.jpg", "image/jpeg", 640, 480, false},
                     {"inline-1034.png", "image/png", 200, 150, false},
                     {"inline-1034-2.png", "image/png", 200, 150, false}};
    const struct {
        const char* header;
        uint32_t scale;
    } kScreens[] = {{"", 1}, {"screen:240x320\r\n", 1}, {"screen:480x640\r\n", 2}, {"screen:640x480\r\n", 2}};
    for (const auto& screen : kScreens) {
        for (const auto& picture : kPictures) {
            SCOPED_TRACE(std::string(picture.name) + " " + screen.header);
            const HttpAnswer answer =
                HttpExchange(service.Port(), "GET", std::string("/pictures/") + picture.name, "", screen.header);
            ASSERT_EQ(200, answer.status);
            EXPECT_NE(std::string::npos, answer.headers.find(std::string("Content-Type: ") + picture.type));
            const uint32_t scale = picture.scaled ? screen.scale : 1;
            EXPECT_EQ(std::make_pair(picture.width * scale, picture.height * scale), PictureSize(answer.body));
        }
    }
    // Drawn once: the same picture comes back byte for byte.
    EXPECT_EQ(HttpExchange(service.Port(), "GET", "/pictures/thumb-1001.jpg").body,
              HttpExchange(service.Port(), "GET", "/pictures/thumb-1001.jpg").body);
}

// The path (after the host) of the first address under the host in the
// text that holds the fragment; empty when there is none.
std::string PathNamedIn(const std::string& text, const std::string& host, const std::string& fragment) {
    const size_t at = text.find(fragment);
    if (at == std::string::npos) return std::string();
    const size_t start = text.rfind(host, at);
    const size_t end = text.find_first_of("<\"", at);
    if (start == std::string::npos || end == std::string::npos) return std::string();
    return text.substr(start + host.size(), end - start - host.size());
}

// The reader asks the service for its lists with its headers but fetches
// each picture at its own address, without the identifying headers when
// that host is not the service's (a proxy in between): an issue cover and
// the first list banner came at scale 1 then and stayed in the reader's
// cache so. The addresses that a reply names carry the reader's scale.
TEST(SampleServing, APictureComesAtTheScaleOfTheReaderWhoseReplyNamedIt) {
    SampleService service;
    const std::string host = "http://" + Narrow(service.Address());
    const struct {
        const char* screen;
        uint32_t scale;
    } readers[] = {{"screen:480x640\r\n", 2}, {"screen:640x480\r\n", 2}, {"screen:240x320\r\n", 1}};
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.screen);
        const std::string issues =
            HttpExchange(service.Port(), "GET", kService + "GetCurrentIssues", "", reader.screen).body;
        const std::string cover = PathNamedIn(issues, host, "cover-");
        ASSERT_FALSE(cover.empty());
        EXPECT_EQ(std::make_pair(80 * reader.scale, 50 * reader.scale),
                  PictureSize(HttpExchange(service.Port(), "GET", cover).body));

        const std::string config = HttpExchange(service.Port(), "GET", kService + "GetAdvUrls", "", reader.screen).body;
        const std::string scheme = PathNamedIn(config, host, "scheme-list");
        ASSERT_FALSE(scheme.empty());
        const std::string hash = PathNamedIn(config, host, "hash-list");
        ASSERT_FALSE(hash.empty());
        const std::string banner = PathNamedIn(HttpExchange(service.Port(), "GET", scheme).body, host, "banner-201");
        ASSERT_FALSE(banner.empty());
        EXPECT_EQ(std::make_pair(240 * reader.scale, 60 * reader.scale),
                  PictureSize(HttpExchange(service.Port(), "GET", banner).body));
        // A banner's link is no picture: the browser gets its own address.
        const std::string docScheme = PathNamedIn(config, host, "scheme-doc");
        ASSERT_FALSE(docScheme.empty());
        EXPECT_EQ(PathNamedIn(HttpExchange(service.Port(), "GET", docScheme).body, host, "landing"), "/adv/landing");
        // A reader of the other scale is told of another scheme, whose new
        // pictures it then fetches.
        const std::string otherHash = HttpExchange(service.Port(), "GET", reader.scale == 2 ? "/adv/hash-list.xml"
                                                                                          : "/adv/2x/hash-list.xml").body;
        EXPECT_NE(HttpExchange(service.Port(), "GET", hash).body, otherHash);
    }
}

// Decoded pixels of a picture the service serves for that screen header.
TestPixels ServedPicture(SampleService& service, const std::string& name, const std::string& header) {
    TestPixels pixels;
    const HttpAnswer answer = HttpExchange(service.Port(), "GET", "/pictures/" + name, "", header);
    EXPECT_EQ(200, answer.status) << name;
    TempFolder folder;
    EXPECT_TRUE(WriteBytes(folder.File(L"picture"), answer.body));
    EXPECT_TRUE(ReadPicture(folder.File(L"picture"), pixels)) << name;
    return pixels;
}

// The issue row draws the left half of a cover when selected and the right
// half otherwise, unscaled and as high as the row (50 px(y)), keyed by the
// top-left pixel: each half holds a whole cover from the top to the bottom
// of the row at the screen's scale.
TEST(SampleServing, IssueCoversHoldTheRowsTwoLooksAsHighAsTheRowOnTheKeyColour) {
    SampleService service;
    for (const auto& screen : {std::make_pair("screen:240x320\r\n", 1u), std::make_pair("screen:480x640\r\n", 2u)}) {
        SCOPED_TRACE(screen.first);
        const TestPixels cover = ServedPicture(service, "cover-101.png", screen.first);
        ASSERT_EQ(cover.height, 50u * screen.second);
        const uint32_t key = cover.At(0, 0);
        EXPECT_EQ(key, 0xFFFF00FFu);
        const uint32_t half = cover.width / 2;
        bool looksDiffer = false;
        for (uint32_t look = 0; look < 2; ++look) {
            SCOPED_TRACE(look == 0 ? "selected" : "normal");
            uint32_t top = cover.height;
            uint32_t bottom = 0;
            uint32_t left = cover.width;
            uint32_t right = 0;
            for (uint32_t y = 0; y < cover.height; ++y) {
                for (uint32_t x = look * half; x < (look + 1) * half; ++x) {
                    if (cover.At(x, y) == key) continue;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
            // Most of the row's height, a cover's upright shape, key colour
            // all round.
            EXPECT_GT(bottom - top + 1, cover.height * 4 / 5);
            EXPECT_GT(top, 0u);
            EXPECT_LT(bottom, cover.height - 1);
            EXPECT_GT(bottom - top, right - left);
            EXPECT_GT(left, look * half);
            EXPECT_LT(right, (look + 1) * half - 1);
        }
        for (uint32_t y = 0; y < cover.height; ++y) {
            for (uint32_t x = 0; x < half; ++x) looksDiffer |= cover.At(x, y) != cover.At(x + half, y);
        }
        EXPECT_TRUE(looksDiffer);
    }
}

// The kit that draws HTML banners knows no key colour: their pictures have
// none; picture banners keep theirs in the corners, which the reader keys.
TEST(SampleServing, OnlyPictureBannersCarryTheKeyColour) {
    SampleService service;
    const auto keyed = [](const TestPixels& pixels) {
        size_t count = 0;
        for (uint32_t y = 0; y < pixels.height; ++y) {
            for (uint32_t x = 0; x < pixels.width; ++x) count += pixels.At(x, y) == 0xFFFF00FFu;
        }
        return count;
    };
    for (const char* name : {"htmlbanner-203.png", "htmlbannerl-203.png", "htmlbanner-204.png"}) {
        EXPECT_EQ(keyed(ServedPicture(service, name, "screen:480x640\r\n")), 0u) << name;
    }
    const TestPixels banner = ServedPicture(service, "banner-201.png", "screen:480x640\r\n");
    EXPECT_GT(keyed(banner), 0u);
    EXPECT_EQ(banner.At(0, 0), 0xFFFF00FFu);
    EXPECT_NE(banner.At(banner.width / 2, banner.height / 2), 0xFFFF00FFu);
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

// A picture host that has hung: a picture request is taken and held open
// unanswered, while the service's own requests are answered, until the
// service stops.
TEST(SampleServing, StalledPicturesAreTakenAndNeverAnswered) {
    HttpAnswer stalled;
    std::thread asker;
    {
        SampleService service;
        service.SetPicturesStalled(true);
        asker = std::thread([&stalled, port = service.Port()] {
            stalled = HttpExchange(port, "GET", "/pictures/rubric-3.png");
        });
        EXPECT_TRUE(service.WaitForRequests(1, 60000));
        EXPECT_EQ(200, HttpExchange(service.Port(), "GET", kService + "GetRubrics").status);
        service.SetPicturesStalled(false);
        EXPECT_EQ(200, HttpExchange(service.Port(), "GET", "/pictures/rubric-3.png").status);
    }
    asker.join();
    EXPECT_EQ(0, stalled.status) << "answered: " << stalled.headers;
    EXPECT_TRUE(stalled.body.empty());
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
